// The window behind a proxy: the catalogue through an HTTP proxy with credentials and
// through SOCKS5 proxies, the proxy's failures named in the empty list's grey line, and
// the catalogue on loopback reached directly whatever proxy the desktop names.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTreeWidget>
#include <string>

#include "app/catalogue/catalogue_browser.h"
#include "app/program_main.h"
#include "app/ui/main_window.h"
#include "platform/http/http_testing.h"
#include "site/sample_site.h"
#include "tests/app/window_start.h"
#include "tests/support/test_proxy.h"

namespace zendra {
namespace {

using testing::ScopedProxyEnvironment;
using testing::TestProxy;

class ProxyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(site_.Start()); }

  // The site by a name only the proxy can reach (it takes every name for loopback).
  std::string NamedUrl() const {
    return "https://zendra-site.test:" + std::to_string(site_.Port()) + "/";
  }

  ScopedProxyEnvironment environment_;
  site::SampleSite site_;
};

TEST_F(ProxyWindowTest, TheCatalogueComesThroughEveryKindOfProxy) {
  const std::string nameAndPort = "zendra-site.test:" + std::to_string(site_.Port());
  const struct {
    const char* what;
    TestProxy::Options options;
    std::string scheme;
    std::string credentials;
    std::string destination;  // as the proxy was asked for it
  } cases[] = {
      {"HTTP with credentials", {.basicCredentials = "ann:secret"}, "http", "ann:secret@",
       nameAndPort},
      {"SOCKS5, name looked up by the proxy", {.kind = TestProxy::Kind::Socks5}, "socks5h", "",
       nameAndPort},
      {"SOCKS5, name looked up here", {.kind = TestProxy::Kind::Socks5}, "socks5", "",
       "127.0.0.1:" + std::to_string(site_.Port())},
  };
  const ScopedHostAddresses resolver({nameAndPort + ":127.0.0.1"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestProxy proxy(c.options);
    const ScopedProxyEnvironment scope;
    ScopedProxyEnvironment::Set("all_proxy", c.scheme + "://" + c.credentials + "127.0.0.1:" +
                                                 std::to_string(proxy.Port()));
    const StartResult start = StartAgainst(NamedUrl());
    EXPECT_GT(start.categories, 0);
    EXPECT_GT(start.rows, 0);
    EXPECT_EQ(start.note, "");
    ASSERT_FALSE(proxy.Destinations().empty());
    for (const std::string& destination : proxy.Destinations())
      EXPECT_EQ(destination, c.destination);
  }
}

TEST_F(ProxyWindowTest, TheProxysFailureIsNamedInTheGreyLine) {
  std::string down;  // where a proxy listened a moment ago
  {
    const TestProxy gone({});
    down = gone.Url("http");
  }
  const struct {
    TestProxy::Options options;
    std::string scheme;  // empty: the proxy is down
    std::string reason;
  } cases[] = {
      {{.basicCredentials = "ann:secret"}, "http", "proxy authentication required (407)"},
      {{.refuseWith = 403}, "http", "proxy refused the tunnel (status 403)"},
      {{.kind = TestProxy::Kind::Socks5, .refuseWith = 2}, "socks5h",
       "proxy refused the tunnel (status 2)"},
      {{}, "", "proxy unreachable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const TestProxy proxy(c.options);
    ScopedProxyEnvironment::Set("https_proxy", c.scheme.empty() ? down : proxy.Url(c.scheme));
    const StartResult start = StartAgainst(NamedUrl());
    EXPECT_EQ(start.note, "No catalogue: " + c.reason + " (" + NamedUrl() + ")");
    EXPECT_EQ(start.errorText, "zendra: no catalogue from " + NamedUrl() + ": " + c.reason + "\n");
    EXPECT_EQ(start.categories, 0);
  }
}

// As the installed program does when it serves its own catalogue on loopback: a proxy
// elsewhere could not reach it (here: one that refuses every tunnel).
TEST_F(ProxyWindowTest, TheCatalogueOnLoopbackIsReachedDirectly) {
  TestProxy proxy({.refuseWith = 503});
  ScopedProxyEnvironment::Set("https_proxy", proxy.Url("http"));
  ScopedProxyEnvironment::Set("no_proxy", "localhost");
  const StartResult start = StartAgainst(site_.BaseUrl());
  EXPECT_GT(start.rows, 0);
  EXPECT_EQ(start.note, "");
  EXPECT_EQ(proxy.ConnectionCount(), 0);
}

}  // namespace
}  // namespace zendra
