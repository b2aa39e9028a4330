#pragma once

#include <cstdint>
#include <string>

#include "platform/http/http_request.h"

namespace zendra {

// Why a request brought no answer, in a few words for the user: "site unreachable",
// "TLS failure", "too many redirects", "no answer from the site", "proxy unreachable", "proxy
// authentication required (407)", "proxy refused the tunnel (status N)". Empty for
// SendFailure::None.
std::string SendFailureReason(SendFailure failure, std::int32_t proxyStatus = 0);

}  // namespace zendra
