// Where the Linux program keeps and finds things: its directory, the
// user's base directories, the settings file, and the lock that lets one
// instance run per user.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "linux/places.h"
#include "linux/settings_file.h"
#include "linux/single_instance.h"
#include "linux/system_sources.h"
#include "tests/linux/fixture_tree.h"
#include "tests/linux/second_user.h"
#include "tests/scoped_environment.h"

namespace portolan::linux {
namespace {

using portolan::testing::ScopedEnvironment;
using testing::CaseName;
using testing::FixtureTree;
using testing::SecondUser;

TEST(PlacesTest, TheProgramsDirectoryIsThatOfItsExecutableWithItsSlash) {
  // The directory ends in a slash so a file name can be appended directly, as with
  // linux_fixture_test below. An executable path that does not exist gives an empty directory.
  const std::string directory = LinuxPlaces().ProgramDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(directory + "linux_fixture_test"));
  EXPECT_EQ(ExecutableDirectory("/nonexistent/exe"), "");
}

TEST(PlacesTest, SystemDirectoriesAndHelp) {
  LinuxPlaces places;
  EXPECT_EQ(places.SystemDirectory(), "/usr/sbin");
  EXPECT_EQ(places.SystemDirectories(),
            (std::vector<std::string>{"/usr/sbin", "/sbin", "/usr/lib/systemd", "/usr/libexec"}));
  EXPECT_EQ(places.HelpFileName(), "help/index.html");
}

TEST(PlacesTest, BaseDirectoriesFollowTheXdgVariablesWhenTheyAreAbsolute) {
  ScopedEnvironment environment;
  // With every XDG variable unset, settings go under $HOME/.config, and data goes under
  // $HOME/.local/share followed by the two system defaults.
  environment.Set("HOME", "/home/ann").Set("XDG_CONFIG_HOME", std::nullopt);
  environment.Set("XDG_DATA_HOME", std::nullopt).Set("XDG_DATA_DIRS", std::nullopt);
  EXPECT_EQ(UserSettingsPath(), "/home/ann/.config/portolan/Portolan.ini");
  EXPECT_EQ(DataDirectories(),
            (std::vector<std::string>{"/home/ann/.local/share", "/usr/local/share", "/usr/share"}));

  // In XDG_DATA_DIRS the empty and the relative entries are dropped, so "/a::relative:/b" yields
  // only /a and /b after XDG_DATA_HOME.
  environment.Set("XDG_CONFIG_HOME", "/cfg")
      .Set("XDG_DATA_HOME", "/data")
      .Set("XDG_DATA_DIRS", "/a::relative:/b");
  EXPECT_EQ(UserSettingsPath(), "/cfg/portolan/Portolan.ini");
  EXPECT_EQ(DataDirectories(), (std::vector<std::string>{"/data", "/a", "/b"}));

  // A relative value counts as none.
  environment.Set("XDG_CONFIG_HOME", "cfg").Set("XDG_DATA_HOME", "");
  EXPECT_EQ(UserSettingsPath(), "/home/ann/.config/portolan/Portolan.ini");
  EXPECT_EQ(DataDirectories().front(), "/home/ann/.local/share");
}

TEST(PlacesTest, WithoutHomeVariableThePasswordDatabasesHome) {
  ScopedEnvironment environment;
  // With HOME unset, the home comes from the account's entry. The test can only check that it is
  // an absolute path and that settings sit under it.
  environment.Set("HOME", std::nullopt).Set("XDG_CONFIG_HOME", std::nullopt);
  const std::string home = HomeDirectory();
  ASSERT_FALSE(home.empty());
  EXPECT_EQ(home.front(), '/');
  EXPECT_EQ(UserSettingsPath(), home + "/.config/portolan/Portolan.ini");
}

// What the program writes for itself (the package index) goes under the
// account's own home: $HOME may name another user's folder.
TEST(PlacesTest, ThePackageIndexFollowsTheCacheVariableOrTheAccountsHome) {
  const std::string account = AccountHomeDirectory();
  ASSERT_FALSE(account.empty());
  ASSERT_EQ(account.front(), '/');
  struct Case {
    std::optional<std::string> home;
    std::optional<std::string> cache;
    std::string index;
  };
  // HOME never moves the index; only an absolute XDG_CACHE_HOME does. A relative one falls back to
  // the account's home, as an unset one does.
  const Case cases[] = {
      {"/home/someone-else", std::nullopt, account + "/.cache/portolan/dpkg-index"},
      {std::nullopt, std::nullopt, account + "/.cache/portolan/dpkg-index"},
      {"/home/someone-else", "/cache", "/cache/portolan/dpkg-index"},
      {"/home/someone-else", "relative", account + "/.cache/portolan/dpkg-index"},
  };
  for (const Case& c : cases) {
    ScopedEnvironment environment;
    environment.Set("HOME", c.home).Set("XDG_CACHE_HOME", c.cache);
    EXPECT_EQ(UserPackageIndexFile(), c.index) << c.home.value_or("(no HOME)") << " " << c.cache.value_or("");
    EXPECT_EQ(AccountHomeDirectory(), account);
    // HomeDirectory, unlike AccountHomeDirectory, follows HOME when it is set.
    EXPECT_EQ(HomeDirectory(), c.home.value_or(account));
  }
}

TEST(SettingsFileTest, ReadsAndWritesKeysOfTheFileAtItsPath) {
  FixtureTree tree;
  IniSettingsFile file(tree.Path("portolan/Portolan.ini"));
  EXPECT_EQ(file.Path(), tree.Path("portolan/Portolan.ini"));
  EXPECT_EQ(file.ReadString("Set", "ShowLocal"), std::nullopt);
  EXPECT_TRUE(file.WriteString("Set", "ShowLocal", "0"));
  // Section and key are matched without regard to case: written as Set/ShowLocal, they are read
  // back as set/SHOWLOCAL.
  EXPECT_EQ(file.ReadString("set", "SHOWLOCAL"), "0");
  // A settings path that names a directory cannot be written, and WriteString reports that with
  // false.
  EXPECT_FALSE(IniSettingsFile(tree.Root()).WriteString("Set", "ShowLocal", "0"));
}

TEST(InstancePlacesTest, InTheRuntimeDirectoryOrPerUserInTmp) {
  ScopedEnvironment environment;
  environment.Set("XDG_RUNTIME_DIR", "/run/user/1000");
  // With XDG_RUNTIME_DIR set, the lock and the socket sit directly in it and nothing is reported
  // as unguarded.
  EXPECT_EQ(UserInstancePlaces().Lock, "/run/user/1000/portolan.lock");
  EXPECT_EQ(UserInstancePlaces().Socket, "/run/user/1000/portolan.socket");
  EXPECT_EQ(UserInstancePlaces().Unguarded, "");
}

// Without a runtime directory: the user's private directory in the shared
// one, made where missing; anything else another user may have put at its
// name leaves the program unguarded.
struct SharedPlaceCase {
  std::string Name;
  // Make builds whatever the case needs at the private directory's name, before the places are
  // looked up.
  std::function<void(const FixtureTree&, const std::string&, const SecondUser&)> Make;  // at the name
  bool Guarded;
  // Cases that need a second account to own something are skipped where SecondUser reports what it
  // lacks.
  bool NeedsSecondUser = false;
};

class SharedInstancePlacesTest : public ::testing::TestWithParam<SharedPlaceCase> {};

TEST_P(SharedInstancePlacesTest, APrivateDirectoryOfTheUsersOrNoGuard) {
  const SharedPlaceCase& c = GetParam();
  const SecondUser user;
  if (c.NeedsSecondUser && !user.Missing().empty()) {
    GTEST_SKIP() << user.Missing();
  }
  ScopedEnvironment environment;
  environment.Set("XDG_RUNTIME_DIR", std::nullopt);
  FixtureTree tree;
  // The root is made world-writable with the sticky bit, like /tmp, so the code sees the same kind
  // of shared parent.
  ASSERT_EQ(::chmod(tree.Root().c_str(), 01777), 0);
  // The private directory is named after the effective user ID, for example portolan-1000.
  const std::string name = "portolan-" + std::to_string(::geteuid());
  c.Make(tree, name, user);

  const InstancePlaces places = UserInstancePlaces(tree.Root());
  if (c.Guarded) {
    EXPECT_EQ(places.Lock, tree.Path(name + "/portolan.lock"));
    EXPECT_EQ(places.Socket, tree.Path(name + "/portolan.socket"));
    EXPECT_EQ(places.Unguarded, "");
    // In a guarded place the lock can really be taken, not just named.
    EXPECT_EQ(InstanceLock(places.Lock).Current(), InstanceLock::State::Held);
    struct stat info {};
    ASSERT_EQ(::lstat(tree.Path(name).c_str(), &info), 0);
    // Whether the code made it (the Missing case) or found it, the directory must end with mode
    // exactly 0700, with no set-ID or sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0700U);
  } else {
    EXPECT_EQ(places.Lock, "");
    EXPECT_EQ(places.Socket, "");
    EXPECT_EQ(places.Unguarded, tree.Path(name) + " is not a private directory of this user");
    // An empty lock path, as given for an unguarded place, yields Unavailable.
    EXPECT_EQ(InstanceLock(places.Lock).Current(), InstanceLock::State::Unavailable);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Places, SharedInstancePlacesTest,
    ::testing::ValuesIn(std::vector<SharedPlaceCase>{
        {"Missing", [](const FixtureTree&, const std::string&, const SecondUser&) {}, true},
        {"UsersOwn",
         [](const FixtureTree& tree, const std::string& name, const SecondUser&) {
           ASSERT_EQ(::mkdir(tree.Path(name).c_str(), 0700), 0);
         },
         true},
        {"ALinkToADirectoryOfTheUsers",
         [](const FixtureTree& tree, const std::string& name, const SecondUser&) {
           // A symlink to a 0700 directory of this same user is still refused, so the check looks
           // at the name itself, not at what it points to.
           ASSERT_EQ(::mkdir(tree.Path("mine").c_str(), 0700), 0);
           tree.Link(name, tree.Path("mine"));
         },
         false},
        {"AFile", [](const FixtureTree& tree, const std::string& name, const SecondUser&) { tree.Write(name, ""); },
         false},
        {"OthersMayWriteToIt",
         [](const FixtureTree& tree, const std::string& name, const SecondUser&) {
           // The chmod follows mkdir because the umask may clear bits requested in mkdir; 0777 is
           // what lets others write.
           ASSERT_EQ(::mkdir(tree.Path(name).c_str(), 0700), 0);
           ASSERT_EQ(::chmod(tree.Path(name).c_str(), 0777), 0);
         },
         false},
        {"AnotherUsersDirectory",
         [](const FixtureTree& tree, const std::string& name, const SecondUser& user) {
           ASSERT_EQ(::mkdir(tree.Path(name).c_str(), 0700), 0);
           user.Own(tree.Path(name));
         },
         false, true},
        {"AnotherUsersLink",
         [](const FixtureTree& tree, const std::string& name, const SecondUser& user) {
           ASSERT_EQ(::mkdir(tree.Path("mine").c_str(), 0700), 0);
           tree.Link(name, tree.Path("mine"));
           user.Own(tree.Path(name));
         },
         false, true},
    }),
    CaseName());

using LockState = InstanceLock::State;

TEST(InstanceLockTest, TheFirstHoldsItUntilItGoes) {
  FixtureTree tree;
  const std::string path = tree.Path("portolan.lock");
  {
    const InstanceLock first(path);
    EXPECT_EQ(first.Current(), LockState::Held);
    // Within one process, a second InstanceLock on the same path reports HeldElsewhere while the
    // first lives. The lock is free again once the first is destroyed.
    EXPECT_EQ(InstanceLock(path).Current(), LockState::HeldElsewhere);
  }
  EXPECT_EQ(InstanceLock(path).Current(), LockState::Held);
}

TEST(InstanceLockTest, AnotherProcessHoldsItUntilItEnds) {
  FixtureTree tree;
  const std::string path = tree.Path("portolan.lock");
  int toChild[2];
  int fromChild[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(fromChild), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child takes the lock, reports through fromChild whether it holds it, then blocks reading
  // toChild. The parent never writes there, so the child keeps the lock until it is killed.
  if (child == 0) {
    const InstanceLock held(path);
    const char state = held.Current() == LockState::Held ? 'h' : 'x';
    char go = 0;
    // If either pipe call fails, the child exits with status 1. It leaves through _exit, so it
    // runs none of the atexit handlers or static destructors it inherited.
    const bool told = ::write(fromChild[1], &state, 1) == 1 && ::read(toChild[0], &go, 1) == 1;
    ::_exit(told ? 0 : 1);
  }
  char state = 0;
  ASSERT_EQ(::read(fromChild[0], &state, 1), 1);
  EXPECT_EQ(state, 'h');
  EXPECT_EQ(InstanceLock(path).Current(), LockState::HeldElsewhere);
  // The kernel lets the lock go with the process, however it ends.
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  // Reaping the child before checking makes sure it has fully ended, so its lock is gone when the
  // next InstanceLock tries.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(InstanceLock(path).Current(), LockState::Held);
  for (const int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) {
    ::close(fd);
  }
}

TEST(InstanceLockTest, ALockFileThatIsNotTheUsersOwnGuardsNothing) {
  FixtureTree tree;
  tree.Write("real.lock", "");
  tree.Link("linked.lock", tree.Path("real.lock"));
  // A lock path that is a symlink, lies in a missing directory, or is itself a directory gives
  // Unavailable.
  EXPECT_EQ(InstanceLock(tree.Path("linked.lock")).Current(), LockState::Unavailable);
  EXPECT_EQ(InstanceLock(tree.Path("missing/portolan.lock")).Current(), LockState::Unavailable);
  std::filesystem::create_directories(tree.Path("dir.lock"));
  EXPECT_EQ(InstanceLock(tree.Path("dir.lock")).Current(), LockState::Unavailable);
  // Giving a file another owner needs root, so the foreign-owner case runs only when the test runs
  // as root.
  if (::geteuid() == 0) {
    // Made by someone else in a shared directory.
    tree.Write("foreign.lock", "");
    ASSERT_EQ(::chown(tree.Path("foreign.lock").c_str(), 65534, 65534), 0);
    EXPECT_EQ(InstanceLock(tree.Path("foreign.lock")).Current(), LockState::Unavailable);
  }
}

}  // namespace
}  // namespace portolan::linux
