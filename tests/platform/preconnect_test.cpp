#include "platform/http/preconnect.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/curl_http_request.h"
#include "platform/http/request_hooks.h"
#include "tests/support/test_server.h"

namespace zendra {
namespace {

using testing::Reply;
using testing::TestServer;

constexpr std::int32_t kIgnoreCertificateErrors = 13056;

bool Get(const std::string& url) {
  auto request = MakeCurlHttpRequest();
  return request->Open(Text("GET"), url, false) && request->Option(4, kIgnoreCertificateErrors) &&
         request->Send({}) && request->Status() == 200;
}

void WaitForConnections(const TestServer& server, int count) {
  while (server.ConnectionCount() < count) std::this_thread::yield();
}

// A loopback port with nobody listening on it.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// A loopback listener that never completes a connection: its accept queue is held full by one
// connection nobody accepts, so the system drops every later connection request and the
// client keeps waiting for an answer to it.
class SilentListener {
 public:
  SilentListener() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    // A backlog of 0 holds one connection; the listener turns readable once it is queued.
    filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    pollfd queued{listener_, POLLIN, 0};
    if (::poll(&queued, 1, -1) == 1) port_ = ntohs(address.sin_port);
  }
  ~SilentListener() {
    ::close(filler_);
    ::close(listener_);
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  int Port() const { return port_; }

 private:
  int listener_ = -1;
  int filler_ = -1;
  int port_ = 0;
};

TEST(Preconnect, TheFirstRequestTakesTheConnectionOpenedBeforeIt) {
  TestServer server;
  server.Answer("/", Reply{.body = "home"});
  server.Answer("/next", Reply{.body = "next"});
  const Preconnect preconnect(server.Url("/"));
  // The connection stands before any request is made, and nothing was asked on it yet.
  WaitForConnections(server, 1);
  EXPECT_TRUE(server.Requests().empty());

  EXPECT_TRUE(Get(server.Url("/")));
  EXPECT_TRUE(Get(server.Url("/next")));
  EXPECT_EQ(server.ConnectionCount(), 1);
  ASSERT_EQ(server.Requests().size(), 2u);
}

TEST(Preconnect, OtherAddressesConnectAsUsual) {
  TestServer site;
  TestServer other;
  other.Answer("/", Reply{.body = "other"});
  const Preconnect preconnect(site.Url("/"));
  WaitForConnections(site, 1);
  EXPECT_TRUE(Get(other.Url("/")));
  EXPECT_EQ(other.ConnectionCount(), 1);
}

TEST(Preconnect, AnUnreachableOrUnusableSiteCostsNothing) {
  const std::string nobody = "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
  const char* cases[] = {nobody.c_str(), "ftp://127.0.0.1/", "not a url", ""};
  for (const char* url : cases) {
    const Preconnect preconnect(url);
    EXPECT_FALSE(Get(url)) << url;
  }
}

TEST(Preconnect, GoingAwayDoesNotWaitForAConnectThatNeverEnds) {
  const SilentListener silent;
  ASSERT_NE(silent.Port(), 0);
  // A connect that hung would hold this test until the runner ends it.
  const Preconnect preconnect("https://127.0.0.1:" + std::to_string(silent.Port()) + "/");
}

TEST(RequestHooks, AStopEndsTheRunOfRequestsUntilTheHooksGo) {
  TestServer server;
  server.Answer("/", Reply{.body = "home"});
  int asked = 0;
  {
    const ScopedRequestHooks hooks({.stop = [&asked] { return ++asked >= 2; }});
    // Asked before the request and after it: the second answer stops what follows.
    EXPECT_TRUE(Get(server.Url("/")));
    EXPECT_FALSE(Get(server.Url("/")));
    EXPECT_EQ(asked, 2);
  }
  EXPECT_TRUE(Get(server.Url("/")));
  EXPECT_EQ(server.Requests().size(), 2u);
}

// The content types of the whole TLS records in what a client sent.
std::vector<int> RecordTypes(const std::string& stream) {
  std::vector<int> types;
  std::size_t at = 0;
  while (at + 5 <= stream.size()) {
    const std::size_t end = at + 5 +
                            (static_cast<unsigned char>(stream[at + 3]) << 8 |
                             static_cast<unsigned char>(stream[at + 4]));
    if (end > stream.size()) break;
    types.push_back(static_cast<unsigned char>(stream[at]));
    at = end;
  }
  return types;
}

TEST(RequestHooks, ANewConnectionsHandshakeIsWaitedOutInTheHooksToo) {
  constexpr int kHandshake = 0x16;
  constexpr int kApplicationData = 0x17;
  TestServer server;
  server.Answer("/", Reply{.body = "home"});
  std::vector<std::string> sentBeforeHook;
  const ScopedRequestHooks hooks({.meanwhile = [&] {
    // The client waits in this hook, so what it sent before is all there is to arrive: the
    // first time a whole greeting, then a request. A bound only ends a failing wait.
    const bool first = sentBeforeHook.empty();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string stream;
    for (;;) {
      const auto streams = server.ClientStreams();
      stream = streams.empty() ? std::string() : streams.front();
      const auto types = RecordTypes(stream);
      const bool arrived =
          first ? !types.empty()
                : std::find(types.begin(), types.end(), kApplicationData) != types.end();
      if (arrived || std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sentBeforeHook.push_back(stream);
  }});
  ASSERT_TRUE(Get(server.Url("/")));
  // First while the client's greeting waits for the site's: nothing else had gone out.
  ASSERT_FALSE(sentBeforeHook.empty());
  EXPECT_EQ(RecordTypes(sentBeforeHook.front()), std::vector<int>{kHandshake});
  // Then as before, while the request waits for its answer.
  ASSERT_GE(sentBeforeHook.size(), 2u);
  const auto types = RecordTypes(sentBeforeHook[1]);
  EXPECT_NE(std::find(types.begin(), types.end(), kApplicationData), types.end());
}

}  // namespace
}  // namespace zendra
