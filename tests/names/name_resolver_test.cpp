// The resolver over a scripted lookup on real workers: answers handed to the
// window's thread in batches, one lookup per address while it waits or runs
// or its answer is fresh, the cache's lifetimes on a clock the test moves,
// the bound on lookups at once, dropped lookups, and a resolver that goes
// while lookups still run.
//
// Threads: the test's thread is the window's; it runs what the workers post,
// as the message loop would.

#include "names/name_resolver.h"
#include "names/names_at_once.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktop/fake_host_lookup.h"
#include "tests/desktop/fake_window_thread.h"
#include "tests/param_name.h"

namespace portolan::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;
using Strings = std::vector<std::string>;

class NameResolverTest : public ::testing::Test {
 protected:
  NameResolverTest() {
    lookup->SetName("192.0.2.1", "one.example");
    lookup->SetName("192.0.2.2", "two.example");
    lookup->SetName("2001:db8::3", "three.example");
  }

  // Runs what the workers post until `count` addresses have arrived.
  void RunUntilArrived(std::size_t count) {
    while (arrived.size() < count) {
      ASSERT_TRUE(thread.RunNext(FakeHostLookup::kPatience)) << "only " << arrived.size() << " of " << count << " answers arrived";
    }
  }

  std::shared_ptr<FakeHostLookup> lookup = std::make_shared<FakeHostLookup>();
  FakeWindowThread thread;
  std::chrono::steady_clock::time_point now{};
  Strings arrived;           // every address of every batch, in order
  std::size_t batches = 0;   // calls of the arrival handler
  std::unique_ptr<NameResolver> resolver = std::make_unique<NameResolver>(
      lookup, thread,
      [this](const Strings& addresses) {
        ++batches;
        arrived.insert(arrived.end(), addresses.begin(), addresses.end());
      },
      [this] { return now; });
};

TEST_F(NameResolverTest, NamesArriveOnTheWindowsThreadOnceEachInBatches) {
  for (const char* address : {"192.0.2.1", "192.0.2.2", "2001:db8::3", "192.0.2.4", "192.0.2.1"}) {
    resolver->Ask(address);
  }
  EXPECT_EQ(resolver->Name("192.0.2.1"), nullptr) << "no name before its answer has arrived";
  RunUntilArrived(4);
  EXPECT_FALSE(thread.Waiting());
  EXPECT_EQ(std::set<std::string>(arrived.begin(), arrived.end()),
            (std::set<std::string>{"192.0.2.1", "192.0.2.2", "2001:db8::3", "192.0.2.4"}));
  EXPECT_EQ(arrived.size(), 4U) << "an address arrived twice";
  ASSERT_NE(resolver->Name("192.0.2.1"), nullptr);
  EXPECT_EQ(*resolver->Name("192.0.2.1"), "one.example");
  EXPECT_EQ(*resolver->Name("2001:db8::3"), "three.example");
  EXPECT_EQ(resolver->Name("192.0.2.4"), nullptr) << "an address without a name";
  EXPECT_EQ(lookup->Calls("192.0.2.1"), 1U);
}

// Answers that come while the window's thread is busy wait for one posted
// call, which delivers them all.
TEST_F(NameResolverTest, AnswersThatComeMeanwhileMakeOneBatch) {
  lookup->SetOpen(false);
  for (const char* address : {"192.0.2.1", "192.0.2.2", "2001:db8::3"}) {
    resolver->Ask(address);
  }
  ASSERT_TRUE(lookup->WaitRunning(3));
  lookup->SetOpen(true);
  ASSERT_TRUE(lookup->WaitDone(3));
  // The workers hand their answers on right after the lookups end.
  std::this_thread::sleep_for(milliseconds(500));
  RunUntilArrived(3);
  EXPECT_EQ(batches, 1U);
  EXPECT_FALSE(thread.Waiting());
}

