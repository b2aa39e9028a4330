#pragma once

#include <curl/curl.h>

namespace zendra {

// libcurl (7.88) takes a kept TLS connection that the site closed while it lay idle for a
// live one, since the site's close notice waits unread on it, and sends the next request
// there; the request reaches no one and libcurl sends it again on a new connection. These
// tell that case from a connection that died after the site may have read the request.

// Notes a socket libcurl set up for a transfer, so that its connection can be found again
// by its addresses when it is kept for a later one.
void RememberConnectionSocket(curl_socket_t socket) noexcept;

// Whether the connection between these addresses has been closed by the other end, or
// has been sent something unasked (a close notice, a time-out answer): a request sent on
// it now cannot reach the site. False when the connection is not known.
bool OtherEndHasClosed(const char* localIp, int localPort, const char* remoteIp,
                       int remotePort) noexcept;

}  // namespace zendra
