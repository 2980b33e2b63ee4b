#pragma once
// The way a second start of the program reaches the first: the first
// listens on a local socket of the user's; the second connects and asks it
// to come to the front. Which of the two a start is, the instance lock
// decides (linux/single_instance.h).

#include <QLocalServer>
#include <functional>
#include <string>

namespace portolan::qt {

class InstanceServer {
 public:
  // Listens at `socketPath` (a socket left there by an instance that ended
  // is replaced); `onActivate` runs for each request.
  InstanceServer(const std::string& socketPath, std::function<void()> onActivate);
  InstanceServer(const InstanceServer&) = delete;
  InstanceServer& operator=(const InstanceServer&) = delete;

  bool Listening() const { return server_.isListening(); }

 private:
  void Accept();

  QLocalServer server_;
  std::function<void()> onActivate_;
};

// Asks the instance listening at `socketPath` to come to the front; false
// where none took the request within the time.
bool RequestActivation(const std::string& socketPath, int timeoutMs = 2000);

}  // namespace portolan::qt
