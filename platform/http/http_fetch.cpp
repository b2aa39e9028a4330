/*
 * Runs one HTTP request through libcurl and turns the outcome into a FetchAnswer. Redirects are
 * followed here one hop at a time, so each address gets its own proxy choice, its own origin check
 * for credentials and cookies, and the time left of the overall time-out. Each hop builds a fresh
 * easy handle with its header lists and options (ComposeHeaders, Configure), then runs a
 * CurlTransfer on it. The transfer is restarted a few times when it refused a stale kept
 * connection before anything went out. A failure is named by EndOf and FailureOf, and by the
 * proxy's own reason when the request never got past the proxy.
 */
#include "platform/http/http_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <string_view>
#include <utility>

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

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Counted against the hop counter, which starts at 0 for the first address: ten redirects are
// followed, and an eleventh 3xx with a location fails.
constexpr int kMaxRedirects = 10;
// The total number of attempts on one hop, so up to three starts over.
constexpr int kMaxStartsOver = 4;
// The platform's default proxy port; libcurl's own would be 1080.
constexpr long kDefaultProxyPort = 80;

// The text before the first colon, or the whole line when there is none: "Accept: x" gives
// "Accept". Nothing is trimmed, so "Accept :" gives "Accept " and matches no name.
std::string_view HeaderName(std::string_view line) noexcept {
  return line.substr(0, std::min(line.find(':'), line.size()));
}

bool HasHeader(const std::vector<Text>& headers, std::string_view name) noexcept {
  return std::any_of(headers.begin(), headers.end(), [&](const Text& line) {
    return EqualsIgnoringAsciiCase(HeaderName(line), name);
  });
}

// A coarse category for the caller. Name, connect and time-out failures count as unreachable, TLS
// codes as Tls, and anything unlisted as Other.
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
  // The status is written only for the SOCKS5 reply codes 1 to 8; every other case leaves it as
  // the caller had it.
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

// Reasons from this side come first, in this order, because libcurl reports them only as a generic
// abort. A time-out splits on whether a request had gone out. An unsupported protocol can only
// come from a scheme outside the http,https list that Configure sets.
FetchEnd EndOf(CURLcode code, const CurlTransfer& transfer) noexcept {
  if (transfer.Cancelled()) return FetchEnd::Cancelled;
  if (transfer.RefusedBySink()) return FetchEnd::Refused;
  if (transfer.Stalled()) return FetchEnd::Stalled;
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return FetchEnd::NameUnknown;
    case CURLE_COULDNT_RESOLVE_PROXY:
      return FetchEnd::ProxyNameUnknown;
    case CURLE_COULDNT_CONNECT:
      return FetchEnd::NoConnection;
    case CURLE_OPERATION_TIMEDOUT:
      return transfer.RequestSent() ? FetchEnd::TimedOut : FetchEnd::ConnectTimedOut;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return FetchEnd::SchemeRedirect;
    default:
      return FailureOf(code) == SendFailure::Tls ? FetchEnd::Tls : FetchEnd::Broken;
  }
}

// What one address of the request is sent with.
struct Hop {
  Text method;
  Text url;
  // True for a POST even with an empty body, and for any method that carries one.
  bool withBody = false;
  bool sameOrigin = true;  // the first address's scheme, host and port
  // Filled by ChooseProxy for this hop's address.
  ProxyChoice proxy;
};

// Scheme, host and port: credentials and cookies go no further.
Text OriginOf(const Text& url) {
  Text origin;
  if (CURLU* parsed = curl_url()) {
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
      origin = Text(scheme) + "://" + host + ":" + port;
      for (char& c : origin) c = static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
    }
    // Each part is freed even when parsing stopped early; the parts never fetched are still null.
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(parsed);
  }
  return origin;
}

// Holds a reference to the request, so it must not outlive it.
class Exchange {
 public:
  explicit Exchange(const FetchRequest& request) : request_(request) {}

  FetchAnswer Run();

 private:
  bool Configure(CURL* easy, const Hop& hop, const CurlHeaderList& serverHeaders,
                 const CurlHeaderList& proxyHeaders, milliseconds overall) const;
  bool ComposeHeaders(const Hop& hop, CurlHeaderList& serverHeaders,
                      CurlHeaderList& proxyHeaders) const;
  void NameFailure(CURL* easy, CURLcode performed, const CurlTransfer& transfer, const Hop& hop,
                   FetchAnswer& answer) const noexcept;

  const FetchRequest& request_;
};