TEST_F(NameResolverTest, AnAddressAskedWhileItsLookupRunsIsNotLookedUpAgain) {
  lookup->SetOpen(false);
  resolver->Ask("192.0.2.1");
  ASSERT_TRUE(lookup->WaitRunning(1));
  resolver->Ask("192.0.2.1");
  lookup->SetOpen(true);
  RunUntilArrived(1);
  resolver->Ask("192.0.2.1");
  EXPECT_FALSE(thread.RunNext(milliseconds(50)));
  EXPECT_EQ(lookup->Calls("192.0.2.1"), 1U);
}

struct LifetimeCase {
  std::string name;
  std::string address;
  std::chrono::steady_clock::duration stillFresh;
  std::chrono::steady_clock::duration expired;
};

class NameLifetimeTest : public NameResolverTest, public ::testing::WithParamInterface<LifetimeCase> {};

TEST_P(NameLifetimeTest, AnEntryIsLookedUpAgainOnlyOnceExpired) {
  const LifetimeCase& param = GetParam();
  resolver->Ask(param.address);
  RunUntilArrived(1);
  now += param.stillFresh;
  resolver->Ask(param.address);
  EXPECT_FALSE(thread.RunNext(milliseconds(50)));
  EXPECT_EQ(lookup->Calls(param.address), 1U);
  now += param.expired - param.stillFresh;
  resolver->Ask(param.address);
  RunUntilArrived(2);
  EXPECT_EQ(lookup->Calls(param.address), 2U);
}

INSTANTIATE_TEST_SUITE_P(Entries, NameLifetimeTest,
                         ::testing::Values(LifetimeCase{"Answer", "192.0.2.1", minutes(9), minutes(10)},
                                           LifetimeCase{"NoName", "192.0.2.9", seconds(59), minutes(1)},
                                           LifetimeCase{"FailedLookup", FakeHostLookup::kThrows, seconds(59),
                                                        minutes(1)}),
                         ParamName());

// A name whose entry expired stays readable while its next lookup runs.
TEST_F(NameResolverTest, AnExpiredNameStaysUntilReplaced) {
  resolver->Ask("192.0.2.1");
  RunUntilArrived(1);
  lookup->SetOpen(false);
  now += minutes(11);
  resolver->Ask("192.0.2.1");
  ASSERT_TRUE(lookup->WaitRunning(1));
  ASSERT_NE(resolver->Name("192.0.2.1"), nullptr);
  EXPECT_EQ(*resolver->Name("192.0.2.1"), "one.example");
  lookup->SetOpen(true);
  RunUntilArrived(2);
}

TEST_F(NameResolverTest, AtMostFourLookupsRunAtOnce) {
  lookup->SetOpen(false);
  for (int i = 1; i <= 12; ++i) {
    resolver->Ask("198.51.100." + std::to_string(i));
  }
  ASSERT_TRUE(lookup->WaitRunning(NameResolver::kMaxLookups));
  lookup->SetOpen(true);
  RunUntilArrived(12);
  EXPECT_EQ(lookup->MostAtOnce(), NameResolver::kMaxLookups);
}

TEST_F(NameResolverTest, ForgetDropsTheLookupsNotStarted) {
  lookup->SetOpen(false);
  for (int i = 1; i <= 6; ++i) {
    resolver->Ask("198.51.100." + std::to_string(i));
  }
  ASSERT_TRUE(lookup->WaitRunning(NameResolver::kMaxLookups));
  resolver->Forget();
  lookup->SetOpen(true);
  RunUntilArrived(NameResolver::kMaxLookups);
  EXPECT_FALSE(thread.RunNext(milliseconds(100)));
  std::size_t calls = 0;
  for (int i = 1; i <= 6; ++i) {
    calls += lookup->Calls("198.51.100." + std::to_string(i));
  }
  EXPECT_EQ(calls, NameResolver::kMaxLookups);
  // A dropped address is looked up when it is asked for again.
  resolver->Ask("198.51.100.5");
  resolver->Ask("198.51.100.6");
  RunUntilArrived(NameResolver::kMaxLookups + 2);
}

