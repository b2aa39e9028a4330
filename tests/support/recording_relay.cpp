/*
 * Runs a loopback TCP relay that forwards each accepted connection to a target port and records
 * everything the client side sends. An acceptor thread polls the listener and starts one pump
 * thread per connection. Each pump copies bytes both ways until either end closes or the relay
 * stops. When asked, a pump answers a first chunk that opens with a TLS handshake record with a
 * plain HTTP 400 and ends the connection. mutex_ guards the client set, the recorded streams and
 * the pump threads. stopping_ is polled every kPollMs, so Stop can join every thread.
 */
#include "tests/support/recording_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace zendra::testing {
namespace {

// Bounds each poll, so loops look at stopping_ at least this often and Stop never waits on an idle
// socket.
constexpr int kPollMs = 50;
// A TLS record whose first byte is 0x16 carries a handshake, such as a ClientHello.
constexpr char kTlsHandshakeRecord = 0x16;

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Loops over partial sends; MSG_NOSIGNAL makes a closed peer return an error instead of raising
// SIGPIPE.
bool SendAll(int socket, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// Turns off Nagle's delay so small relayed writes go out at once.
void NoDelay(int socket) {
  int on = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

RecordingRelay::RecordingRelay(int targetPort, bool answerTlsGreeting)
    : targetPort_(targetPort), answerTlsGreeting_(answerTlsGreeting) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return;
  // Port 0 lets the kernel choose a free port, which getsockname then reads back into port_.
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener_);
    // On any failure there is no listener and no acceptor thread.
    listener_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

RecordingRelay::~RecordingRelay() { Stop(); }

void RecordingRelay::Stop() noexcept {
  stopping_ = true;
  // The acceptor is joined first, so no pump can be added once the list has been taken below.
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> pumps;
  {
    std::lock_guard lock(mutex_);
    // The joins happen outside the lock, because each pump takes mutex_ as it finishes.
    pumps.swap(pumps_);
  }
  for (auto& pump : pumps) pump.join();
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
}

void RecordingRelay::CloseConnections() noexcept {
  std::lock_guard lock(mutex_);
  // Each pump sees its client's end close and ends the connection; it closes the
  // descriptor only once it has left the set, so none is shut down after reuse.
  for (const int client : clients_) ::shutdown(client, SHUT_RDWR);
}

std::vector<std::string> RecordingRelay::ClientStreams() const {
  std::lock_guard lock(mutex_);
  return streams_;
}

void RecordingRelay::AcceptLoop() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    // A timeout or an error just loops back to check stopping_.
    if (::poll(&waiting, 1, kPollMs) <= 0) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    ++connections_;
    std::lock_guard lock(mutex_);
    clients_.insert(client);
    streams_.emplace_back();
    // index is the stream's slot, which stays valid because streams_ only grows. Pumps append
    // under mutex_ because later emplace_back calls may reallocate the vector.
    pumps_.emplace_back([this, client, index = streams_.size() - 1] { Pump(client, index); });
  }
}

void RecordingRelay::Pump(int client, std::size_t index) {
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in target = Loopback(targetPort_);
  // If the target cannot be reached, the client is closed without relaying anything.
  if (server >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0) {
    NoDelay(client);
    NoDelay(server);
    char buffer[64 * 1024];
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    bool open = true;
    bool first = true;
    while (open && !stopping_) {
      if (::poll(ends, 2, kPollMs) <= 0) continue;
      for (int k = 0; k < 2 && open; ++k) {
        // POLLHUP and POLLERR are taken too, so recv reports the close or error and the connection
        // ends.
        if (!(ends[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t received = ::recv(ends[k].fd, buffer, sizeof buffer, 0);
        // A close or error on either end ends both directions.
        if (received <= 0) {
          open = false;
          break;
        }
        // Only what the client sends is recorded.
        if (k == 0) {
          std::lock_guard lock(mutex_);
          streams_[index].append(buffer, static_cast<std::size_t>(received));
        }
        // std::exchange clears first on the client's first chunk even when no greeting is
        // answered, so only that chunk is ever checked.
        if (k == 0 && std::exchange(first, false) && answerTlsGreeting_ &&
            buffer[0] == kTlsHandshakeRecord) {
          static constexpr char kBadRequest[] =
              "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
          // sizeof minus 1 leaves out the string's terminating NUL.
          SendAll(client, kBadRequest, sizeof kBadRequest - 1);
          open = false;
          break;
        }
        // The chunk goes to the other end; a failed send ends the connection.
        open = SendAll(ends[1 - k].fd, buffer, static_cast<std::size_t>(received));
      }
    }
  }
  if (server >= 0) ::close(server);
  {
    std::lock_guard lock(mutex_);
    clients_.erase(client);
  }
  ::close(client);
}

}  // namespace zendra::testing
