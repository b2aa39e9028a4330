#include "platform/http/curl_http_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/http/curl_easy_handle.h"
#include "platform/http/curl_header_list.h"
#include "platform/http/curl_library.h"
#include "platform/http/curl_share.h"
#include "platform/http/curl_transfer.h"
#include "platform/http/http_testing.h"
#include "platform/http/proxy_choice.h"
#include "platform/http/transfer_cancel.h"

namespace zendra {
namespace {

using std::chrono::milliseconds;

constexpr std::int32_t kIgnoreUnknownAuthority = 0x0100;
constexpr std::int32_t kIgnoreWrongUsage = 0x0200;
constexpr std::int32_t kIgnoreNameMismatch = 0x1000;
constexpr std::int32_t kIgnoreDates = 0x2000;
constexpr long kMaxRedirects = 10;
constexpr int kMaxStartsOver = 4;
// The platform's default proxy port; libcurl's own would be 1080.
constexpr long kDefaultProxyPort = 80;

constexpr milliseconds kDefaultConnectTimeout{60000};
constexpr milliseconds kDefaultSendTimeout{30000};
constexpr milliseconds kDefaultReceiveTimeout{30000};

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) noexcept {
  return text.size() >= prefix.size() &&
         EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// Header injection guard: a line break or NUL would let a value start a new header.
bool HasLineBreak(std::string_view text) noexcept {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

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
  const milliseconds cap = TimeoutCap();
  return cap.count() > 0 ? std::min(timeout, cap) : timeout;
}

SendFailure FailureOf(CURLcode code) noexcept {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
      return SendFailure::Unreachable;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_USE_SSL_FAILED:
      return SendFailure::Tls;
    case CURLE_TOO_MANY_REDIRECTS:
      return SendFailure::TooManyRedirects;
    default:
      return SendFailure::Other;
  }
}

// A SOCKS proxy's refusal; the reply codes of SOCKS5 name the reason.
SendFailure SocksFailureOf(CURLproxycode error, std::int32_t& status) noexcept {
  switch (error) {
    case CURLPX_NO_AUTH:
    case CURLPX_USER_REJECTED:
    case CURLPX_SEND_AUTH:
    case CURLPX_RECV_AUTH:
      return SendFailure::ProxyAuthentication;
    case CURLPX_REPLY_GENERAL_SERVER_FAILURE:
      status = 1;
      return SendFailure::ProxyRefused;
    case CURLPX_REPLY_NOT_ALLOWED:
      status = 2;
      return SendFailure::ProxyRefused;
    case CURLPX_REPLY_NETWORK_UNREACHABLE:
      status = 3;
      return SendFailure::ProxyRefused;
    case CURLPX_REPLY_HOST_UNREACHABLE:
      status = 4;
      return SendFailure::ProxyRefused;
    case CURLPX_REPLY_CONNECTION_REFUSED:
      status = 5;
      return SendFailure::ProxyRefused;
    case CURLPX_REPLY_TTL_EXPIRED:
      status = 6;
      return SendFailure::ProxyRefused;
    case CURLPX_REPLY_COMMAND_NOT_SUPPORTED:
      status = 7;
      return SendFailure::ProxyRefused;
    case CURLPX_REPLY_ADDRESS_TYPE_NOT_SUPPORTED:
      status = 8;
      return SendFailure::ProxyRefused;
    case CURLPX_REQUEST_FAILED:
    case CURLPX_REPLY_UNASSIGNED:
      return SendFailure::ProxyRefused;
    case CURLPX_RESOLVE_HOST:
      return SendFailure::Unreachable;
    default:
      return SendFailure::ProxyUnreachable;
  }
}

class CurlHttpRequest final : public HttpRequest {
 public:
  bool Open(const Text& method, const Text& url, bool async) noexcept override try {
    opened_ = false;
    ClearResponse();
    headers_.clear();
    serverCredentials_.reset();
    proxyCredentials_.reset();
    if (async || !IsToken(method) || HasLineBreak(url) || url.find(' ') != Text::npos) return false;
    if (!StartsWithIgnoringCase(url, "http://") && !StartsWithIgnoringCase(url, "https://"))
      return false;
    method_ = method;
    url_ = url;
    opened_ = true;
    return true;
  } catch (...) {
    return {};
  }

