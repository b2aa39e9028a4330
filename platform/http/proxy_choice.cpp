#include "platform/http/proxy_choice.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/ascii.h"
#include "platform/http/curl_library.h"

namespace zendra {
namespace {

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

struct UrlParts {
  std::string scheme;
  std::string host;  // IPv6 without brackets
  bool ipv6 = false;
};

bool SplitUrl(const Text& url, UrlParts& parts, std::string* port = nullptr) {
  if (!EnsureCurlInitialised()) return false;
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return false;
  // A proxy's scheme (socks5h) is none that libcurl fetches from.
  const unsigned flags = CURLU_NON_SUPPORT_SCHEME;
  char* scheme = nullptr;
  char* host = nullptr;
  char* portText = nullptr;
  bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), flags) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK;
  if (ok) {
    parts.scheme = Lower(scheme);
    parts.host = host;
    parts.ipv6 = parts.host.size() > 2 && parts.host.front() == '[';
    if (parts.ipv6) parts.host = parts.host.substr(1, parts.host.find(']') - 1);
    if (port != nullptr) {
      port->clear();
      if (curl_url_get(parsed, CURLUPART_PORT, &portText, 0) == CURLUE_OK) *port = portText;
    }
  }
  curl_free(scheme);
  curl_free(host);
  curl_free(portText);
  curl_url_cleanup(parsed);
  return ok;
}

// One no_proxy entry against an address: the entry's address, with an optional prefix
// length, covers it.
bool AddressMatches(const std::string& host, bool ipv6, std::string entry) {
  int bits = -1;
  if (const auto slash = entry.find('/'); slash != std::string::npos) {
    bits = std::atoi(entry.c_str() + slash + 1);
    entry.resize(slash);
  }
  const int family = ipv6 ? AF_INET6 : AF_INET;
  unsigned char a[16] = {};
  unsigned char b[16] = {};
  if (inet_pton(family, host.c_str(), a) != 1 || inet_pton(family, entry.c_str(), b) != 1)
    return false;
  const int length = ipv6 ? 128 : 32;
  if (bits < 0 || bits > length) bits = length;
  for (int bit = 0; bit < bits; ++bit) {
    const unsigned char mask = static_cast<unsigned char>(0x80 >> (bit % 8));
    if ((a[bit / 8] & mask) != (b[bit / 8] & mask)) return false;
  }
  return true;
}

// no_proxy as libcurl reads it: "*" alone exempts every host; otherwise entries split at
// blanks and commas, a name covering itself and its subdomains (leading and trailing dots
// ignored), an address (optionally with a prefix length) covering its range.
bool Exempted(const UrlParts& url, std::string_view list) {
  if (list.empty()) return false;
  if (list == "*") return true;
  std::string host = url.host;
  unsigned char ignored[4];
  const bool ipv4 = !url.ipv6 && inet_pton(AF_INET, host.c_str(), ignored) == 1;
  if (!url.ipv6 && !ipv4 && !host.empty() && host.back() == '.') host.pop_back();
  std::size_t at = 0;
  while (at < list.size()) {
    while (at < list.size() && (list[at] == ' ' || list[at] == '\t' || list[at] == ','))
      ++at;
    const std::size_t start = at;
    while (at < list.size() && list[at] != ' ' && list[at] != '\t' && list[at] != ',') ++at;
    std::string_view entry = list.substr(start, at - start);
    if (entry.empty()) continue;
    if (url.ipv6 || ipv4) {
      if (AddressMatches(host, url.ipv6, std::string(entry))) return true;
      continue;
    }
    if (entry.back() == '.') entry.remove_suffix(1);
    if (!entry.empty() && entry.front() == '.') entry.remove_prefix(1);
    if (entry.empty()) continue;
    if (entry.size() == host.size() && EqualsIgnoringAsciiCase(entry, host)) return true;
    if (entry.size() < host.size() && host[host.size() - entry.size() - 1] == '.' &&
        EqualsIgnoringAsciiCase(std::string_view(host).substr(host.size() - entry.size()), entry))
      return true;
  }
  return false;
}

// The environment's proxy for a scheme: <scheme>_proxy, then its upper-case form (never
// HTTP_PROXY, which a web server's CGI environment lets a client set), then all_proxy and
// ALL_PROXY. Set but empty means none.
std::string EnvironmentProxy(const std::string& scheme) {
  const std::string name = scheme + "_proxy";
  std::optional<std::string> proxy = Environment(name.c_str());
  if (!proxy && name != "http_proxy") proxy = Environment(Upper(name).c_str());
  if (!proxy) proxy = Environment("all_proxy");
  if (!proxy) proxy = Environment("ALL_PROXY");
  return proxy.value_or("");
}

}  // namespace

bool IsLoopbackHost(std::string host) noexcept try {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (!host.empty() && host.back() == '.') host.pop_back();
  if (EqualsIgnoringAsciiCase(host, "localhost")) return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  return false;
} catch (...) {
  return false;
}

bool ChooseProxy(const Text& url, const Text& namedProxy, ProxyChoice& choice) noexcept try {
  choice = {};
  UrlParts parts;
  if (!SplitUrl(url, parts)) return false;
  if (IsLoopbackHost(parts.host)) return true;
  const std::optional<std::string> noProxy =
      Environment("no_proxy") ? Environment("no_proxy") : Environment("NO_PROXY");
  // libcurl lets no_proxy exempt a host from a proxy set on the request too.
  if (Exempted(parts, noProxy.value_or(""))) return true;
  choice = namedProxy.empty() ? ProxyChoice{EnvironmentProxy(parts.scheme), false}
                              : ProxyChoice{namedProxy, true};
  return true;
} catch (...) {
  choice = {};
  return false;
}

}  // namespace zendra
