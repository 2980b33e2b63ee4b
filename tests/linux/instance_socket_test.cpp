// The instance socket's listener and requests: a client's bytes make one
// request or none, and a listener without descriptors for a client keeps
// it queued and stays.

#include "linux/instance_socket.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/linux/fixture_tree.h"

namespace portolan::linux {
namespace {

using testing::CaseName;
using testing::FixtureTree;
using State = InstanceRequest::State;

// Each case feeds its reads in order to one fresh request, so it checks both the state every read
// leaves and the state the whole sequence ends in.
struct RequestCase {
  std::string Name;
  std::vector<std::string> Reads;  // in order; "" is the client's end
  State Expected;                  // after the last
};

class InstanceRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(InstanceRequestTest, OneRequestOrNone) {
  InstanceRequest request;
  State state = State::Waiting;
  for (const std::string& bytes : GetParam().Reads) {
    // Every read but the last must leave the request Waiting, so a case that reaches Activate or
    // Drop early fails here instead of feeding more bytes.
    ASSERT_EQ(state, State::Waiting);
    state = request.Take(bytes);
  }
  EXPECT_EQ(state, GetParam().Expected);
}

// Together the cases bound the request: 35 one-byte reads still leave it Waiting and the 36th
// drops it, 64 bytes in one read drop it, and a whole unrecognised line such as hello\n keeps it
// Waiting rather than dropping it.
INSTANTIATE_TEST_SUITE_P(Requests, InstanceRequestTest,
                         ::testing::ValuesIn(std::vector<RequestCase>{
                             {"Activate", {"activate\n"}, State::Activate},
                             {"InPieces", {"acti", "vate", "\n"}, State::Activate},
                             {"Partial", {"activ"}, State::Waiting},
                             {"EndedBeforeTheRequest", {"activ", ""}, State::Drop},
                             {"EndedAtOnce", {""}, State::Drop},
                             {"SomethingElse", {"hello\n"}, State::Waiting},
                             {"TooMuchWithoutARequest", {std::string(64, 'x')}, State::Drop},
                             {"ByteByByteForEver", std::vector<std::string>(36, "x"), State::Drop},
                         }),
                         CaseName());

// The zeroed address keeps a path shorter than sun_path nul-terminated; a failed connect is
// recorded as a non-fatal failure naming the path, and the descriptor is returned either way.
UniqueFd Connect(const std::string& path) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  EXPECT_EQ(::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
  return fd;
}

TEST(InstanceListenerTest, ReplacesWhatWasLeftIsTheUsersAloneAndGoesWithTheListener) {
  const FixtureTree tree;
  const std::string path = tree.Path("portolan.socket");
  tree.Write("portolan.socket", "left by an instance that ended");
  {
    InstanceListener listener(path);
    ASSERT_TRUE(listener.Listening());
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The 0077 mask covers every group and other permission bit, so only the owner may have any
    // access to the socket.
    EXPECT_EQ(info.st_mode & 0077, 0U);
    UniqueFd client;
    // Nothing has connected yet, so Accept must return None at once rather than wait for a client.
    EXPECT_EQ(listener.Accept(client), InstanceListener::Outcome::None);
    const UniqueFd connected = Connect(path);
    EXPECT_EQ(listener.Accept(client), InstanceListener::Outcome::Client);
    EXPECT_TRUE(client);
  }
  // symlink_status does not follow links, so even a dangling link left at the path would count as
  // still existing.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
  // A 200-character name alone is longer than sun_path, so the listener must report that it is not
  // listening.
  EXPECT_FALSE(InstanceListener(tree.Path(std::string(200, 'x'))).Listening()) << "too long a path";
}

// With every descriptor taken, the client waits in the queue and the
// listener stays; it is taken once a descriptor is free.
TEST(InstanceListenerTest, NoDescriptorForAClientLeavesItQueued) {
  const FixtureTree tree;
  const std::string path = tree.Path("portolan.socket");
  // The descriptor limit and the exhausted table are set up in a child, so the test runner keeps
  // its own descriptors.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstanceListener listener(path);
    const UniqueFd connected = Connect(path);
    const rlimit few{64, 64};
    if (!listener.Listening() || ::setrlimit(RLIMIT_NOFILE, &few) != 0) {
      ::_exit(5);
    }
    std::vector<int> taken;
    // Opens /dev/null until open returns -1, which ends the loop; the -1 is pushed as the last
    // entry, while front() is a real descriptor whose close frees exactly one slot.
    for (int fd = 0; fd >= 0;) {
      fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      taken.push_back(fd);
    }
    UniqueFd client;
    // With no slot free, the connection made above cannot be accepted; NoDescriptors must be
    // reported and that connection must still be queued for the next Accept.
    if (listener.Accept(client) != InstanceListener::Outcome::NoDescriptors) {
      ::_exit(2);
    }
    ::close(taken.front());
    ::_exit(listener.Accept(client) == InstanceListener::Outcome::Client ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // Exit status 5 means the child's setup failed before any Accept.
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no descriptor not told, 3: the client was lost";
}

}  // namespace
}  // namespace portolan::linux