  bool SetTimeouts(std::int32_t resolveMs, std::int32_t connectMs, std::int32_t sendMs,
                   std::int32_t receiveMs) noexcept override {
    // libcurl resolves inside its connect phase: the longer of the two bounds both.
    connectTimeout_ = TimeoutOrDefault(std::max(resolveMs, connectMs), kDefaultConnectTimeout);
    sendTimeout_ = TimeoutOrDefault(sendMs, kDefaultSendTimeout);
    receiveTimeout_ = TimeoutOrDefault(receiveMs, kDefaultReceiveTimeout);
    return true;
  }

  bool SetProxy(std::int32_t setting, const Text& server) noexcept override try {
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
    ClearResponse();
    if (!opened_) return false;
    if (TransferCancelled()) return false;
    const Bytes payload(body.begin(), body.end());
    if (!EnsureCurlInitialised()) return false;

    CurlHeaderList serverHeaders;
    CurlHeaderList proxyHeaders;
    if (!ComposeHeaders(serverHeaders, proxyHeaders)) return false;
    CurlHeaderList hostAddresses;
    for (const std::string& entry : HostAddresses())
      if (!hostAddresses.Append(entry)) return false;
    const ProxyChoice proxy = ChooseProxy(url_, proxy_);
    std::optional<CurlTransfer> transfer;  // outlives the handle that calls into it
    CurlEasyHandle easy;
    if (!easy || !Configure(easy.Get(), payload, serverHeaders, proxyHeaders, proxy) ||
        (hostAddresses.Get() && curl_easy_setopt(easy.Get(), CURLOPT_RESOLVE,
                                                 hostAddresses.Get()) != CURLE_OK))
      return false;
    // A kept connection found spoken on or closed by the site just before the request went
    // out is closed unused, and the request starts over on another: bounded, since each
    // start over costs the cache a connection.
    CURLcode performed = CURLE_OK;
    for (int start = 0; start < kMaxStartsOver; ++start) {
      transfer.emplace(sendTimeout_, receiveTimeout_);
      transfer->Attach(easy.Get());
      performed = transfer->Perform(easy.Get());
      if (performed == CURLE_OK || !transfer->RefusedStaleConnection()) break;
    }
    if (performed != CURLE_OK) {
      RecordFailure(easy.Get(), performed, proxy, transfer->RequestSent());
      return false;
    }
    transfer->SetAsideIfLate();
    long status = 0;
    curl_easy_getinfo(easy.Get(), CURLINFO_RESPONSE_CODE, &status);
    try {
      headerBlock_ = transfer->HeaderBlock();
    } catch (...) {
      return false;
    }
    body_ = transfer->TakeBody();
    status_ = static_cast<std::int32_t>(status);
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

  // Names the failure, the proxy's own when one stood between and the way to the site
  // never opened.
  void RecordFailure(CURL* easy, CURLcode performed, const ProxyChoice& proxy,
                     bool requestSent) noexcept {
    failure_ = FailureOf(performed);
    if (proxy.proxy.empty() || requestSent) return;
    long tunnelStatus = 0;
    curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &tunnelStatus);
    if (tunnelStatus == 407) {
      failure_ = SendFailure::ProxyAuthentication;
      proxyStatus_ = 407;
    } else if (tunnelStatus != 0 && (tunnelStatus < 200 || tunnelStatus > 299)) {
      failure_ = SendFailure::ProxyRefused;
      proxyStatus_ = static_cast<std::int32_t>(tunnelStatus);
    } else if (performed == CURLE_PROXY) {
      long socksError = CURLPX_OK;
      curl_easy_getinfo(easy, CURLINFO_PROXY_ERROR, &socksError);
      failure_ = SocksFailureOf(static_cast<CURLproxycode>(socksError), proxyStatus_);
    } else if (performed == CURLE_COULDNT_RESOLVE_PROXY || performed == CURLE_COULDNT_CONNECT ||
               performed == CURLE_OPERATION_TIMEDOUT) {
      // Through a proxy the only connection made is the one to the proxy.
      failure_ = SendFailure::ProxyUnreachable;
    }
  }

  bool HasHeader(std::string_view name) const noexcept {
    return std::any_of(headers_.begin(), headers_.end(),
                       [&](const Header& h) { return EqualsIgnoringAsciiCase(h.name, name); });
  }

  bool ComposeHeaders(CurlHeaderList& serverHeaders, CurlHeaderList& proxyHeaders) const {
    for (const auto& header : headers_) {
      auto& list = EqualsIgnoringAsciiCase(header.name, "Proxy-Authorization") ? proxyHeaders
                                                                               : serverHeaders;
      if (!list.Append(header.name + ": " + header.value)) return false;
    }
    // "Name:" with nothing after it suppresses a header libcurl would add by itself: the
    // request carries the caller's headers and what the transport needs, nothing else.
    for (const char* own : {"Accept", "Content-Type", "Expect"}) {
      if (!HasHeader(own) && !serverHeaders.Append(std::string(own) + ":")) return false;
    }
    return true;
  }

