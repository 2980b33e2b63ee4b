// The system's host lookup of each platform, asked only what the hosts
// file answers or what is no address at all: no query leaves the machine.

#ifdef _WIN32
#include "win32/host_names.h"
#else
#include "linux/host_names.h"
#endif

#include <gtest/gtest.h>

#include <string>

#include "tests/hosts_file.h"
#include "tests/param_name.h"

namespace portolan::testing {
namespace {

#ifdef _WIN32
using win32::SystemHostLookup;
#else
using linux::SystemHostLookup;
#endif

TEST(SystemHostLookupTest, LoopbackHasTheHostsFilesName) {
  SystemHostLookup lookup;
  for (const char* address : {"127.0.0.1", "::1"}) {
    const std::optional<std::string> expected = HostsFileName(kHostsFile, address);
    if (!expected) {
      continue;  // not in the hosts file: asking would ask the network
    }
    EXPECT_EQ(lookup.NameOf(address), expected) << address;
  }
  ASSERT_TRUE(HostsFileName(kHostsFile, "127.0.0.1")) << "the hosts file names no loopback address";
}

struct NoAddressCase {
  std::string name;
  std::string text;
};

class NoAddressTest : public ::testing::TestWithParam<NoAddressCase> {};

TEST_P(NoAddressTest, TextThatIsNoAddressHasNoName) {
  SystemHostLookup lookup;
  EXPECT_EQ(lookup.NameOf(GetParam().text), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Texts, NoAddressTest,
                         ::testing::Values(NoAddressCase{"Empty", ""}, NoAddressCase{"HostName", "localhost"},
                                           NoAddressCase{"OctetTooLarge", "127.0.0.256"},
                                           NoAddressCase{"Port", "127.0.0.1:80"},
                                           NoAddressCase{"Star", "*"}),
                         ParamName());

}  // namespace
}  // namespace portolan::testing
