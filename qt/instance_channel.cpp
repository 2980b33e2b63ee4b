#include "qt/instance_channel.h"

#include <QLocalSocket>

#include "qt/look.h"

namespace portolan::qt {
namespace {

constexpr QByteArrayView kActivate = "activate\n";

}  // namespace

struct InstanceServer::Client {
  linux::UniqueFd Fd;
  linux::InstanceRequest Request;
  std::unique_ptr<QSocketNotifier> Readable;
  std::unique_ptr<QTimer> Deadline;
};

InstanceServer::InstanceServer(const std::string& socketPath, std::function<void()> onActivate)
    : listener_(socketPath), onActivate_(std::move(onActivate)) {
  if (!listener_.Listening()) {
    return;
  }
  pending_ = std::make_unique<QSocketNotifier>(listener_.Fd(), QSocketNotifier::Read);
  QObject::connect(pending_.get(), &QSocketNotifier::activated, pending_.get(), [this] { Accept(); });
  rest_.setSingleShot(true);
  rest_.setInterval(static_cast<int>(linux::kInstanceAcceptPause.count()));
  QObject::connect(&rest_, &QTimer::timeout, &rest_, [this] {
    pending_->setEnabled(true);
    Accept();
  });
}

InstanceServer::~InstanceServer() = default;

void InstanceServer::Accept() {
  for (;;) {
    linux::UniqueFd fd;
    switch (listener_.Accept(fd)) {
      case linux::InstanceListener::Outcome::None:
        return;
      case linux::InstanceListener::Outcome::NoDescriptors:
      case linux::InstanceListener::Outcome::Failed:
        // The client stays queued; it is taken after the rest.
        pending_->setEnabled(false);
        rest_.start();
        return;
      case linux::InstanceListener::Outcome::Client:
        break;
    }
    // The client that has had the longest makes room: idle clients cannot
    // keep a new one out.
    if (clients_.size() >= linux::kMostInstanceClients) {
      Drop(clients_.begin());
    }
    const auto client = clients_.insert(clients_.end(), Client{std::move(fd), {}, nullptr, nullptr});
    client->Readable = std::make_unique<QSocketNotifier>(client->Fd.Get(), QSocketNotifier::Read);
    QObject::connect(client->Readable.get(), &QSocketNotifier::activated, client->Readable.get(),
                     [this, client] { Serve(client); });
    client->Deadline = std::make_unique<QTimer>();
    client->Deadline->setSingleShot(true);
    QObject::connect(client->Deadline.get(), &QTimer::timeout, client->Deadline.get(),
                     [this, client] { Drop(client); });
    client->Deadline->start(static_cast<int>(linux::kInstanceClientTime.count()));
  }
}

// Called from the client's own notifier or timer, which therefore go later.
void InstanceServer::Drop(std::list<Client>::iterator client) {
  client->Readable->setEnabled(false);
  client->Readable.release()->deleteLater();
  client->Deadline->stop();
  client->Deadline.release()->deleteLater();
  clients_.erase(client);
}

void InstanceServer::Serve(std::list<Client>::iterator client) {
  const linux::InstanceRequest::State state = linux::ReadRequest(client->Fd.Get(), client->Request);
  if (state == linux::InstanceRequest::State::Waiting) {
    return;
  }
  // The client goes before the request is acted on: hung up on, it knows it
  // was heard.
  Drop(client);
  if (state == linux::InstanceRequest::State::Activate) {
    try {
      if (onActivate_) {
        onActivate_();
      }
    } catch (...) {  // the request is a courtesy: whatever fails, the program runs on
    }
  }
}

bool RequestActivation(const std::string& socketPath, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(FromText(socketPath));
  if (!socket.waitForConnected(timeoutMs)) {
    return false;
  }
  socket.write(kActivate.data(), kActivate.size());
  socket.flush();
  // The first instance hangs up once it has acted on the request.
  return socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(timeoutMs);
}

}  // namespace portolan::qt