  bool Configure(CURL* easy, const Bytes& payload, const CurlHeaderList& serverHeaders,
                 const CurlHeaderList& proxyHeaders, const ProxyChoice& proxy) const {
    const auto set = [&](CURLoption option, auto value) {
      return curl_easy_setopt(easy, option, value) == CURLE_OK;
    };
    bool ok = set(CURLOPT_URL, url_.c_str()) && set(CURLOPT_PROTOCOLS_STR, "http,https") &&
              set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https") && set(CURLOPT_NOSIGNAL, 1L);
    // HTTP/2 would lower-case the response's header names; callers compare them exactly.
    ok = ok && set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));

    if (method_ == "HEAD") {
      ok = ok && set(CURLOPT_NOBODY, 1L);
    } else if (method_ == "POST" || !payload.empty()) {
      ok = ok && set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size())) &&
           set(CURLOPT_COPYPOSTFIELDS,
               payload.empty() ? "" : reinterpret_cast<const char*>(payload.data()));
      if (method_ != "POST") ok = ok && set(CURLOPT_CUSTOMREQUEST, method_.c_str());
    } else if (method_ != "GET") {
      ok = ok && set(CURLOPT_CUSTOMREQUEST, method_.c_str());
    }

    ok = ok && set(CURLOPT_HTTPHEADER, serverHeaders.Get()) &&
         set(CURLOPT_PROXYHEADER, proxyHeaders.Get()) &&
         set(CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));

    ok = ok && set(CURLOPT_FOLLOWLOCATION, followRedirects_ ? 1L : 0L) &&
         set(CURLOPT_MAXREDIRS, kMaxRedirects);

    const bool ignoreAuthority = (sslIgnoreFlags_ & kIgnoreUnknownAuthority) &&
                                 (sslIgnoreFlags_ & kIgnoreWrongUsage) &&
                                 (sslIgnoreFlags_ & kIgnoreDates);
    const bool ignoreName = (sslIgnoreFlags_ & kIgnoreNameMismatch) != 0;
    ok = ok && set(CURLOPT_SSL_VERIFYPEER, ignoreAuthority ? 0L : 1L) &&
         set(CURLOPT_SSL_VERIFYHOST, ignoreName ? 0L : 2L);

    ok = ok && set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout_.count()));
    // The phase time-outs count idle time only, so a site sending a byte now and then could
    // hold the window for ever: the whole request gets the sum of its phases at most.
    const milliseconds overall = connectTimeout_ + sendTimeout_ + receiveTimeout_;
    ok = ok && set(CURLOPT_TIMEOUT_MS, static_cast<long>(overall.count()));

    // Without a named proxy the desktop's from the environment, as the platform's request
    // object takes the system's; chosen beforehand (an empty text keeps libcurl from
    // choosing again) so that nothing reaches for the site around it.
    ok = ok && set(CURLOPT_PROXY, proxy.proxy.c_str());
    if (proxy.named) ok = ok && set(CURLOPT_PROXYPORT, kDefaultProxyPort);
    if (serverCredentials_) {
      ok = ok && set(CURLOPT_USERNAME, serverCredentials_->user.c_str()) &&
           set(CURLOPT_PASSWORD, serverCredentials_->password.c_str()) &&
           set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    }
    if (proxyCredentials_ && proxy.named) {
      ok = ok && set(CURLOPT_PROXYUSERNAME, proxyCredentials_->user.c_str()) &&
           set(CURLOPT_PROXYPASSWORD, proxyCredentials_->password.c_str()) &&
           set(CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
    }

    if (ConnectionSharing()) {
      CURLSH* share = CurlShare::Process();
      ok = ok && share && set(CURLOPT_SHARE, share);
    } else {
      // A kept handle stays in the share it was given until told otherwise.
      ok = ok && set(CURLOPT_SHARE, static_cast<CURLSH*>(nullptr)) &&
           set(CURLOPT_FRESH_CONNECT, 1L) && set(CURLOPT_FORBID_REUSE, 1L);
    }
    return ok;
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

std::vector<std::string>& HostAddresses() noexcept {
  static std::vector<std::string> entries;
  return entries;
}

milliseconds& TimeoutCap() noexcept {
  static milliseconds cap{0};
  return cap;
}

}  // namespace zendra
