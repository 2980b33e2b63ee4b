#pragma once
// The listening end of the socket through which a second start reaches the
// running program, and what the program makes of a client. Clients are
// strangers as far as the program knows: one that sends nothing, or too
// much, is dropped; a few at once are served, and a new one comes in the
// place of the one that has waited longest;
// running out of descriptors stops no one for longer than a pause.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "linux/handles.h"

namespace portolan::linux {

// Clients served at once.
inline constexpr std::size_t kMostInstanceClients = 4;
// How long a client may take to send its request.
inline constexpr std::chrono::milliseconds kInstanceClientTime{2000};
// How long the listener rests after the system had no descriptor for a
// client: the client waits in the queue meanwhile.
inline constexpr std::chrono::milliseconds kInstanceAcceptPause{500};

class InstanceListener {
 public:
  // Listens at the path, which is replaced where a socket or a file was
  // left there; the socket is for the user alone. Not listening where the
  // socket cannot be made.
  explicit InstanceListener(const std::string& path);
  InstanceListener(const InstanceListener&) = delete;
  InstanceListener& operator=(const InstanceListener&) = delete;
  // Removes the socket, where it is still the one this listener made.
  ~InstanceListener();

  bool Listening() const { return static_cast<bool>(fd_); }
  int Fd() const { return fd_.Get(); }

  enum class Outcome {
    Client,          // `client` holds a new connection, non-blocking
    None,            // none is waiting
    NoDescriptors,   // one is waiting, but the system has no descriptor for it
    Failed,          // another error; the listener stays
  };
  Outcome Accept(UniqueFd& client);

 private:
  UniqueFd fd_;
  std::string path_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// A client's one request, as its bytes come.
class InstanceRequest {
 public:
  enum class State { Waiting, Activate, Drop };
  // Takes bytes read from the client; an empty read is its end.
  State Take(std::string_view bytes);

 private:
  std::string received_;
};

// Reads what a client has sent without waiting: the request's new state.
InstanceRequest::State ReadRequest(int client, InstanceRequest& request);

}  // namespace portolan::linux
