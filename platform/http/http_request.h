#pragma once

#include <cstdint>

#include "platform/automation/component_factory.h"
#include "platform/automation/object_ref.h"
#include "platform/types.h"

namespace zendra {

// Values the members take, named once for the component and its callers.
inline constexpr std::int32_t kProxySettingNamed = 2;     // SetProxy: a named proxy server
inline constexpr std::int32_t kCredentialsForServer = 0;  // SetCredentials targets
inline constexpr std::int32_t kCredentialsForProxy = 1;
inline constexpr std::int32_t kOptionSslErrorIgnoreFlags = 4;  // Option indexes
inline constexpr std::int32_t kOptionEnableRedirects = 6;

// Why the last Send brought no answer.
enum class SendFailure : std::int32_t {
  None,         // an answer came, or nothing was sent
  Unreachable,  // no connection to the site: name unknown, refused, timed out
  Tls,          // connected, but the TLS handshake or the certificate check failed
  TooManyRedirects,
  Other,
  // A proxy stood between: the failure was the proxy's, not the site's.
  ProxyUnreachable,     // no connection to the proxy, or no answer from it
  ProxyAuthentication,  // the proxy wants (other) credentials: 407, or SOCKS's refusal
  ProxyRefused,         // the proxy would not open the way to the site (ProxyStatus says how)
};

// The HTTP request component. Every member reports failure as the empty value of its
// result kind (false, empty bytes, empty text, 0) and never throws.
class HttpRequest : public AutomationObject {
 public:
  // Prepares a request; must come before any header is set. Only synchronous requests exist.
  virtual bool Open(const Text& method, const Text& url, bool async) noexcept = 0;
  // Milliseconds for each phase: name resolution, connection, sending, receiving.
  virtual bool SetTimeouts(std::int32_t resolveMs, std::int32_t connectMs, std::int32_t sendMs,
                           std::int32_t receiveMs) noexcept = 0;
  // Setting 2 names a proxy server ("host" or "host:port").
  virtual bool SetProxy(std::int32_t setting, const Text& server) noexcept = 0;
  // Target 0: credentials for the server; 1: for the proxy.
  virtual bool SetCredentials(const Text& user, const Text& password,
                              std::int32_t target) noexcept = 0;
  // Option 6 = 0 returns redirects instead of following them; option 4 = 13056 accepts
  // certificates from unknown authorities, for other names, wrong usage or out of date.
  virtual bool Option(std::int32_t index, std::int32_t value) noexcept = 0;
  virtual bool SetRequestHeader(const Text& name, const Text& value) noexcept = 0;
  // The body's bytes (a text's through BytesOf); none sends no body.
  virtual bool Send(ByteSpan body) noexcept = 0;
  virtual Bytes ResponseBody() noexcept = 0;
  // The final response's header lines joined by CR LF, without the status line.
  virtual Text GetAllResponseHeaders() noexcept = 0;
  virtual std::int32_t Status() noexcept = 0;
  // Not a member the catalogue calls; start-up reads it to say why it found nothing.
  virtual SendFailure LastSendFailure() noexcept { return SendFailure::None; }
  // The proxy's answer to the last Send's tunnel when it refused or wanted credentials:
  // the HTTP status of its CONNECT answer, or the SOCKS5 reply code; 0 otherwise.
  virtual std::int32_t LastProxyStatus() noexcept { return 0; }
};

template <>
HttpRequest& NullObject<HttpRequest>() noexcept;

// A new HttpRequest; an empty reference when creation fails.
ObjectRef<HttpRequest> CreateHttpRequest() noexcept;

}  // namespace zendra
