// Ending processes through pidfds, on processes the test starts: the
// process opened is the one named and the one ended, never another that has
// its ID since, and a process the user may not signal is not ended.

#include "linux/process_ending.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <climits>
#include <fstream>
#include <string>
#include <thread>

#include "forms/portolan_texts.h"
#include "linux/handles.h"
#include "linux/proc_files.h"
#include "mainwindow/row_commands.h"
#include "tests/linux/fixture_tree.h"
#include "tests/linux/child_process.h"

namespace portolan::linux {
namespace {

using testing::ChildProcess;

TEST(ProcessEndingTest, AProcessOpenedNamesItsImageAndEndsBySigterm) {
  ChildProcess child = ChildProcess::Sleeper();
  const std::string image = child.Image();
  ASSERT_FALSE(image.empty());
  const std::unique_ptr<RunningProcess> process =
      LinuxProcesses().OpenToEnd(static_cast<std::uint32_t>(child.Pid()));
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(process->ImagePath(), image);
  EXPECT_TRUE(child.Running());
  EXPECT_TRUE(process->Terminate());
  EXPECT_EQ(child.WaitForEnd(), SIGTERM);
}

TEST(ProcessEndingTest, NoProcessForAnIdThatNamesNone) {
  LinuxProcesses processes;
  EXPECT_EQ(processes.OpenToEnd(0), nullptr);
  EXPECT_EQ(processes.OpenToEnd(static_cast<std::uint32_t>(INT_MAX) + 1), nullptr);
  EXPECT_EQ(processes.OpenToEnd(UINT32_MAX), nullptr);
  ChildProcess ended = ChildProcess::Sleeper();
  ended.KillAndWait();
  EXPECT_EQ(processes.OpenToEnd(static_cast<std::uint32_t>(ended.Pid())), nullptr);
}

TEST(ProcessEndingTest, AProcessThatEndsAfterItsOpeningHasNoImageAndIsNotEnded) {
  ChildProcess child = ChildProcess::Sleeper();
  const std::unique_ptr<RunningProcess> process =
      LinuxProcesses().OpenToEnd(static_cast<std::uint32_t>(child.Pid()));
  ASSERT_NE(process, nullptr);
  child.KillAndWait();
  EXPECT_EQ(process->ImagePath(), "");
  EXPECT_FALSE(process->Terminate());
}

// Whether a process has ended is asked without waiting: not while it runs,
// yes once it has ended, waited for by its parent or not yet.
TEST(ProcessEndingTest, HasEndedOnceTheProcessHasEndedWaitedForOrNot) {
  ChildProcess child = ChildProcess::Sleeper();
  const std::unique_ptr<RunningProcess> process =
      LinuxProcesses().OpenToEnd(static_cast<std::uint32_t>(child.Pid()));
  ASSERT_NE(process, nullptr);
  EXPECT_FALSE(process->HasEnded());
  ASSERT_TRUE(process->Terminate());
  // Waits for its end, leaving it to be waited for.
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child.Pid()), &info, WEXITED | WNOWAIT), 0);
  EXPECT_TRUE(process->HasEnded());
  EXPECT_EQ(child.WaitForEnd(), SIGTERM);
  EXPECT_TRUE(process->HasEnded());
}

// Whether /proc/<pid>/status shows SIGTERM among the signals ignored.
bool IgnoresSigterm(pid_t pid) {
  const std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status").value_or("");
  const std::size_t at = status.find("\nSigIgn:");
  if (at == std::string::npos) {
    return false;
  }
  const unsigned long long mask = std::stoull(status.substr(at + 8), nullptr, 16);
  return (mask & (1ULL << (SIGTERM - 1))) != 0;
}

// A program that ignores SIGTERM takes the request and runs on: it has not
// ended, and nothing harder is sent to it.
TEST(ProcessEndingTest, AProcessThatIgnoresSigtermRunsOnAfterTheRequest) {
  // The shell ignores the signal, then becomes sleep, which keeps ignoring
  // it: the process signalled is the one that ignores it.
  ChildProcess child({"/bin/sh", "-c", "trap '' TERM; exec /bin/sleep 60"});
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!IgnoresSigterm(child.Pid()) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(IgnoresSigterm(child.Pid()));
  const std::unique_ptr<RunningProcess> process =
      LinuxProcesses().OpenToEnd(static_cast<std::uint32_t>(child.Pid()));
  ASSERT_NE(process, nullptr);
  EXPECT_TRUE(process->Terminate());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(process->HasEnded());
  EXPECT_TRUE(child.Running());
}

