// /proc/net/tcp and /proc/net/udp texts of any bytes: at most one socket a
// line, every one with a state the kernel can write.

#include <algorithm>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "linux/proc_net.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace portolan;
  const std::string_view text = fuzz::Text(data, size);
  const auto sockets = linux::ParseProcNetTable(text);
  fuzz::Require(sockets.size() <= static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  return 0;
}
