// portolan-sockets: holds a few endpoints of its own until it is ended, so
// that a window under Wine has rows with a program's name to show (Wine
// names the owner of a socket only where that socket has sent data): a TCP
// listener on the loopback address, connections to it that have exchanged a
// byte each way, and a UDP socket.
//   portolan-sockets [CONNECTIONS [CHANGE_FILE]]   (default 3, at most 20)
// Once CHANGE_FILE exists, it changes what it holds, so that a refresh has
// something of each kind to show: the first connection's listening end stops
// sending (both ends change state), the last connection and the UDP socket
// close at once (their endpoints go).

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kDefaultConnections = 3;
constexpr int kMostConnections = 20;

// A socket closed when the program ends.
class Socket {
 public:
  explicit Socket(SOCKET socket) : socket_(socket) {}
  Socket(Socket&& other) noexcept : socket_(other.socket_) { other.socket_ = INVALID_SOCKET; }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  Socket& operator=(Socket&& other) noexcept {
    if (this != &other) {
      Socket old(socket_);
      socket_ = other.socket_;
      other.socket_ = INVALID_SOCKET;
    }
    return *this;
  }
  ~Socket() {
    if (socket_ != INVALID_SOCKET) {
      closesocket(socket_);
    }
  }
  SOCKET Get() const { return socket_; }
  bool Valid() const { return socket_ != INVALID_SOCKET; }

 private:
  SOCKET socket_;
};

sockaddr_in Loopback(u_short port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

bool Bind(const Socket& socket) {
  const sockaddr_in address = Loopback(0);
  return bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

u_short PortOf(const Socket& socket) {
  sockaddr_in address{};
  int size = sizeof address;
  getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

// Closes at once, without lingering in TIME_WAIT.
void Abort(Socket& socket) {
  linger hard{};
  hard.l_onoff = 1;
  hard.l_linger = 0;
  setsockopt(socket.Get(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
  socket = Socket(INVALID_SOCKET);
}

bool Exchange(const Socket& a, const Socket& b) {
  char byte = 'p';
  return send(a.Get(), &byte, 1, 0) == 1 && recv(b.Get(), &byte, 1, 0) == 1 &&
         send(b.Get(), &byte, 1, 0) == 1 && recv(a.Get(), &byte, 1, 0) == 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int wanted = argc > 1 ? std::atoi(argv[1]) : kDefaultConnections;
  const int connections = wanted < 0 ? 0 : (wanted > kMostConnections ? kMostConnections : wanted);
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    std::fputs("portolan-sockets: no Windows sockets\n", stderr);
    return 1;
  }
  const Socket listener(socket(AF_INET, SOCK_STREAM, 0));
  if (!listener.Valid() || !Bind(listener) || listen(listener.Get(), kMostConnections) != 0) {
    std::fputs("portolan-sockets: cannot listen\n", stderr);
    return 1;
  }
  std::vector<Socket> held;
  const sockaddr_in target = Loopback(PortOf(listener));
  for (int i = 0; i < connections; ++i) {
    Socket client(socket(AF_INET, SOCK_STREAM, 0));
    if (!client.Valid() ||
        connect(client.Get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
      break;
    }
    Socket server(accept(listener.Get(), nullptr, nullptr));
    if (!server.Valid() || !Exchange(client, server)) {
      break;
    }
    held.push_back(std::move(client));
    held.push_back(std::move(server));
  }
  Socket datagram(socket(AF_INET, SOCK_DGRAM, 0));
  if (datagram.Valid()) {
    Bind(datagram);
  }
  std::printf("portolan-sockets: listening on 127.0.0.1:%u with %d connections\n",
              static_cast<unsigned>(PortOf(listener)), static_cast<int>(held.size() / 2));
  std::fflush(stdout);
  const char* changeFile = argc > 2 ? argv[2] : nullptr;
  if (changeFile != nullptr) {
    while (GetFileAttributesA(changeFile) == INVALID_FILE_ATTRIBUTES) {
      Sleep(200);
    }
    if (held.size() >= 4) {
      shutdown(held[1].Get(), SD_SEND);
      Abort(held[held.size() - 1]);
      Abort(held[held.size() - 2]);
    }
    Abort(datagram);
    std::puts("portolan-sockets: changed");
    std::fflush(stdout);
  }
  Sleep(INFINITE);
  return 0;
}