// Linux tells apart file names that differ in letter case: a process running
// /…/sleeper is not the program of a row that names /…/Sleeper, though both
// exist, and the one of the row is.
TEST(ProcessEndingTest, TwoProgramsWhoseNamesDifferInLetterCaseAreTwoPrograms) {
  const testing::FixtureTree tree;
  for (const char* name : {"Sleeper", "sleeper"}) {
    std::filesystem::copy_file("/bin/sleep", tree.Path(name));
  }
  ChildProcess child({tree.Path("sleeper"), "60"});
  LinuxProcesses processes;
  const std::unique_ptr<RunningProcess> process = processes.OpenToEnd(static_cast<std::uint32_t>(child.Pid()));
  ASSERT_NE(process, nullptr);
  const std::string image = process->ImagePath();
  ASSERT_EQ(image, child.Image());
  EXPECT_FALSE(SameImagePath(image, tree.Path("Sleeper"), processes.ImagePathLetters()));
  EXPECT_TRUE(SameImagePath(image, child.Image(), processes.ImagePathLetters()));
}

// A program whose file is deleted (or replaced, as an upgrade does) while it
// runs is no longer the row's program, and the message says why.
TEST(ProcessEndingTest, AProgramDeletedSinceTheRowWasReadIsNotEndedAndSaysWhy) {
  const testing::FixtureTree tree;
  std::filesystem::copy_file("/bin/sleep", tree.Path("sleeper"));
  ChildProcess child({tree.Path("sleeper"), "60"});
  const std::string row = child.Image();
  ASSERT_EQ(row, tree.Path("sleeper"));
  std::filesystem::remove(tree.Path("sleeper"));
  LinuxProcesses processes;
  const std::unique_ptr<RunningProcess> process = processes.OpenToEnd(static_cast<std::uint32_t>(child.Pid()));
  ASSERT_NE(process, nullptr);
  const std::string image = process->ImagePath();
  EXPECT_FALSE(SameImagePath(image, row, processes.ImagePathLetters())) << image;
  EXPECT_EQ(EndRefusalReason(image, row, processes.ImagePathLetters()), texts::kReasonProgramReplaced) << image;
}

// Makes the kernel give the next new process this ID, where it lets the test
// choose (a process with CAP_CHECKPOINT_RESTORE or CAP_SYS_ADMIN). Another
// process of the machine may take it first.
bool NextProcessId(pid_t pid) {
  std::ofstream lastPid("/proc/sys/kernel/ns_last_pid");
  lastPid << pid - 1;
  lastPid.flush();
  return lastPid.good();
}

TEST(ProcessEndingTest, AnIdGivenToAnotherProgramSinceIsNeitherReadNorSignalled) {
  ChildProcess first = ChildProcess::Sleeper();
  const pid_t pid = first.Pid();
  const std::unique_ptr<RunningProcess> process = LinuxProcesses().OpenToEnd(static_cast<std::uint32_t>(pid));
  ASSERT_NE(process, nullptr);
  first.KillAndWait();
  // Another program under the same ID.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (!NextProcessId(pid)) {
      GTEST_SKIP() << "the kernel lets this test choose no process ID";
    }
    // A program that waits whatever its standard input is (cat would end at
    // once on the closed input of a CI run).
    ChildProcess second({"/usr/bin/tail", "-f", "/dev/null"});
    if (second.Pid() != pid) {
      continue;
    }
    ASSERT_FALSE(second.Image().empty());
    EXPECT_EQ(process->ImagePath(), "") << "read the image of the process that has the ID now";
    EXPECT_FALSE(process->Terminate());
    EXPECT_TRUE(second.Running());
    return;
  }
  GTEST_SKIP() << "other processes took the ID first";
}

// The seam in a process of another user, as an ordinary user's program meets
// the processes of root: it opens, but names no image and ends nothing.
TEST(ProcessEndingTest, AProcessTheUserMayNotSignalIsNotEnded) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can start a process of another user";
  }
  ChildProcess target = ChildProcess::Sleeper();
  std::array<int, 2> results{};
  ASSERT_EQ(::pipe(results.data()), 0);
  UniqueFd readEnd(results[0]);
  const pid_t helper = ::fork();
  ASSERT_GE(helper, 0);
  if (helper == 0) {
    constexpr uid_t kNobody = 65534;
    std::array<char, 3> seen{'-', '-', '-'};
    if (::setresgid(kNobody, kNobody, kNobody) == 0 && ::setresuid(kNobody, kNobody, kNobody) == 0) {
      const std::unique_ptr<RunningProcess> process =
          LinuxProcesses().OpenToEnd(static_cast<std::uint32_t>(target.Pid()));
      seen[0] = process != nullptr ? 'o' : 'x';
      if (process != nullptr) {
        seen[1] = process->ImagePath().empty() ? 'e' : 'i';
        seen[2] = process->Terminate() ? 't' : 'r';
      }
    }
    const bool told = ::write(results[1], seen.data(), seen.size()) == static_cast<ssize_t>(seen.size());
    ::_exit(told ? 0 : 1);
  }
  ::close(results[1]);
  std::array<char, 4> seen{};
  ASSERT_EQ(::read(readEnd.Get(), seen.data(), 3), 3);
  int status = 0;
  ASSERT_EQ(::waitpid(helper, &status, 0), helper);
  EXPECT_STREQ(seen.data(), "oer") << "o: opened, e: no image, r: the end refused";
  EXPECT_TRUE(target.Running());
}

}  // namespace
}  // namespace portolan::linux
