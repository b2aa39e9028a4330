#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zendra::testing {

// A proxy on loopback for tests, speaking HTTP (CONNECT, with Basic authentication when
// asked) or SOCKS5 (without authentication). Every destination, name or address, is
// reached at 127.0.0.1 on the port asked for, so a test can give its site a name that no
// resolver knows: a client that looked the name up itself could not reach the site.
// It logs each destination as the client named it ("host:port").
class TestProxy {
 public:
  enum class Kind { Http, Socks5 };

  struct Options {
    Kind kind = Kind::Http;
    // When set, a CONNECT must carry "Proxy-Authorization: Basic " + this.
    std::string basicCredentials;
    // When set, every CONNECT is answered with this status (a SOCKS request with this
    // reply code) and the connection closed.
    int refuseWith = 0;
  };

  explicit TestProxy(Options options);
  ~TestProxy();
  TestProxy(const TestProxy&) = delete;
  TestProxy& operator=(const TestProxy&) = delete;

  bool IsListening() const noexcept { return listener_ >= 0; }
  int Port() const noexcept { return port_; }
  // "http://127.0.0.1:PORT" or "socks5h://127.0.0.1:PORT" and the like.
  std::string Url(const std::string& scheme) const;

  // The destinations asked for, in order ("zendra-site.test:443", "127.0.0.1:443").
  std::vector<std::string> Destinations() const;
  int ConnectionCount() const;
  // Blocks until at least `count` connections were accepted; false after `bound`, which
  // only a failing test reaches.
  bool WaitForConnections(int count, std::chrono::seconds bound = std::chrono::seconds(20)) const;

 private:
  void AcceptLoop();
  void Serve(int client);
  bool ServeHttp(int client);
  bool ServeSocks(int client);
  void Log(const std::string& destination);

  Options options_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> destinations_;
  std::vector<int> sockets_;
  int connections_ = 0;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

// Clears the proxy variables (https_proxy, all_proxy, no_proxy and the like) for a test or
// one case of it, and puts them back afterwards.
class ScopedProxyEnvironment {
 public:
  ScopedProxyEnvironment();
  ~ScopedProxyEnvironment();
  ScopedProxyEnvironment(const ScopedProxyEnvironment&) = delete;
  ScopedProxyEnvironment& operator=(const ScopedProxyEnvironment&) = delete;

  static void Set(const char* name, const std::string& value);

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace zendra::testing
