#include "bench/support/delay_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <string>

namespace zendra::bench {
namespace {

using Clock = std::chrono::steady_clock;

// How long before a chunk is due the relay stops sleeping: about a wake-up's lateness.
constexpr auto kAwake = std::chrono::microseconds(200);
// A rated link's queue: what the relay holds before it stops reading.
constexpr std::size_t kLinkQueue = std::size_t{4} << 20;

struct Chunk {
  Clock::time_point due;
  std::string bytes;
};

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// One direction of a connection: reads whatever arrives, passes each chunk on once its
// hold is over, and half-closes the far side after the last one. Nothing read before
// `notBefore` counts as sent earlier than that. With `bitsPerSecond`, a chunk's hold
// starts once the link has carried the chunks before it and the chunk itself.
void Pump(int from, int to, std::chrono::microseconds hold, std::uint64_t bitsPerSecond,
          Clock::time_point notBefore, int stopFd) {
  // The kernel may wake a sleeper up to its timer slack late (50 us by default); the
  // last stretch before a chunk is due is waited out awake. Both keep the relay's own
  // delay out of the round trip it stands for.
  ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  std::deque<Chunk> inFlight;
  std::size_t queued = 0;
  Clock::time_point linkFree;
  bool open = true;
  char buffer[65536];
  while (open || !inFlight.empty()) {
    auto now = Clock::now();
    // A lone chunk (a request, an answer's last bytes) is waited out awake. Behind others, in
    // a stream, it goes with them up to kAwake early: waiting awake for each chunk of a
    // stream would take a whole processor from the programs being measured.
    if (inFlight.size() == 1 && inFlight.front().due > now && inFlight.front().due - now < kAwake) {
      while (Clock::now() < inFlight.front().due) {
      }
      now = Clock::now();
    }
    const auto sendBy = inFlight.size() > 1 ? now + kAwake : now;
    while (!inFlight.empty() && inFlight.front().due <= sendBy) {
      if (!WriteAll(to, inFlight.front().bytes)) return;
      queued -= inFlight.front().bytes.size();
      inFlight.pop_front();
    }
    if (!open && inFlight.empty()) break;
    // To the nanosecond: a wait rounded up to whole milliseconds added up to a millisecond
    // to every chunk, several per request.
    timespec wait{};
    timespec* timeout = nullptr;
    if (!inFlight.empty()) {
      const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
          std::max(Clock::duration::zero(), inFlight.front().due - kAwake - now));
      wait.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
      wait.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
      timeout = &wait;
    }
    const bool reading = open && (bitsPerSecond == 0 || queued < kLinkQueue);
    pollfd fds[2] = {{from, static_cast<short>(reading ? POLLIN : 0), 0}, {stopFd, POLLIN, 0}};
    if (::ppoll(fds, 2, timeout, nullptr) < 0) return;
    if (fds[1].revents != 0) return;
    if (reading && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
      if (n <= 0) {
        open = false;
      } else {
        auto sent = std::max(Clock::now(), notBefore);
        if (bitsPerSecond > 0) {
          linkFree = std::max(linkFree, sent) +
                     std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(
                         static_cast<std::uint64_t>(n) * 8 * 1'000'000'000 / bitsPerSecond));
          sent = linkFree;
        }
        inFlight.push_back({sent + hold, std::string(buffer, static_cast<std::size_t>(n))});
        queued += static_cast<std::size_t>(n);
      }
    }
  }
  ::shutdown(to, SHUT_WR);
}

int ConnectLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void NoDelay(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

DelayProxy::DelayProxy(int targetPort, std::chrono::microseconds roundTrip,
                       std::uint64_t bitsPerSecond)
    : targetPort_(targetPort), halfTrip_(roundTrip / 2), bitsPerSecond_(bitsPerSecond) {}

DelayProxy::~DelayProxy() { Stop(); }

bool DelayProxy::Start(int port) {
  if (::pipe2(stopPipe_, O_CLOEXEC) != 0) return false;
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return false;
  const int on = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0) {
    return false;
  }
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { Accept(); });
  return true;
}

void DelayProxy::Stop() {
  if (stopPipe_[1] >= 0) {
    const char stop = 0;
    [[maybe_unused]] const ssize_t n = ::write(stopPipe_[1], &stop, 1);
  }
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> relays;
  {
    std::lock_guard lock(mutex_);
    relays.swap(relays_);
  }
  for (auto& relay : relays) relay.join();
  for (int* fd : {&listener_, &stopPipe_[0], &stopPipe_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void DelayProxy::Accept() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 || fds[1].revents != 0) return;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    ++connections_;
    std::lock_guard lock(mutex_);
    relays_.emplace_back([this, client] { Relay(client); });
  }
}

void DelayProxy::Relay(int client) {
  // Loopback completes the client's connect at once; over a network its first byte could
  // leave only when the handshake's answer is back, one round trip after the connect.
  const auto connected = Clock::now() + 2 * halfTrip_;
  const int server = ConnectLoopback(targetPort_);
  if (server >= 0) {
    NoDelay(client);
    NoDelay(server);
    std::thread back([&] {
      Pump(server, client, halfTrip_, bitsPerSecond_, Clock::time_point(), stopPipe_[0]);
    });
    Pump(client, server, halfTrip_, bitsPerSecond_, connected, stopPipe_[0]);
    back.join();
    ::close(server);
  }
  ::close(client);
}

}  // namespace zendra::bench
