/*
 * Implements the HttpRequest component on top of Fetch. Open checks the method and URL and clears
 * the previous headers, credentials and answer. The setters record proxy, credentials, options,
 * headers and time-outs, and Send turns them into one FetchRequest and keeps the answer for the
 * getters. SetCredentials, SetRequestHeader and Send refuse until an Open succeeds, while proxy,
 * options and time-outs survive Open. Each method that could throw catches every exception and
 * returns false or an empty value instead.
 */
#include "platform/http/curl_http_request.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/http/http_fetch.h"
#include "platform/http/http_testing.h"

namespace zendra {
namespace {

using std::chrono::milliseconds;

// Bits of the value set through kOptionSslErrorIgnoreFlags; Send turns them into verifyPeer and
// verifyHost.
constexpr std::int32_t kIgnoreUnknownAuthority = 0x0100;
constexpr std::int32_t kIgnoreWrongUsage = 0x0200;
constexpr std::int32_t kIgnoreNameMismatch = 0x1000;
constexpr std::int32_t kIgnoreDates = 0x2000;

constexpr milliseconds kDefaultConnectTimeout{60000};
constexpr milliseconds kDefaultSendTimeout{30000};
constexpr milliseconds kDefaultReceiveTimeout{30000};

// Header injection guard: a line break or NUL would let a value start a new header.
bool HasLineBreak(std::string_view text) noexcept {
  // The view is built with length 3 so that the NUL is part of the search set; a plain literal
  // would end at it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Printable ASCII without space or separators, never empty: "GET" passes, "GET /" does not.
bool IsToken(std::string_view text) noexcept {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 32 && byte < 127 && c != ':' && c != '(' && c != ')' && c != ',' && c != ';' &&
           c != '"' && c != '/' && c != '<' && c != '>' && c != '@' && c != '[' && c != ']' &&
           c != '?' && c != '=' && c != '{' && c != '}' && c != '\\';
  });
}

milliseconds TimeoutOrDefault(std::int32_t ms, milliseconds fallback) noexcept {
  const milliseconds timeout = ms > 0 ? milliseconds(ms) : fallback;
  // A cap of zero means no cap. For example, ms 0 with fallback 30000 and cap 10000 gives 10000.
  const milliseconds cap = TimeoutCap();
  return cap.count() > 0 ? std::min(timeout, cap) : timeout;
}

class CurlHttpRequest final : public HttpRequest {
 public:
  bool Open(const Text& method, const Text& url, bool async) noexcept override try {
    opened_ = false;
    ClearResponse();
    headers_.clear();
    serverCredentials_.reset();
    proxyCredentials_.reset();
    // opened_ is already false here, so a refused Open also blocks SetCredentials,
    // SetRequestHeader and Send until the next good one.
    if (async || !IsToken(method) || HasLineBreak(url) || url.find(' ') != Text::npos) return false;
    if (!StartsWithIgnoringAsciiCase(url, "http://") && !StartsWithIgnoringAsciiCase(url, "https://"))
      return false;
    method_ = method;
    url_ = url;
    opened_ = true;
    return true;
  } catch (...) {
    return {};
  }

  // Always succeeds. For example, resolve 5000 and connect 0 give a 5000 ms connect phase, while
  // both at zero or below give the 60 s default.
  bool SetTimeouts(std::int32_t resolveMs, std::int32_t connectMs, std::int32_t sendMs,
                   std::int32_t receiveMs) noexcept override {
    // libcurl resolves inside its connect phase: the longer of the two bounds both.
    connectTimeout_ = TimeoutOrDefault(std::max(resolveMs, connectMs), kDefaultConnectTimeout);
    sendTimeout_ = TimeoutOrDefault(sendMs, kDefaultSendTimeout);
    receiveTimeout_ = TimeoutOrDefault(receiveMs, kDefaultReceiveTimeout);
    return true;
  }

  bool SetProxy(std::int32_t setting, const Text& server) noexcept override try {
    // Any other setting clears the stored server, but only 0 and 1 report success.
    if (setting != kProxySettingNamed) {
      proxy_.clear();
      return setting == 0 || setting == 1;
    }
    if (server.empty() || HasLineBreak(server)) return false;
    proxy_ = server;
    return true;
  } catch (...) {
    return {};
  }

  bool SetCredentials(const Text& user, const Text& password, std::int32_t target) noexcept override
      try {
    // Credentials need an open request because Open drops them.
    if (!opened_ || HasLineBreak(user) || HasLineBreak(password)) return false;
    if (target == kCredentialsForServer) {
      serverCredentials_ = Credentials{user, password};
    } else if (target == kCredentialsForProxy) {
      proxyCredentials_ = Credentials{user, password};
    } else {
      return false;
    }
    return true;
  } catch (...) {
    return {};
  }

  bool Option(std::int32_t index, std::int32_t value) noexcept override {
    if (index == kOptionEnableRedirects) {
      followRedirects_ = value != 0;
      return true;
    }
    if (index == kOptionSslErrorIgnoreFlags) {
      sslIgnoreFlags_ = value;
      return true;
    }
    return false;
  }

