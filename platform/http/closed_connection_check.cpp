#include "platform/http/closed_connection_check.h"

#include <arpa/inet.h>
// The kernel's own header: the C library's tcp_info lacks the byte counts.
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "platform/http/transfer_cancel.h"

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

  bool Take(curl_socket_t socket) noexcept {
    const std::lock_guard lock(mutex_);
    const auto found = std::find(sockets_.begin(), sockets_.end(), socket);
    if (found == sockets_.end()) return false;
    *found = CURL_SOCKET_BAD;
    return true;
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

RecentSockets& SetAside() noexcept {
  static RecentSockets setAside;
  return setAside;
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

// TCP_CLOSE of the kernel's connection states: after a reset (or a time-out).
constexpr std::uint8_t kClosed = 7;

bool ReadInfo(curl_socket_t socket, tcp_info& info) noexcept {
  socklen_t length = sizeof info;
  info = tcp_info{};
  return ::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
         length >= offsetof(tcp_info, tcpi_data_segs_in) + sizeof info.tcpi_data_segs_in;
}

}  // namespace

bool ClosedConnectionCheckNeeded() noexcept {
  constexpr unsigned kDropsClosedIdleConnections = 0x080e00;  // 8.14.0
  static const bool needed = curl_version_info(CURLVERSION_NOW)->version_num <
                             kDropsClosedIdleConnections;
  return needed;
}

void RememberConnectionSocket(curl_socket_t socket) noexcept {
  if (socket != CURL_SOCKET_BAD) Recent().Add(socket);
}

curl_socket_t KnownConnectionSocket(const char* localIp, int localPort, const char* remoteIp,
                                    int remotePort) noexcept {
  for (const curl_socket_t socket : Recent().Copy()) {
    if (socket != CURL_SOCKET_BAD && Connects(socket, localIp, localPort, remoteIp, remotePort))
      return socket;
  }
  return CURL_SOCKET_BAD;
}

void SetAsideConnection(curl_socket_t socket) noexcept {
  if (socket != CURL_SOCKET_BAD) SetAside().Add(socket);
}

bool TakeSetAside(curl_socket_t socket) noexcept {
  return socket != CURL_SOCKET_BAD && SetAside().Take(socket);
}

void ForgetConnectionSocket(curl_socket_t socket) noexcept {
  if (socket == CURL_SOCKET_BAD) return;
  // Its number goes to the next file opened: a later connection must not inherit its state.
  while (SetAside().Take(socket)) {
  }
  while (Recent().Take(socket)) {
  }
}

bool HasInputWaiting(curl_socket_t socket) noexcept {
  pollfd check{socket, POLLIN | POLLRDHUP, 0};
  return ::poll(&check, 1, 0) > 0;
}

bool ReadTcpCounts(curl_socket_t socket, TcpCounts& counts) noexcept {
  tcp_info info;
  if (!ReadInfo(socket, info)) return false;
  counts.acknowledged = info.tcpi_bytes_acked;
  counts.received = info.tcpi_bytes_received;
  counts.dataSegments = info.tcpi_data_segs_in;
  return true;
}

bool SiteClosedBeforeTheRequest(curl_socket_t socket, const TcpCounts& atRequest,
                                std::chrono::milliseconds bound) noexcept {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + bound;
  for (;;) {
    tcp_info info;
    // A byte confirmed reached the site's TCP, and so maybe the site.
    if (!ReadInfo(socket, info) || info.tcpi_bytes_acked != atRequest.acknowledged)
      return false;
    const bool siteClosed = info.tcpi_bytes_received != atRequest.received;
    // After a long outage both ends resend at once: the site's copy of its last answer
    // (whose acknowledgement the outage took, so its close waits behind it) crosses the
    // request's copy, which then meets the closed connection. The site's copy confirmed
    // none of the request, and a TCP whose reader took all it received ends with its end
    // of stream, not a reset: only a site resetting on purpose right after reading the
    // request would look the same (docs/decisions.md).
    const bool heardWithoutIt = info.tcpi_data_segs_in != atRequest.dataSegments;
    // Reset: the request met a connection no one reads.
    if (info.tcpi_state == kClosed && (siteClosed || heardWithoutIt)) return true;
    // Without the site's end of stream there is no reset to wait for.
    if (!siteClosed) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || TransferCancelled()) return false;
    // A reset wakes the wait at once; a confirmation does not, hence the short steps.
    pollfd check{socket, 0, 0};
    ::poll(&check, 1, static_cast<int>(std::min<long long>(left.count(), 20)));
  }
}

}  // namespace zendra