// Splits the caller's lines between the server list and the proxy list. It returns false as soon
// as an append fails, which fails the hop.
bool Exchange::ComposeHeaders(const Hop& hop, CurlHeaderList& serverHeaders,
                              CurlHeaderList& proxyHeaders) const {
  for (const Text& line : request_.headers) {
    const std::string_view name = HeaderName(line);
    // Another site gets neither the caller's credentials nor its cookies.
    if (!hop.sameOrigin &&
        (EqualsIgnoringAsciiCase(name, "Authorization") || EqualsIgnoringAsciiCase(name, "Cookie")))
      continue;
    // Proxy-Authorization goes only into the proxy list, which Configure keeps apart from the
    // server's through CURLHEADER_SEPARATE.
    auto& list =
        EqualsIgnoringAsciiCase(name, "Proxy-Authorization") ? proxyHeaders : serverHeaders;
    if (!list.Append(line)) return false;
  }
  // "Name:" with nothing after it suppresses a header libcurl would add by itself: the
  // request carries the caller's headers and what the transport needs, nothing else.
  for (const char* own : {"Accept", "Content-Type", "Expect"}) {
    // Checked against the caller's own lines, before any were filtered out. For example, with no
    // Accept set, "Accept:" is added and libcurl sends no Accept at all.
    if (!HasHeader(request_.headers, own) && !serverHeaders.Append(std::string(own) + ":"))
      return false;
  }
  return true;
}

// Options are chained with &&, so the first one libcurl rejects skips all the rest and the hop
// fails.
bool Exchange::Configure(CURL* easy, const Hop& hop, const CurlHeaderList& serverHeaders,
                         const CurlHeaderList& proxyHeaders, milliseconds overall) const {
  const auto set = [&](CURLoption option, auto value) {
    return curl_easy_setopt(easy, option, value) == CURLE_OK;
  };
  bool ok = set(CURLOPT_URL, hop.url.c_str()) && set(CURLOPT_PROTOCOLS_STR, "http,https") &&
            set(CURLOPT_NOSIGNAL, 1L) &&
            // Each redirect is followed here, so that its address gets its own proxy choice.
            set(CURLOPT_FOLLOWLOCATION, 0L);
  // HTTP/2 would lower-case the response's header names; callers compare them exactly.
  ok = ok && set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));

  // A reference to the caller's body; COPYPOSTFIELDS copies it, so the handle does not depend on
  // it afterwards.
  const Bytes& payload = request_.body;
  // With NOBODY set, libcurl sends HEAD and reads no body.
  if (hop.method == "HEAD") {
    ok = ok && set(CURLOPT_NOBODY, 1L);
  } else if (hop.withBody) {
    // The size is set before the data, so a binary body is taken whole rather than cut at its
    // first zero byte. An empty body is passed as "" rather than a null pointer.
    ok = ok && set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size())) &&
         set(CURLOPT_COPYPOSTFIELDS,
             payload.empty() ? "" : reinterpret_cast<const char*>(payload.data()));
    // For example PUT keeps the body and only changes the method word.
    if (hop.method != "POST") ok = ok && set(CURLOPT_CUSTOMREQUEST, hop.method.c_str());
  } else if (hop.method != "GET") {
    // A body-less method other than GET, such as DELETE.
    ok = ok && set(CURLOPT_CUSTOMREQUEST, hop.method.c_str());
  }

  ok = ok && set(CURLOPT_HTTPHEADER, serverHeaders.Get()) &&
       set(CURLOPT_PROXYHEADER, proxyHeaders.Get()) &&
       set(CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
  // A level of 2 checks that the certificate's name matches the host; 0 turns that check off.
  ok = ok && set(CURLOPT_SSL_VERIFYPEER, request_.verifyPeer ? 1L : 0L) &&
       set(CURLOPT_SSL_VERIFYHOST, request_.verifyHost ? 2L : 0L);
  // Bounds resolving and connecting together on each hop.
  ok = ok && set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request_.connectTimeout.count()));
  // Zero means the request has no overall limit.
  if (overall.count() > 0) ok = ok && set(CURLOPT_TIMEOUT_MS, static_cast<long>(overall.count()));
  if (request_.receiveBufferBytes > 0)
    ok = ok && set(CURLOPT_BUFFERSIZE, static_cast<long>(request_.receiveBufferBytes));

  // Chosen beforehand (an empty text keeps libcurl from choosing again) so that nothing
  // reaches for the site around it.
  ok = ok && set(CURLOPT_PROXY, hop.proxy.proxy.c_str());
  // Takes effect only when the proxy text carries no port of its own.
  if (hop.proxy.named) ok = ok && set(CURLOPT_PROXYPORT, kDefaultProxyPort);
  // Server credentials go to the first address's origin only. CURLAUTH_ANY lets libcurl pick
  // whichever scheme the site offers.
  if (request_.server && hop.sameOrigin) {
    ok = ok && set(CURLOPT_USERNAME, request_.server->user.c_str()) &&
         set(CURLOPT_PASSWORD, request_.server->password.c_str()) &&
         set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
  }
  // Proxy credentials only go to a proxy that was named.
  if (request_.proxy && hop.proxy.named) {
    ok = ok && set(CURLOPT_PROXYUSERNAME, request_.proxy->user.c_str()) &&
         set(CURLOPT_PROXYPASSWORD, request_.proxy->password.c_str()) &&
         set(CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
  }

  // When the share cannot be had while sharing is on, the hop fails rather than running unshared.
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

// Names the failure, the proxy's own when one stood between and the way to the site never
// opened.
void Exchange::NameFailure(CURL* easy, CURLcode performed, const CurlTransfer& transfer,
                           const Hop& hop, FetchAnswer& answer) const noexcept {
  // The base reasons come first. A proxy's own reason replaces them only when a proxy was in use
  // and no request reached the site.
  answer.end = EndOf(performed, transfer);
  answer.failure = FailureOf(performed);
  answer.awaitedAnswer = transfer.StalledBeforeAnswer();
  if (hop.proxy.proxy.empty() || transfer.RequestSent()) return;
  long tunnelStatus = 0;
  // The status of the proxy's answer to CONNECT; 0 when there was none.
  if (curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &tunnelStatus) != CURLE_OK)
    tunnelStatus = 0;
  if (tunnelStatus == 407) {
    answer.failure = SendFailure::ProxyAuthentication;
    answer.proxyStatus = 407;
    answer.end = FetchEnd::ProxyRefused;
  } else if (tunnelStatus != 0 && (tunnelStatus < 200 || tunnelStatus > 299)) {
    answer.failure = SendFailure::ProxyRefused;
    answer.proxyStatus = static_cast<std::int32_t>(tunnelStatus);
    answer.end = FetchEnd::ProxyRefused;
  } else if (performed == CURLE_PROXY) {
    long socksError = CURLPX_OK;
    if (curl_easy_getinfo(easy, CURLINFO_PROXY_ERROR, &socksError) != CURLE_OK)
      socksError = CURLPX_OK;
    answer.failure = SocksFailureOf(static_cast<CURLproxycode>(socksError), answer.proxyStatus);
    answer.end = FetchEnd::ProxyRefused;
  } else if (performed == CURLE_COULDNT_RESOLVE_PROXY || performed == CURLE_COULDNT_CONNECT ||
             performed == CURLE_OPERATION_TIMEDOUT) {
    // Through a proxy the only connection made is the one to the proxy.
    answer.failure = SendFailure::ProxyUnreachable;
  }
}

