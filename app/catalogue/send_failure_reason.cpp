/*
 * Turns a SendFailure into a short reason for the user, adding the proxy's status where one was
 * given and the failure comes from the proxy.
 */
#include "app/catalogue/send_failure_reason.h"

namespace zendra {

std::string SendFailureReason(SendFailure failure, std::int32_t proxyStatus) {
  // The suffix " (N)" is built only for a non-zero status, and only the authentication case
  // appends it.
  const std::string status = proxyStatus != 0 ? " (" + std::to_string(proxyStatus) + ")" : "";
  switch (failure) {
    case SendFailure::None:
      return "";
    case SendFailure::Unreachable:
      return "site unreachable";
    case SendFailure::Tls:
      return "TLS failure";
    case SendFailure::TooManyRedirects:
      return "too many redirects";
    case SendFailure::Other:
      return "no answer from the site";
    case SendFailure::ProxyUnreachable:
      return "proxy unreachable";
    case SendFailure::ProxyAuthentication:
      return "proxy authentication required" + status;
    case SendFailure::ProxyRefused:
      return proxyStatus != 0
                 ? "proxy refused the tunnel (status " + std::to_string(proxyStatus) + ")"
                 : "proxy refused the tunnel";
  }
  // Reached only for a value outside the listed enumerators, which then reads as the generic
  // no-answer reason.
  return "no answer from the site";
}

}  // namespace zendra
