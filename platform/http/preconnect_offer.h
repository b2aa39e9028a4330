#pragma once

#include <curl/curl.h>

namespace zendra {

// Lets a transfer take the waiting connection when it connects to the same address.
// Called by the HTTP component for each transfer; does nothing when none waits.
void OfferPreconnected(CURL* easy) noexcept;

}  // namespace zendra
