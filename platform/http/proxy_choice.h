#pragma once

#include <string>

#include "platform/types.h"

namespace zendra {

// Which proxy, if any, carries a request. Decided here rather than inside libcurl so that
// everything that reaches out for a request (each address of a redirect, the naming of a
// failure) follows one decision.
struct ProxyChoice {
  Text proxy;          // as libcurl takes it ("http://host:port", "socks5h://host"); empty: direct
  bool named = false;  // the caller's own, not the environment's
};

// The proxy for a request to url: the caller's named one (namedProxy, may be empty) or
// the environment's as libcurl reads it (<scheme>_proxy, HTTPS_PROXY, all_proxy,
// ALL_PROXY), unless no_proxy (or NO_PROXY) exempts the host. Loopback hosts
// (127.0.0.0/8, ::1, localhost) never go through a proxy. Fails closed: false, and nothing
// to fetch, when the address cannot be read or the choice fails, instead of going direct.
bool ChooseProxy(const Text& url, const Text& namedProxy, ProxyChoice& choice) noexcept;

// Whether a URL's host (as written, IPv6 in brackets or not) is the loopback interface.
bool IsLoopbackHost(std::string host) noexcept;

}  // namespace zendra