TEST_F(NameResolverTest, AFullQueueTakesNoMoreUntilItEmpties) {
  lookup->SetOpen(false);
  const std::size_t asked = NameResolver::kMaxLookups + NameResolver::kMaxQueued + 1;
  for (std::size_t i = 0; i < asked; ++i) {
    resolver->Ask("10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256));
    if (i + 1 == NameResolver::kMaxLookups) {
      ASSERT_TRUE(lookup->WaitRunning(NameResolver::kMaxLookups));
    }
  }
  lookup->SetOpen(true);
  RunUntilArrived(asked - 1);
  EXPECT_FALSE(thread.RunNext(milliseconds(100)));
  const std::string last = "10.0." + std::to_string((asked - 1) / 256) + "." + std::to_string((asked - 1) % 256);
  EXPECT_EQ(lookup->Calls(last), 0U);
  resolver->Ask(last);
  RunUntilArrived(asked);
  EXPECT_EQ(lookup->Calls(last), 1U);
}

// The resolver goes while every worker waits in a lookup: it does not wait
// for them, and their answers, once they come, reach nothing.
TEST_F(NameResolverTest, GoingWhileLookupsRunNeitherWaitsNorDelivers) {
  lookup->SetOpen(false);
  for (int i = 1; i <= 6; ++i) {
    resolver->Ask("198.51.100." + std::to_string(i));
  }
  ASSERT_TRUE(lookup->WaitRunning(NameResolver::kMaxLookups));
  const auto before = std::chrono::steady_clock::now();
  resolver.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, seconds(2));
  lookup->SetOpen(true);
  ASSERT_TRUE(lookup->WaitDone(NameResolver::kMaxLookups));
  EXPECT_FALSE(thread.RunNext(milliseconds(100)));
  EXPECT_TRUE(arrived.empty());
}

// Without a window: the names that come in time, the calling thread waiting
// no longer than it was told, even for a lookup that never ends in time.
TEST(NamesAtOnceTest, TheNamesThatComeWithinTheWait) {
  auto lookup = std::make_shared<FakeHostLookup>();
  lookup->SetName("192.0.2.1", "one.example");
  lookup->SetName("192.0.2.2", "two.example");
  EXPECT_EQ(NamesAtOnce(lookup, {"192.0.2.1", "192.0.2.2", "192.0.2.9", "192.0.2.1"}, seconds(10)),
            (std::map<std::string, std::string>{{"192.0.2.1", "one.example"}, {"192.0.2.2", "two.example"}}));
  lookup->SetOpen(false);
  const auto before = std::chrono::steady_clock::now();
  EXPECT_TRUE(NamesAtOnce(lookup, {"192.0.2.1"}, milliseconds(100)).empty());
  EXPECT_LT(std::chrono::steady_clock::now() - before, seconds(2));
  lookup->SetOpen(true);
}

struct AddressCase {
  std::string name;
  std::string address;
  bool nameable;
};

class NameableAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(NameableAddressTest, OnlyARemoteHostsAddressIsLookedUp) {
  EXPECT_EQ(NameableAddress(GetParam().address), GetParam().nameable);
}

INSTANTIATE_TEST_SUITE_P(Addresses, NameableAddressTest,
                         ::testing::Values(AddressCase{"Empty", "", false}, AddressCase{"AnyIpv4", "0.0.0.0", false},
                                           AddressCase{"AnyIpv6", "::", false}, AddressCase{"Star", "*", false},
                                           AddressCase{"Loopback", "127.0.0.1", true},
                                           AddressCase{"Loopback6", "::1", true},
                                           AddressCase{"Remote", "142.250.185.78", true}),
                         ParamName());

}  // namespace
}  // namespace portolan::testing
