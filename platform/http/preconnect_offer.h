#pragma once

#include <curl/curl.h>

namespace zendra {

// Lets a transfer take the waiting connection when it connects to the same address.
// Called by the HTTP component for each transfer; does nothing when none waits.
void OfferPreconnected(CURL* easy) noexcept;

// Whether the socket libcurl is setting up is the waiting connection it took, which it
// must not connect again.
bool IsPreconnected(curl_socket_t socket) noexcept;

}  // namespace zendra