// Hands back a default FetchAnswer when libcurl cannot start or an option cannot be set.
FetchAnswer Exchange::Run() {
  FetchAnswer answer;
  if (TransferCancelled()) {
    answer.end = FetchEnd::Cancelled;
    return answer;
  }
  if (!EnsureCurlInitialised()) return answer;
  // Fixed name-to-address entries, passed to CURLOPT_RESOLVE on every hop. Built once, because
  // they do not change between hops.
  CurlHeaderList hostAddresses;
  for (const std::string& entry : HostAddresses())
    if (!hostAddresses.Append(entry)) return answer;

  const auto start = Clock::now();
  const Text origin = OriginOf(request_.url);
  Hop hop{request_.method, request_.url, request_.method == "POST" || !request_.body.empty()};
  for (int redirects = 0;; ++redirects) {
    // Recomputed for each hop, since a redirect may lead to another origin and back.
    hop.sameOrigin = OriginOf(hop.url) == origin;
    // Every address gets its own choice: a redirect from an exempted address to another
    // must not go around the proxy. An address that cannot be read is not fetched.
    if (!ChooseProxy(hop.url, request_.namedProxy, hop.proxy)) {
      answer.end = FetchEnd::ProxyChoiceFailed;
      answer.failure = SendFailure::Other;
      return answer;
    }
    // For example, with an overall limit of 5000 ms and 3200 ms spent on earlier hops, this hop
    // gets 1800 ms. When nothing is left, the request fails without being sent.
    milliseconds overall{0};
    if (request_.overallTimeout.count() > 0) {
      overall =
          request_.overallTimeout - std::chrono::duration_cast<milliseconds>(Clock::now() - start);
      if (overall.count() <= 0) {
        answer.end = FetchEnd::TimedOut;
        answer.failure = SendFailure::Unreachable;
        return answer;
      }
    }
    // Declared before the handle, so the header lists and the error buffer are destroyed after it
    // and stay valid for as long as it may use them.
    CurlHeaderList serverHeaders;
    CurlHeaderList proxyHeaders;
    char errorText[CURL_ERROR_SIZE] = "";
    CurlEasyHandle easy;
    if (!easy || !ComposeHeaders(hop, serverHeaders, proxyHeaders) ||
        !Configure(easy.Get(), hop, serverHeaders, proxyHeaders, overall) ||
        curl_easy_setopt(easy.Get(), CURLOPT_ERRORBUFFER, errorText) != CURLE_OK ||
        (hostAddresses.Get() &&
         curl_easy_setopt(easy.Get(), CURLOPT_RESOLVE, hostAddresses.Get()) != CURLE_OK))
      return answer;

    // Redirect bodies are skipped only when this side follows them.
    const CurlTransfer::Sink sink{request_.onHead ? &request_.onHead : nullptr,
                                  request_.onBody ? &request_.onBody : nullptr,
                                  request_.followRedirects};
    const std::function<bool()>* stop = request_.stop ? &request_.stop : nullptr;
    // A kept connection found spoken on or closed by the site just before the request went
    // out is closed unused, and the request starts over on another: bounded, since each
    // start over costs the cache a connection.
    std::optional<CurlTransfer> transfer;  // outlives the handle that calls into it
    CURLcode performed = CURLE_OK;
    // Each attempt gets a fresh CurlTransfer on the same handle.
    for (int startOver = 0; startOver < kMaxStartsOver; ++startOver) {
      transfer.emplace(request_.sendTimeout, request_.receiveTimeout, sink, stop);
      transfer->Attach(easy.Get());
      performed = transfer->Perform(easy.Get());
      // Stops on success, or on any failure other than a refused stale connection.
      if (performed == CURLE_OK || !transfer->RefusedStaleConnection()) break;
    }
    if (performed != CURLE_OK) {
      NameFailure(easy.Get(), performed, *transfer, hop, answer);
      answer.answerBegan = transfer->AnswerStarted();
      // libcurl's own error text, which is empty when it wrote none.
      answer.detail = errorText;
      return answer;
    }
    // Only a successful transfer gets here, so only its connection can be set aside.
    transfer->SetAsideIfLate();

    long status = 0;
    if (curl_easy_getinfo(easy.Get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return answer;
    char* location = nullptr;
    // A 3xx without a location libcurl can resolve is handed back as the answer.
    if (request_.followRedirects && status >= 300 && status < 400 &&
        curl_easy_getinfo(easy.Get(), CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) {
      if (redirects >= kMaxRedirects) {
        answer.end = FetchEnd::TooManyRedirects;
        answer.failure = SendFailure::TooManyRedirects;
        return answer;
      }
      const Text next(location);
      const bool http = StartsWithIgnoringAsciiCase(next, "http://");
      const bool https = StartsWithIgnoringAsciiCase(next, "https://");
      if ((!http && !https) ||
          (request_.keepScheme && https != StartsWithIgnoringAsciiCase(request_.url, "https://"))) {
        answer.end = FetchEnd::SchemeRedirect;
        answer.failure = SendFailure::Other;
        return answer;
      }
      // As browsers do: a 303 asks for the new address with GET, and so do 301 and 302
      // after a POST.
      if ((status == 303 && hop.method != "HEAD") ||
          ((status == 301 || status == 302) && hop.method == "POST")) {
        hop.method = "GET";
        hop.withBody = false;
      }
      // The next loop pass fetches the new address with a fresh handle.
      hop.url = next;
      continue;
    }

    // Copying the header lines can throw; the answer then stays a failure.
    try {
      answer.head.status = static_cast<std::int32_t>(status);
      answer.head.headerLines = transfer->HeaderLines();
    } catch (...) {
      return answer;
    }
    answer.answerBegan = true;
    // A body sink gets the head here when no body ever arrived, for example after a 204. Otherwise
    // it already has the head, and the transfer's own body stays empty.
    if (request_.onBody && !transfer->FinishHead(easy.Get())) {
      answer.end = FetchEnd::Refused;
      return answer;
    }
    answer.body = transfer->TakeBody();
    answer.end = FetchEnd::Answered;
    answer.failure = SendFailure::None;
    return answer;
  }
}

}  // namespace

// Any exception escaping the exchange turns into a default FetchAnswer.
FetchAnswer Fetch(const FetchRequest& request) noexcept try {
  return Exchange(request).Run();
} catch (...) {
  return FetchAnswer();
}

}  // namespace zendra
