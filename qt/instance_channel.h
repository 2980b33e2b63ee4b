#pragma once
// The way a second start of the program reaches the first: the first
// listens on a local socket of the user's; the second connects and asks it
// to come to the front. Which of the two a start is, the instance lock
// decides (linux/single_instance.h).

#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "linux/instance_socket.h"

namespace portolan::qt {

// Serves the listener of linux/instance_socket.h from the event loop: each
// client is dropped after its one request or its time, and a listener that
// found no descriptor for a client rests a moment and takes it then.
class InstanceServer {
 public:
  // Listens at `socketPath` (a socket left there by an instance that ended
  // is replaced); `onActivate` runs for each request.
  InstanceServer(const std::string& socketPath, std::function<void()> onActivate);
  InstanceServer(const InstanceServer&) = delete;
  InstanceServer& operator=(const InstanceServer&) = delete;
  ~InstanceServer();

  bool Listening() const { return listener_.Listening(); }
  std::size_t Clients() const { return clients_.size(); }

 private:
  struct Client;
  void Accept();
  void Serve(std::list<Client>::iterator client);
  void Drop(std::list<Client>::iterator client);

  linux::InstanceListener listener_;
  std::function<void()> onActivate_;
  std::unique_ptr<QSocketNotifier> pending_;
  QTimer rest_;
  std::list<Client> clients_;
};

// Asks the instance listening at `socketPath` to come to the front; false
// where none took the request within the time.
bool RequestActivation(const std::string& socketPath, int timeoutMs = 2000);

}  // namespace portolan::qt
