#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/http_request.h"
#include "platform/types.h"

namespace zendra {

// How a fetch ended, finer than SendFailure, for callers that say more than the catalogue.
enum class FetchEnd : std::int32_t {
  Answered,          // the final answer came whole
  NameUnknown,       // the site's name could not be resolved
  ProxyNameUnknown,  // the proxy's name could not be resolved
  NoConnection,      // refused or unreachable
  ConnectTimedOut,   // no connection within the connect time-out
  Tls,               // the TLS handshake or the certificate check failed
  Stalled,           // nothing moved for a phase's time-out (FetchAnswer::awaitedAnswer says which)
  TimedOut,          // the whole request's bound ran out
  SchemeRedirect,    // a redirect to a scheme not allowed
  TooManyRedirects,
  ProxyRefused,       // the proxy refused the way to the site, or wants credentials
  ProxyChoiceFailed,  // the proxy for an address could not be chosen: nothing was sent
  Refused,            // the caller's head or body sink ended the transfer
  Cancelled,          // the thread's requests were cancelled, or `stop` said so
  Broken,             // the connection broke off, or another failure
};

// The final answer's status and header lines (without the status line), as a sink sees them.
struct FetchHead {
  std::int32_t status = 0;
  std::vector<std::string> headerLines;
};

// One HTTP request as the program makes it: redirects followed one by one, with the proxy
// chosen again for each address they lead to; a kept connection the site closed or spoke on
// never carries a request, and a request that may have reached the site is never sent again.
struct FetchRequest {
  Text method = "GET";
  Text url;
  // "Name: value" lines, sent in this order; Proxy-Authorization goes to the proxy only.
  std::vector<Text> headers;
  Bytes body;
  bool followRedirects = true;
  // A redirect may not change the scheme (http to https or back).
  bool keepScheme = false;
  bool verifyPeer = true;
  bool verifyHost = true;
  Text namedProxy;  // the caller's own proxy; empty: the environment's
  struct Credentials {
    Text user;
    Text password;
  };
  std::optional<Credentials> server;  // sent to the first address's host only
  std::optional<Credentials> proxy;   // for a named proxy
  std::chrono::milliseconds connectTimeout{60000};
  // Each bounds the time since the last byte moved in its direction.
  std::chrono::milliseconds sendTimeout{30000};
  std::chrono::milliseconds receiveTimeout{30000};
  // The whole request, redirects included; zero: bounded by its stalls only.
  std::chrono::milliseconds overallTimeout{0};
  std::size_t receiveBufferBytes = 0;  // 0: libcurl's own
  // Without a sink, the body is kept in the answer, up to 64 MiB. With one, `onHead` sees
  // the final answer's head once, before its first body byte (or at its end when it has
  // none), and `onBody` each piece of the body; either ends the transfer by returning
  // false (FetchEnd::Refused).
  std::function<bool(const FetchHead&)> onHead;
  std::function<bool(const char* data, std::size_t length)> onBody;
  // Asked at least every 50 ms while the transfer runs; true ends it (FetchEnd::Cancelled).
  std::function<bool()> stop;
};

struct FetchAnswer {
  FetchEnd end = FetchEnd::Broken;
  FetchHead head;                            // of the final answer, when it began
  Bytes body;                                // without a sink
  bool answerBegan = false;                  // a byte of the final answer came
  bool awaitedAnswer = false;                // Stalled: before the answer's first byte
  SendFailure failure = SendFailure::Other;  // None when answered
  std::int32_t proxyStatus = 0;  // the proxy's refusal: its CONNECT status or SOCKS5 reply
  std::string detail;            // the network library's own words, when it had any

  bool Answered() const noexcept { return end == FetchEnd::Answered; }
};

// Runs the request on the calling thread; a cancel of the thread's requests (TransferCancel)
// ends it at once. Never throws.
FetchAnswer Fetch(const FetchRequest& request) noexcept;

}  // namespace zendra
