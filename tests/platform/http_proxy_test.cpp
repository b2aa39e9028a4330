// Requests through a proxy on loopback: the desktop's proxy from the environment as libcurl
// reads it when the caller names none, the caller's own when it does, no_proxy's
// exceptions, loopback always direct, a redirect's address chosen for again, the proxy's
// failures named as the proxy's, SOCKS5 with and without the lookup left to the proxy.
// The site is called by a name no resolver knows: the proxy reaches it, the client cannot
// (unless a test gives it the address), so a request that went around the proxy fails.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/curl_http_request.h"
#include "platform/http/http_testing.h"
#include "platform/http/proxy_choice.h"
#include "tests/support/test_proxy.h"
#include "tests/support/test_server.h"

namespace zendra {
namespace {

using testing::Reply;
using testing::ScopedProxyEnvironment;
using testing::TestProxy;
using testing::TestServer;

constexpr std::int32_t kIgnoreCertificateErrors = 13056;
const std::string kSiteName = "zendra-site.test";

// A loopback port with nobody listening on it.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

struct Outcome {
  std::string body;
  SendFailure failure = SendFailure::None;
  std::int32_t proxyStatus = 0;
};

struct NamedProxy {
  std::string server;
  std::string user;
  std::string password;
};

class HttpProxyTest : public ::testing::Test {
 protected:
  void SetUp() override { server_.Answer("/a", Reply{.body = "hello"}); }

  std::string SiteUrl(const std::string& host = kSiteName) const {
    return "https://" + host + ":" + std::to_string(server_.Port()) + "/a";
  }
  // The name as a resolver of the client's would give it, for requests that go direct.
  std::string SiteAddress() const {
    return kSiteName + ":" + std::to_string(server_.Port()) + ":127.0.0.1";
  }

  static Outcome Get(const std::string& url, const std::optional<NamedProxy>& named = {}) {
    auto request = MakeCurlHttpRequest();
    if (named) request->SetProxy(kProxySettingNamed, named->server);
    request->Open(Text("GET"), url, false);
    request->Option(kOptionSslErrorIgnoreFlags, kIgnoreCertificateErrors);
    if (named && !named->user.empty())
      request->SetCredentials(named->user, named->password, kCredentialsForProxy);
    request->Send({});
    const Bytes body = request->ResponseBody();
    return {std::string(body.begin(), body.end()), request->LastSendFailure(),
            request->LastProxyStatus()};
  }

  ScopedProxyEnvironment environment_;
  TestServer server_;
};

TEST_F(HttpProxyTest, TheEnvironmentsProxyAsLibcurlReadsIt) {
  TestProxy proxy({});
  ASSERT_TRUE(proxy.IsListening());
  const std::string p = proxy.Url("http");
  const ScopedHostAddresses direct({SiteAddress()});
  // A tunnel kept from the case before would carry the request without a new CONNECT.
  const ScopedConnectionSharing ownConnections(false);
  const struct {
    std::vector<std::pair<const char*, std::string>> variables;
    bool throughProxy;
  } cases[] = {
      {{{"https_proxy", p}}, true},
      {{{"HTTPS_PROXY", p}}, true},
      {{{"all_proxy", p}}, true},
      {{{"ALL_PROXY", p}}, true},
      // The scheme's own variable wins, even set empty.
      {{{"https_proxy", ""}, {"all_proxy", p}}, false},
      {{{"http_proxy", p}}, false},
      {{}, false},
      {{{"https_proxy", p}, {"no_proxy", kSiteName}}, false},
      {{{"https_proxy", p}, {"no_proxy", ".test"}}, false},
      {{{"https_proxy", p}, {"no_proxy", "other.example, zendra-site.test."}}, false},
      {{{"https_proxy", p}, {"NO_PROXY", "*"}}, false},
      // Only whole name parts match.
      {{{"https_proxy", p}, {"no_proxy", "site.test"}}, true},
      {{{"https_proxy", p}, {"no_proxy", "10.0.0.0/8"}}, true},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& [name, value] : c.variables) trace += std::string(name) + "=" + value + " ";
    SCOPED_TRACE(trace);
    const ScopedProxyEnvironment scope;
    for (const auto& [name, value] : c.variables) ScopedProxyEnvironment::Set(name, value);
    const std::size_t before = proxy.Destinations().size();
    EXPECT_EQ(Get(SiteUrl()).body, "hello");
    EXPECT_EQ(proxy.Destinations().size() - before, c.throughProxy ? 1u : 0u);
  }
  for (const std::string& destination : proxy.Destinations())
    EXPECT_EQ(destination, kSiteName + ":" + std::to_string(server_.Port()));
}

// Each address a redirect leads to gets its own choice: from a loopback (or exempted)
// address, the site's name is reached through the proxy, never around it.
TEST_F(HttpProxyTest, ARedirectFromADirectAddressGoesThroughTheProxy) {
  TestProxy proxy({});
  ASSERT_TRUE(proxy.IsListening());
  ScopedProxyEnvironment::Set("https_proxy", proxy.Url("http"));
  server_.Answer("/hop", Reply{.status = 302, .headers = {{"Location", SiteUrl()}}});
  for (const std::string& first : {SiteUrl("127.0.0.1"), SiteUrl("localhost")}) {
    SCOPED_TRACE(first);
    const std::size_t before = proxy.Destinations().size();
    EXPECT_EQ(Get(first.substr(0, first.size() - 2) + "/hop").body, "hello");
    EXPECT_EQ(proxy.Destinations().size() - before, 1u);
  }
}

TEST_F(HttpProxyTest, NamedProxyWinsOverTheEnvironment) {
  TestProxy proxy({});
  // The environment names a proxy that is not there: only the named one can carry it.
  ScopedProxyEnvironment::Set("https_proxy", "http://127.0.0.1:" + std::to_string(ClosedPort()));
  EXPECT_EQ(Get(SiteUrl()).body, "");
  EXPECT_EQ(Get(SiteUrl(), NamedProxy{"127.0.0.1:" + std::to_string(proxy.Port())}).body,
            "hello");
  EXPECT_EQ(proxy.Destinations().size(), 1u);
}

TEST_F(HttpProxyTest, LoopbackNeverGoesThroughAProxy) {
  TestProxy proxy({});
  ScopedProxyEnvironment::Set("https_proxy", proxy.Url("http"));
  ScopedProxyEnvironment::Set("all_proxy", proxy.Url("socks5h"));
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    EXPECT_EQ(Get(SiteUrl(host)).body, "hello");
    EXPECT_EQ(Get(SiteUrl(host), NamedProxy{"127.0.0.1:" + std::to_string(proxy.Port())}).body,
              "hello");
  }
  EXPECT_EQ(proxy.ConnectionCount(), 0);
}

