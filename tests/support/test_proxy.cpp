#include "tests/support/test_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace zendra::testing {
namespace {

bool SendAll(int socket, const void* data, std::size_t length) {
  const auto* bytes = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t sent = send(socket, bytes, length, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes += sent;
    length -= static_cast<std::size_t>(sent);
  }
  return true;
}

bool SendText(int socket, const std::string& text) { return SendAll(socket, text.data(), text.size()); }

bool ReceiveAll(int socket, void* data, std::size_t length) {
  auto* bytes = static_cast<char*>(data);
  while (length > 0) {
    const ssize_t got = recv(socket, bytes, length, 0);
    if (got <= 0) return false;
    bytes += got;
    length -= static_cast<std::size_t>(got);
  }
  return true;
}

// The request head of an HTTP client, up to the blank line; empty when it ends first.
std::string ReceiveHead(int socket) {
  std::string head;
  char c = 0;
  while (head.size() < 65536 && recv(socket, &c, 1, 0) == 1) {
    head += c;
    if (head.ends_with("\r\n\r\n")) return head;
  }
  return {};
}

std::string HeaderValue(const std::string& head, const std::string& name) {
  std::size_t at = head.find("\r\n");
  while (at != std::string::npos && at + 2 < head.size()) {
    const std::size_t end = head.find("\r\n", at + 2);
    const std::string line = head.substr(at + 2, end - at - 2);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0 &&
        colon == name.size()) {
      std::size_t value = colon + 1;
      while (value < line.size() && line[value] == ' ') ++value;
      return line.substr(value);
    }
    at = end;
  }
  return {};
}

int ConnectLoopback(int port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(socket);
    return -1;
  }
  return socket;
}

// Copies both ways until either side ends.
void Pump(int a, int b) {
  pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
  char buffer[16384];
  while (poll(fds, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      const ssize_t got = recv(fds[i].fd, buffer, sizeof buffer, 0);
      if (got <= 0 || !SendAll(fds[1 - i].fd, buffer, static_cast<std::size_t>(got))) return;
    }
  }
}

std::string Base64(const std::string& text) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 3) {
    unsigned value = static_cast<unsigned char>(text[i]) << 16;
    if (i + 1 < text.size()) value |= static_cast<unsigned char>(text[i + 1]) << 8;
    if (i + 2 < text.size()) value |= static_cast<unsigned char>(text[i + 2]);
    out += kDigits[(value >> 18) & 63];
    out += kDigits[(value >> 12) & 63];
    out += i + 1 < text.size() ? kDigits[(value >> 6) & 63] : '=';
    out += i + 2 < text.size() ? kDigits[value & 63] : '=';
  }
  return out;
}

}  // namespace

TestProxy::TestProxy(Options options) : options_(std::move(options)) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 16) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

TestProxy::~TestProxy() {
  stopping_ = true;
  if (listener_ >= 0) shutdown(listener_, SHUT_RDWR);
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard lock(mutex_);
    for (int socket : sockets_) shutdown(socket, SHUT_RDWR);
  }
  for (auto& worker : workers_) worker.join();
  if (listener_ >= 0) close(listener_);
}

std::string TestProxy::Url(const std::string& scheme) const {
  return scheme + "://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> TestProxy::Destinations() const {
  std::lock_guard lock(mutex_);
  return destinations_;
}

int TestProxy::ConnectionCount() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

bool TestProxy::WaitForConnections(int count, std::chrono::seconds bound) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, bound, [&] { return connections_ >= count; });
}

void TestProxy::AcceptLoop() {
  while (!stopping_) {
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    std::lock_guard lock(mutex_);
    if (stopping_) {
      close(client);
      return;
    }
    sockets_.push_back(client);
    ++connections_;
    workers_.emplace_back([this, client] { Serve(client); });
    changed_.notify_all();
  }
}

void TestProxy::Log(const std::string& destination) {
  std::lock_guard lock(mutex_);
  destinations_.push_back(destination);
}

