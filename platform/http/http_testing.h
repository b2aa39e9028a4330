#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/automation/automation_testing.h"
#include "platform/http/http_request.h"
#include "platform/scoped_override.h"

namespace zendra {

template <>
ComponentFactory<HttpRequest>& CurrentFactory<HttpRequest>() noexcept;

// A bound on every phase's time-out of the requests made on any thread; zero, the
// program's value, means none. Tests of stalled answers set it to end quickly.
std::chrono::milliseconds& TimeoutCap() noexcept;

class ScopedTimeoutCap : public ScopedOverride<std::chrono::milliseconds> {
 public:
  explicit ScopedTimeoutCap(std::chrono::milliseconds cap) : ScopedOverride(TimeoutCap(), cap) {}
};

// Whether requests share the process's connections (the program's value, true); without,
// each request opens and closes its own connection and makes a full TLS handshake.
bool& ConnectionSharing() noexcept;

class ScopedConnectionSharing : public ScopedOverride<bool> {
 public:
  explicit ScopedConnectionSharing(bool enabled) : ScopedOverride(ConnectionSharing(), enabled) {}
};

// Addresses for names no resolver knows, in libcurl's "host:port:address" form, used by
// every request's own name lookups (none in the program). Tests of proxies that leave the
// lookup to the client give their site a name so.
std::vector<std::string>& HostAddresses() noexcept;

class ScopedHostAddresses : public ScopedOverride<std::vector<std::string>> {
 public:
  explicit ScopedHostAddresses(std::vector<std::string> entries)
      : ScopedOverride(HostAddresses(), std::move(entries)) {}
};

}  // namespace zendra
