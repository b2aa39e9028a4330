#include "platform/http/closed_connection_check.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cstring>
#include <mutex>

namespace zendra {
namespace {

// The latest sockets set up; a process keeps only a few connections alive at once. A
// number reused for another file fails the address match below.
class RecentSockets {
 public:
  using Sockets = std::array<curl_socket_t, 16>;

  RecentSockets() noexcept { sockets_.fill(CURL_SOCKET_BAD); }

  void Add(curl_socket_t socket) noexcept {
    const std::lock_guard lock(mutex_);
    sockets_[next_] = socket;
    next_ = (next_ + 1) % sockets_.size();
  }

  Sockets Copy() const noexcept {
    const std::lock_guard lock(mutex_);
    return sockets_;
  }

 private:
  mutable std::mutex mutex_;
  Sockets sockets_;
  std::size_t next_ = 0;
};

RecentSockets& Recent() noexcept {
  static RecentSockets recent;
  return recent;
}

bool IsAddress(const sockaddr_storage& address, const char* ip, int port) noexcept {
  char text[INET6_ADDRSTRLEN] = {};
  int actualPort = -1;
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    actualPort = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    actualPort = ntohs(v6.sin6_port);
  }
  return actualPort == port && ip != nullptr && std::strcmp(text, ip) == 0;
}

bool Connects(curl_socket_t socket, const char* localIp, int localPort, const char* remoteIp,
              int remotePort) noexcept {
  sockaddr_storage local{};
  sockaddr_storage remote{};
  socklen_t localLength = sizeof local;
  socklen_t remoteLength = sizeof remote;
  return ::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &localLength) == 0 &&
         ::getpeername(socket, reinterpret_cast<sockaddr*>(&remote), &remoteLength) == 0 &&
         IsAddress(local, localIp, localPort) && IsAddress(remote, remoteIp, remotePort);
}

}  // namespace

void RememberConnectionSocket(curl_socket_t socket) noexcept {
  if (socket != CURL_SOCKET_BAD) Recent().Add(socket);
}

bool OtherEndHasClosed(const char* localIp, int localPort, const char* remoteIp,
                       int remotePort) noexcept {
  for (const curl_socket_t socket : Recent().Copy()) {
    if (socket == CURL_SOCKET_BAD || !Connects(socket, localIp, localPort, remoteIp, remotePort))
      continue;
    // Before a request nothing may be waiting on an HTTP/1.1 connection: readable means
    // data sent unasked or the end of the stream.
    pollfd check{socket, POLLIN, 0};
    return ::poll(&check, 1, 0) > 0;
  }
  return false;
}

}  // namespace zendra