TEST(ProxyChoice, LoopbackHosts) {
  const std::pair<const char*, bool> cases[] = {
      {"127.0.0.1", true},  {"127.255.1.2", true},     {"localhost", true},
      {"LocalHost.", true}, {"[::1]", true},           {"::1", true},
      {"[::ffff:127.0.0.1]", true},                    {"128.0.0.1", false},
      {"10.0.0.1", false},  {"localhost.example", false}, {"[::2]", false},
      {"zendra-site.test", false},
  };
  for (const auto& [host, loopback] : cases) EXPECT_EQ(IsLoopbackHost(host), loopback) << host;
}

TEST_F(HttpProxyTest, TheProxysFailuresAreNamedAsTheProxys) {
  const struct {
    const char* what;
    TestProxy::Options options;
    std::string scheme;
    std::string credentials;  // in the proxy's address, as the environment carries them
    SendFailure failure;
    std::int32_t proxyStatus;
  } cases[] = {
      {"no credentials", {.basicCredentials = "ann:secret"}, "http", "", SendFailure::ProxyAuthentication, 407},
      {"wrong credentials", {.basicCredentials = "ann:secret"}, "http", "ann:wrong@", SendFailure::ProxyAuthentication, 407},
      {"right credentials", {.basicCredentials = "ann:secret"}, "http", "ann:secret@", SendFailure::None, 0},
      {"tunnel refused", {.refuseWith = 403}, "http", "", SendFailure::ProxyRefused, 403},
      {"SOCKS connection refused", {.kind = TestProxy::Kind::Socks5, .refuseWith = 5}, "socks5h", "", SendFailure::ProxyRefused, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestProxy proxy(c.options);
    const ScopedProxyEnvironment scope;
    ScopedProxyEnvironment::Set("https_proxy", c.scheme + "://" + c.credentials + "127.0.0.1:" +
                                              std::to_string(proxy.Port()));
    const Outcome outcome = Get(SiteUrl());
    EXPECT_EQ(outcome.body, c.failure == SendFailure::None ? "hello" : "");
    EXPECT_EQ(outcome.failure, c.failure);
    EXPECT_EQ(outcome.proxyStatus, c.proxyStatus);
  }

  const int closed = ClosedPort();
  for (const std::string scheme : {"http", "socks5h"}) {
    SCOPED_TRACE(scheme);
    ScopedProxyEnvironment::Set("https_proxy", scheme + "://127.0.0.1:" + std::to_string(closed));
    EXPECT_EQ(Get(SiteUrl()).failure, SendFailure::ProxyUnreachable);
  }
}

TEST_F(HttpProxyTest, NamedProxyTakesTheCallersCredentials) {
  TestProxy proxy({.basicCredentials = "ann:secret"});
  const std::string server = "127.0.0.1:" + std::to_string(proxy.Port());
  EXPECT_EQ(Get(SiteUrl(), NamedProxy{server}).failure, SendFailure::ProxyAuthentication);
  EXPECT_EQ(Get(SiteUrl(), NamedProxy{server, "ann", "secret"}).body, "hello");
}

TEST_F(HttpProxyTest, SocksLooksTheNameUpWhereItsSchemeSays) {
  TestProxy proxy({.kind = TestProxy::Kind::Socks5});
  const std::string port = std::to_string(server_.Port());
  // socks5h leaves the name to the proxy; socks5 looks it up here and sends the address.
  ScopedProxyEnvironment::Set("all_proxy", proxy.Url("socks5h"));
  EXPECT_EQ(Get(SiteUrl()).body, "hello");
  {
    const ScopedHostAddresses resolver({SiteAddress()});
    ScopedProxyEnvironment::Set("all_proxy", proxy.Url("socks5"));
    EXPECT_EQ(Get(SiteUrl()).body, "hello");
  }
  EXPECT_EQ(proxy.Destinations(),
            (std::vector<std::string>{kSiteName + ":" + port, "127.0.0.1:" + port}));
}

}  // namespace
}  // namespace zendra