  bool SetRequestHeader(const Text& name, const Text& value) noexcept override try {
    if (!opened_ || !IsToken(name) || HasLineBreak(value)) return false;
    // The transport alone frames the body; a caller's length could desynchronise it.
    if (EqualsIgnoringAsciiCase(name, "Content-Length") ||
        EqualsIgnoringAsciiCase(name, "Transfer-Encoding"))
      return false;
    // Names match ignoring ASCII case, so "accept" after "Accept" replaces the value and keeps the
    // first spelling and position.
    const auto same = std::find_if(headers_.begin(), headers_.end(), [&](const Header& h) {
      return EqualsIgnoringAsciiCase(h.name, name);
    });
    if (value.empty()) {
      if (same != headers_.end()) headers_.erase(same);
    } else if (same != headers_.end()) {
      same->value = value;
    } else {
      headers_.push_back(Header{name, value});
    }
    return true;
  } catch (...) {
    return {};
  }

  bool Send(ByteSpan body) noexcept override try {
    // Clearing first means a failed Send leaves no earlier answer behind.
    ClearResponse();
    if (!opened_) return false;
    FetchRequest request;
    request.method = method_;
    request.url = url_;
    for (const Header& header : headers_)
      request.headers.push_back(header.name + ": " + header.value);
    request.body.assign(body.begin(), body.end());
    request.followRedirects = followRedirects_;
    // Peer checking is off only when all three bits are set: 0x2300 gives verifyPeer false and
    // verifyHost true, while 0x0100 alone keeps both on.
    request.verifyPeer =
        !((sslIgnoreFlags_ & kIgnoreUnknownAuthority) && (sslIgnoreFlags_ & kIgnoreWrongUsage) &&
          (sslIgnoreFlags_ & kIgnoreDates));
    request.verifyHost = (sslIgnoreFlags_ & kIgnoreNameMismatch) == 0;
    // Without a named proxy the desktop's from the environment, as the platform's request
    // object takes the system's.
    request.namedProxy = proxy_;
    if (serverCredentials_)
      request.server = {serverCredentials_->user, serverCredentials_->password};
    if (proxyCredentials_) request.proxy = {proxyCredentials_->user, proxyCredentials_->password};
    // With the default phases the overall bound set below is 60000 + 30000 + 30000 = 120000 ms.
    request.connectTimeout = connectTimeout_;
    request.sendTimeout = sendTimeout_;
    request.receiveTimeout = receiveTimeout_;
    // The phase time-outs count idle time only, so a site sending a byte now and then could
    // hold the catalogue for ever: the whole request gets the sum of its phases at most.
    request.overallTimeout = connectTimeout_ + sendTimeout_ + receiveTimeout_;

    FetchAnswer answer = Fetch(request);
    // These are taken before the answer check so that a request without an answer still reports
    // them; once answered, the failure goes back to None.
    failure_ = answer.failure;
    proxyStatus_ = answer.proxyStatus;
    if (!answer.Answered()) return false;
    failure_ = SendFailure::None;
    Text block;
    // Lines are joined with CRLF and no trailing break: "A: 1" and "B: 2" give "A: 1\r\nB: 2".
    for (const std::string& line : answer.head.headerLines) {
      if (!block.empty()) block += "\r\n";
      block += line;
    }
    headerBlock_ = std::move(block);
    body_ = std::move(answer.body);
    status_ = answer.head.status;
    return true;
  } catch (...) {
    return {};
  }

  Bytes ResponseBody() noexcept override try { return body_; } catch (...) {
    return {};
  }
  Text GetAllResponseHeaders() noexcept override try { return headerBlock_; } catch (...) {
    return {};
  }
  std::int32_t Status() noexcept override { return status_; }
  SendFailure LastSendFailure() noexcept override { return failure_; }
  std::int32_t LastProxyStatus() noexcept override { return proxyStatus_; }

 private:
  struct Header {
    Text name;
    Text value;
  };
  struct Credentials {
    Text user;
    Text password;
  };

  void ClearResponse() noexcept {
    body_.clear();
    headerBlock_.clear();
    status_ = 0;
    failure_ = SendFailure::None;
    proxyStatus_ = 0;
  }

  bool opened_ = false;
  Text method_;
  Text url_;
  std::vector<Header> headers_;
  std::optional<Credentials> serverCredentials_;
  std::optional<Credentials> proxyCredentials_;
  Text proxy_;
  bool followRedirects_ = true;
  std::int32_t sslIgnoreFlags_ = 0;
  milliseconds connectTimeout_ = kDefaultConnectTimeout;
  milliseconds sendTimeout_ = kDefaultSendTimeout;
  milliseconds receiveTimeout_ = kDefaultReceiveTimeout;

  Bytes body_;
  Text headerBlock_;
  std::int32_t status_ = 0;
  SendFailure failure_ = SendFailure::None;
  std::int32_t proxyStatus_ = 0;
};

}  // namespace

ObjectRef<HttpRequest> MakeCurlHttpRequest() noexcept {
  return MakeComponent<HttpRequest, CurlHttpRequest>();
}

// One list for the whole process, made on first call and handed out by reference for callers to
// change.
std::vector<std::string>& HostAddresses() noexcept {
  static std::vector<std::string> entries;
  return entries;
}

// Zero, its start value, means no cap; TimeoutOrDefault reads it each time SetTimeouts runs.
milliseconds& TimeoutCap() noexcept {
  static milliseconds cap{0};
  return cap;
}

}  // namespace zendra
