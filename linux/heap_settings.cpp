#include "linux/heap_settings.h"

#include <malloc.h>

namespace portolan::linux {

void KeepLargeBlocksMapped() {
  constexpr int kMappedBlockBytes = 128 * 1024;  // the allocator's own starting limit
  mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
}

}  // namespace portolan::linux
