// The small texts of /proc read for each process, of any bytes: a `stat`
// line, a file link's target, a `status` text, an `exe` link's target, and
// numbers.

#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "linux/kernel_endpoint.h"
#include "linux/privilege_source.h"
#include "linux/proc_files.h"
#include "linux/endpoint_source.h"
#include "linux/socket_owners.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace portolan;
  const std::string_view text = fuzz::Text(data, size);
  linux::StartTime(text);
  linux::SocketInode(text);
  linux::HoldsPtraceCapability(text);
  const std::string_view name = linux::ExecutableName(text);
  fuzz::Require(name.size() <= text.size() && name.find('/') == std::string_view::npos);
  linux::ParseNumber(text, 10);
  linux::ParseNumber(text, 16);
  if (size > 0) {
    const auto state = linux::TableTcpState(data[0]);
    fuzz::Require(!state || (*state >= 1 && *state <= 11));
  }
  return 0;
}
