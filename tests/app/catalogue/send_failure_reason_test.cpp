/*
 * Checks the reason text that SendFailureReason gives for each kind of send failure: None gives
 * the empty string, a proxy authentication failure shows its status only when the status is
 * non-zero, and a refused tunnel shows the status it was given.
 */
#include "app/catalogue/send_failure_reason.h"

#include <gtest/gtest.h>

namespace zendra {
namespace {

TEST(SendFailureReason, NamesTheSiteOrTheProxy) {
  const struct {
    SendFailure failure;
    std::int32_t proxyStatus;
    std::string reason;
  } cases[] = {
      {SendFailure::None, 0, ""},
      {SendFailure::Unreachable, 0, "site unreachable"},
      {SendFailure::Tls, 0, "TLS failure"},
      {SendFailure::TooManyRedirects, 0, "too many redirects"},
      {SendFailure::Other, 0, "no answer from the site"},
      {SendFailure::ProxyUnreachable, 0, "proxy unreachable"},
      {SendFailure::ProxyAuthentication, 407, "proxy authentication required (407)"},
      // A SOCKS proxy's refusal of the credentials has no HTTP status.
      {SendFailure::ProxyAuthentication, 0, "proxy authentication required"},
      {SendFailure::ProxyRefused, 403, "proxy refused the tunnel (status 403)"},
      {SendFailure::ProxyRefused, 5, "proxy refused the tunnel (status 5)"},
  };
  // The expected reason is streamed with each check, so a failure names its case.
  for (const auto& c : cases)
    EXPECT_EQ(SendFailureReason(c.failure, c.proxyStatus), c.reason) << c.reason;
}

}  // namespace
}  // namespace zendra
