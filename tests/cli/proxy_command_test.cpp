// The command line behind a proxy: the catalogue through SOCKS5 with the name left to the
// proxy, and the proxy's failures named in the message and the exit status.
#include <string>

#include "tests/cli/cli_fixture.h"
#include "tests/support/test_proxy.h"

namespace zendra::cli {
namespace {

using testing::ScopedProxyEnvironment;
using testing::TestProxy;

class ProxyCommandTest : public CommandLineTest {
 protected:
  // The site by a name only the proxy can reach.
  std::string NamedUrl() const {
    return "https://zendra-site.test:" + std::to_string(site_.Port()) + "/";
  }

  ScopedProxyEnvironment environment_;
};

TEST_F(ProxyCommandTest, FilesComeThroughSocksWithTheNameLeftToTheProxy) {
  const CommandResult direct = Run({"files", "--format", "tsv"});
  ASSERT_EQ(direct.status, 0);
  TestProxy proxy({.kind = TestProxy::Kind::Socks5});
  ScopedProxyEnvironment::Set("all_proxy", proxy.Url("socks5h"));
  const CommandResult proxied = RunAgainst({"files", "--format", "tsv", "--base-url", NamedUrl()});
  EXPECT_EQ(proxied.status, 0);
  EXPECT_EQ(proxied.out, direct.out);
  EXPECT_EQ(proxied.err, "");
  ASSERT_FALSE(proxy.Destinations().empty());
  for (const std::string& destination : proxy.Destinations())
    EXPECT_EQ(destination, "zendra-site.test:" + std::to_string(site_.Port()));
}

TEST_F(ProxyCommandTest, TheProxysFailureIsTheMessage) {
  const struct {
    TestProxy::Options options;
    std::string reason;
  } cases[] = {
      {{.basicCredentials = "ann:secret"}, "proxy authentication required (407)"},
      {{.refuseWith = 502}, "proxy refused the tunnel (status 502)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const TestProxy proxy(c.options);
    ScopedProxyEnvironment::Set("https_proxy", proxy.Url("http"));
    const CommandResult result = RunAgainst({"categories", "--base-url", NamedUrl()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "zendra: no catalogue from " + NamedUrl() + ": " + c.reason + "\n");
  }
  EXPECT_TRUE(site_.Log().empty());
}

}  // namespace
}  // namespace zendra::cli
