#include "qt/instance_channel.h"

#include <QLocalSocket>

#include "qt/look.h"

namespace portolan::qt {
namespace {

constexpr QByteArrayView kActivate = "activate\n";

}  // namespace

InstanceServer::InstanceServer(const std::string& socketPath, std::function<void()> onActivate)
    : onActivate_(std::move(onActivate)) {
  const QString path = FromText(socketPath);
  QLocalServer::removeServer(path);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] { Accept(); });
  server_.listen(path);
}

void InstanceServer::Accept() {
  while (QLocalSocket* client = server_.nextPendingConnection()) {
    QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    QObject::connect(client, &QLocalSocket::readyRead, client, [this, client] {
      if (!client->readAll().contains(kActivate)) {
        return;
      }
      try {
        if (onActivate_) {
          onActivate_();
        }
      } catch (...) {  // the request is a courtesy: whatever fails, the program runs on
      }
      client->disconnectFromServer();
    });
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
