// Processes on a fixture proc root: the owners' names and image paths as a
// snapshot's reading gives them, the owners of shared sockets and the debug
// privilege.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <system_error>
#include <vector>

#include "linux/endpoint_source.h"
#include "linux/privilege_source.h"
#include "linux/socket_owners.h"
#include "tests/linux/fixture_tree.h"

namespace portolan::linux {
namespace {

using testing::FixtureProcess;
using testing::FixtureTree;

// ---- Names and paths -------------------------------------------------------------

struct IdentityCase {
  const char* Name;
  // The pid, the exe link's target, comm, the start time and the descriptor targets, in the order
  // the cases below use them.
  FixtureProcess Process;
  std::string ProcessName;
  std::string FilePath;
};

// 300 characters, over the 260 to which a name is cut.
const std::string kLongName(300, 'n');
// 1 + 600 + 1 + 600 + 5 = 1207 characters, over the 1024 to which a path is cut, with "tool" as
// the last part.
const std::string kLongPath = "/" + std::string(600, 'a') + "/" + std::string(600, 'b') + "/tool";

// The name is the exe link's last part ("sshd", not the comm "sshd-comm"), blanks included.
// Without a link, the name is comm, slashes and all. The name comes from the whole path, so "tool"
// survives a path cut to 1024.
const IdentityCase kIdentities[] = {
    {"ExeLink", {100, "/usr/sbin/sshd", "sshd-comm", "", {}}, "sshd", "/usr/sbin/sshd"},
    {"DeletedImage", {101, "/opt/app/bin/old (deleted)", "old", "", {}}, "old", "/opt/app/bin/old (deleted)"},
    {"BlanksInName", {102, "/opt/My App/run me", "", "", {}}, "run me", "/opt/My App/run me"},
    {"NoExeTakesComm", {103, "", "kworker/0:1", "", {}}, "kworker/0:1", ""},
    {"NothingReadable", {104, "", "", "", {}}, "", ""},
    {"LongNameCutTo260",
     {105, "/usr/bin/" + kLongName, "", "", {}},
     kLongName.substr(0, 260),
     "/usr/bin/" + kLongName},
    {"LongPathCutTo1024", {106, kLongPath, "", "", {}}, "tool", kLongPath.substr(0, 1024)},
};

class IdentityTest : public ::testing::TestWithParam<IdentityCase> {};

std::unique_ptr<EndpointSource> Source(const std::string& procRoot) {
  // Only the proc root varies; the second entry names a path that does not exist.
  return MakeEndpointSource({procRoot, "/nonexistent/dpkg", "/", ""}, nullptr);
}

TEST_P(IdentityTest, NameFromTheExeLinkOrCommAndPathFromTheLink) {
  const IdentityCase& c = GetParam();
  FixtureTree proc;
  testing::AddProcess(proc, c.Process);
  const OwnerIdentity owner = Source(proc.Root())->BeginReading()->Owner(c.Process.Pid);
  EXPECT_EQ(owner.ProcessName, c.ProcessName);
  EXPECT_EQ(owner.FilePath, c.FilePath);
  // No case fills the description or the company.
  EXPECT_EQ(owner.FileDescription, "");
  EXPECT_EQ(owner.Company, "");
}

INSTANTIATE_TEST_SUITE_P(Identities, IdentityTest, ::testing::ValuesIn(kIdentities), testing::CaseName());

// ID 0 owns the sockets no visible process holds; it is nobody, even where
// a proc root lists a directory of that name.
TEST(OwnerTest, NoIdentityForIdZeroAnEndedProcessOrAMissingProcRoot) {
  FixtureTree proc;
  // A directory named 0 exists, yet Owner(0) must still give the empty identity.
  testing::AddProcess(proc, {0, "/usr/bin/fake", "fake", "", {}});
  testing::AddProcess(proc, {10, "/usr/bin/ended", "ended", "", {}});
  const auto source = Source(proc.Root());
  const auto reading = source->BeginReading();
  // The process goes after BeginReading, and Owner(10) must then be empty, so the identity is read
  // when asked for.
  proc.Remove("10");
  EXPECT_EQ(reading->Owner(0), OwnerIdentity{});
  EXPECT_EQ(reading->Owner(10), OwnerIdentity{});
  // A proc root that does not exist gives the empty identity rather than an error.
  EXPECT_EQ(Source("/nonexistent/proc")->BeginReading()->Owner(1), OwnerIdentity{});
}

// ---- Owners of sockets -----------------------------------------------------------

TEST(SocketOwnersTest, SharedSocketsBelongToTheFirstStartedThenTheLowestId) {
  FixtureTree proc;
  // Socket 1: 100 (start 500) and 300 (start 90) give 300; socket 2: 100 and 200, both 500, give
  // 100; socket 4: 100 and 400 (no start) give 100.
  testing::AddProcess(proc, {100, "", "", "500", {"socket:[1]", "socket:[2]", "socket:[3]", "socket:[4]"}});
  testing::AddProcess(proc, {200, "", "", "500", {"socket:[2]"}});
  testing::AddProcess(proc, {300, "", "", "90", {"socket:[1]", "socket:[3]"}});
  testing::AddProcess(proc, {400, "", "", "", {"socket:[3]", "socket:[4]", "socket:[5]", "socket:[5]"}});
  // None of these is a well-formed socket link, so inodes 6 and 7 stay without an owner.
  testing::AddProcess(
      proc, {500, "", "", "", {"pipe:[6]", "/dev/null", "socket:[x]", "socket:[7", "anon_inode:[eventfd]"}});

  const SocketOwners owners = SocketOwners::Walk(proc.Root());
  EXPECT_EQ(owners.Owner(1), 300U) << "the earlier start wins over the lower ID";
  EXPECT_EQ(owners.Owner(2), 100U) << "equal starts: the lower ID";
  EXPECT_EQ(owners.Owner(3), 300U);
  EXPECT_EQ(owners.Owner(4), 100U) << "a process whose start cannot be read ranks last";
  EXPECT_EQ(owners.Owner(5), 400U) << "one process holding it twice";
  for (const std::uint64_t inode : {0U, 6U, 7U, 8U}) {
    EXPECT_EQ(owners.Owner(inode), 0U) << inode;
  }
}

// Without descriptors to read a process's files, its sockets would show no
// owner as if they had none: the walk says so instead.
TEST(SocketOwnersTest, NoDescriptorsLeftIsSaidNotTakenForNoOwner) {
  FixtureTree proc;
  testing::AddProcess(proc, {100, "", "", "500", {"socket:[1]"}});
  // The descriptor limit is changed in a child, so the test process keeps its own.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Every descriptor taken: the walk can open nothing, nor the root itself.
    const rlimit few{64, 64};
    if (::setrlimit(RLIMIT_NOFILE, &few) != 0) {
      ::_exit(5);
    }
    std::vector<int> taken;
    // Opens until open fails with -1, which is pushed too; taken[0] to taken[2] are real
    // descriptors.
    for (int fd = 0; fd >= 0;) {
      fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      taken.push_back(fd);
    }
    // The error is looked at with two descriptors free (the undefined
    // behaviour sanitizer checks an object's type through a pipe), which are
    // taken again after.
    const auto outcomeOf = [&taken](const std::system_error& error) {
      ::close(taken[0]);
      ::close(taken[1]);
      // Exit code 0 is given only for EMFILE; any other error gives 3.
      const int outcome = error.code().value() == EMFILE ? 0 : 3;
      taken[0] = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      taken[1] = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      return outcome;
    };
    // Stays 2 if the walk throws nothing.
    int outcome = 2;
    try {
      SocketOwners::Walk(proc.Root());
    } catch (const std::system_error& error) {
      outcome = outcomeOf(error);
    }
    // One descriptor free: the root opens, the process's files do not.
    ::close(taken[2]);
    if (outcome == 0) {
      outcome = 4;
      try {
        SocketOwners::Walk(proc.Root());
      } catch (const std::system_error& error) {
        outcome = outcomeOf(error);
      }
    }
    ::_exit(outcome);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: nothing said with no descriptor, 4: nothing said with one, 3: another error";
}

TEST(SocketOwnersTest, StartTimeIsTheTwentiethFieldAfterTheName) {
  // The fields after ")" are S, 0, 1, 1, 0, -1, … and 77 is the twentieth.
  EXPECT_EQ(StartTime("1 (init) S 0 1 1 0 -1 4194560 1 2 3 4 5 6 7 8 20 0 1 0 77 1000 200"), 77U);
  // The name holds ")" and blanks, so fields are counted from the last ")"; 123456789012 does not
  // fit in 32 bits, and the trailing newline is allowed.
  EXPECT_EQ(StartTime("9 (a) b) c) R 0 1 1 0 -1 4194560 1 2 3 4 5 6 7 8 20 0 1 0 123456789012 1 2\n"),
            123456789012U);
  // Too few fields, or no parenthesis, gives no start time.
  EXPECT_EQ(StartTime("9 (cut) R 0 1 1"), std::nullopt);
  EXPECT_EQ(StartTime("no parenthesis"), std::nullopt);
}

// ---- Debug privilege -------------------------------------------------------------

struct PrivilegeCase {
  const char* Name;
  // Empty means no self/status file is written.
  std::string Status;  // the text of self/status; none where empty
  bool Enabled;
};

// 0x1fffff7ffff has every bit but 19, so it is refused; "zz" is not hexadecimal.
const PrivilegeCase kPrivileges[] = {
    {"Root", "Name:\tx\nCapInh:\t0000000000000000\nCapEff:\t000001ffffffffff\nCapBnd:\t0\n", true},
    {"PtraceOnly", "Name:\tx\nCapEff:\t0000000000080000\n", true},
    {"OrdinaryUser", "Name:\tx\nCapPrm:\t0000000000080000\nCapEff:\t0000000000000000\n", false},
    {"AllButPtrace", "Name:\tx\nCapEff:\t000001fffff7ffff\n", false},
    {"Malformed", "Name:\tx\nCapEff:\tzz\n", false},
    {"NoStatus", "", false},
};

class PrivilegeTest : public ::testing::TestWithParam<PrivilegeCase> {};

TEST_P(PrivilegeTest, DebugPrivilegeAnswersWhetherOtherUsersCanBeSeen) {
  FixtureTree proc;
  if (!GetParam().Status.empty()) {
    proc.Write("self/status", GetParam().Status);
  }
  const auto privileges = MakePrivilegeSource(proc.Root());
  EXPECT_EQ(EnableDebugPrivilege(*privileges), GetParam().Enabled);
  // A second call must give the same answer as the first.
  EXPECT_EQ(EnableDebugPrivilege(*privileges), GetParam().Enabled) << "asking again changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Privileges, PrivilegeTest, ::testing::ValuesIn(kPrivileges), testing::CaseName());

}  // namespace
}  // namespace portolan::linux