void TestProxy::Serve(int client) {
  if (options_.kind == Kind::Http) {
    while (ServeHttp(client)) {
    }
  } else {
    ServeSocks(client);
  }
  // Closed by the destructor, which may still shut it down.
  shutdown(client, SHUT_RDWR);
}

// One CONNECT; true when the client may send another on the same connection.
bool TestProxy::ServeHttp(int client) {
  const std::string head = ReceiveHead(client);
  if (head.rfind("CONNECT ", 0) != 0) return false;
  const std::size_t end = head.find(' ', 8);
  const std::string destination = head.substr(8, end - 8);
  Log(destination);
  if (!options_.basicCredentials.empty() &&
      HeaderValue(head, "Proxy-Authorization") != "Basic " + Base64(options_.basicCredentials)) {
    return SendText(client,
                    "HTTP/1.1 407 Proxy Authentication Required\r\n"
                    "Proxy-Authenticate: Basic realm=\"tests\"\r\nContent-Length: 0\r\n\r\n");
  }
  if (options_.refuseWith != 0) {
    SendText(client, "HTTP/1.1 " + std::to_string(options_.refuseWith) +
                         " Refused\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return false;
  }
  const std::size_t colon = destination.rfind(':');
  const int server = ConnectLoopback(std::atoi(destination.c_str() + colon + 1));
  if (server < 0) {
    SendText(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
    return false;
  }
  if (SendText(client, "HTTP/1.1 200 Connection established\r\n\r\n")) Pump(client, server);
  close(server);
  return false;
}

bool TestProxy::ServeSocks(int client) {
  unsigned char greeting[2];
  if (!ReceiveAll(client, greeting, 2) || greeting[0] != 5) return false;
  std::string methods(greeting[1], '\0');
  if (!ReceiveAll(client, methods.data(), methods.size())) return false;
  const unsigned char noAuthentication[2] = {5, 0};
  unsigned char request[4];
  if (!SendAll(client, noAuthentication, 2) || !ReceiveAll(client, request, 4) ||
      request[1] != 1)
    return false;
  std::string host;
  if (request[3] == 1 || request[3] == 4) {
    unsigned char address[16];
    const bool v4 = request[3] == 1;
    if (!ReceiveAll(client, address, v4 ? 4 : 16)) return false;
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(v4 ? AF_INET : AF_INET6, address, text, sizeof text);
    host = v4 ? text : "[" + std::string(text) + "]";
  } else if (request[3] == 3) {
    unsigned char length = 0;
    if (!ReceiveAll(client, &length, 1)) return false;
    host.resize(length);
    if (!ReceiveAll(client, host.data(), length)) return false;
  } else {
    return false;
  }
  unsigned char portBytes[2];
  if (!ReceiveAll(client, portBytes, 2)) return false;
  const int port = portBytes[0] << 8 | portBytes[1];
  Log(host + ":" + std::to_string(port));
  unsigned char reply[10] = {5, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  if (options_.refuseWith != 0) {
    reply[1] = static_cast<unsigned char>(options_.refuseWith);
    SendAll(client, reply, sizeof reply);
    return false;
  }
  const int server = ConnectLoopback(port);
  if (server < 0) {
    reply[1] = 5;
    SendAll(client, reply, sizeof reply);
    return false;
  }
  if (SendAll(client, reply, sizeof reply)) Pump(client, server);
  close(server);
  return false;
}

namespace {
constexpr const char* kProxyVariables[] = {"https_proxy", "HTTPS_PROXY", "http_proxy",
                                           "all_proxy",   "ALL_PROXY",   "no_proxy",
                                           "NO_PROXY"};
}  // namespace

ScopedProxyEnvironment::ScopedProxyEnvironment() {
  for (const char* name : kProxyVariables) {
    const char* value = std::getenv(name);
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    unsetenv(name);
  }
}

ScopedProxyEnvironment::~ScopedProxyEnvironment() {
  for (const auto& [name, value] : saved_) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

void ScopedProxyEnvironment::Set(const char* name, const std::string& value) {
  setenv(name, value.c_str(), 1);
}

}  // namespace zendra::testing
