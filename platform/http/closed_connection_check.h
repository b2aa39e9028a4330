#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstdint>

namespace zendra {

// A kept connection can have been closed by the site, or spoken on unasked, while it lay
// idle; libcurl 7.88 (Debian 12) takes a TLS one for a live one when the site's close notice
// waits unread on it. These find a connection's socket again by its addresses and tell what
// the site did with it, so that a request neither goes into such a connection nor goes out
// twice when the site may have read it. libcurl 8.14 (Debian 13) itself drops a kept
// connection with anything waiting on it, so the refusal of such a connection stands aside
// there; versions between were not tried and keep it.

// Whether the libcurl this process runs with needs a kept connection checked before use.
bool ClosedConnectionCheckNeeded() noexcept;

// Notes a socket libcurl set up for a transfer, so that its connection can be found again
// by its addresses when it is kept for a later one.
void RememberConnectionSocket(curl_socket_t socket) noexcept;

// The remembered socket of the connection between these addresses; CURL_SOCKET_BAD when
// none is known.
curl_socket_t KnownConnectionSocket(const char* localIp, int localPort, const char* remoteIp,
                                    int remotePort) noexcept;

// Before a request nothing may be waiting on an HTTP/1.1 connection: true when the site
// has sent something unasked (an answer, a close notice) or closed its end.
bool HasInputWaiting(curl_socket_t socket) noexcept;

// A connection whose answer came late (a lost stretch of the link, most often) is not
// used again: the site's idle clock ran from when it sent the answer, and it may be
// closing the connection just as the next request would cross its close.
void SetAsideConnection(curl_socket_t socket) noexcept;
// Whether the socket was set aside; asking takes it off the list.
bool TakeSetAside(curl_socket_t socket) noexcept;

// The socket is being closed: whatever was noted of it goes with it.
void ForgetConnectionSocket(curl_socket_t socket) noexcept;

// What the connection's TCP had exchanged when a request went out on it.
struct TcpCounts {
  std::uint64_t acknowledged = 0;  // our bytes the site's TCP confirmed
  std::uint64_t received = 0;      // bytes (and the end of stream) from the site
  std::uint32_t dataSegments = 0;  // segments with data from the site, resent ones included
};
bool ReadTcpCounts(curl_socket_t socket, TcpCounts& counts) noexcept;

// Whether the site cannot have read the request that went out when the counts were taken:
// its end of the connection reset it without confirming a byte of the request, after
// either closing (its end of stream came) or sending data that still confirmed none of it
// (a resend of its previous answer). Either way the site's TCP was there, and without the
// request, just before the request met a connection no one reads any more. Waits at most
// `bound` for the reset when the close has come and the request's fate is still open, less
// when the thread's requests are cancelled.
bool SiteClosedBeforeTheRequest(curl_socket_t socket, const TcpCounts& atRequest,
                                std::chrono::milliseconds bound) noexcept;

}  // namespace zendra
