#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/http/closed_connection_check.h"
#include "platform/types.h"

namespace zendra {

// What one libcurl transfer collects (the body and the final response's header lines)
// and watches (the send and receive time-outs, measured since the last byte moved).
// Hooked to an easy handle by Attach; it must outlive the transfer.
class CurlTransfer {
 public:
  // Bounds chosen for safety: a bigger answer counts as a failed request.
  static constexpr std::size_t kMaxBodyBytes = std::size_t{64} << 20;
  static constexpr std::size_t kMaxHeaderBytes = std::size_t{1} << 20;

  CurlTransfer(std::chrono::milliseconds sendTimeout,
               std::chrono::milliseconds receiveTimeout) noexcept
      : sendTimeout_(sendTimeout), receiveTimeout_(receiveTimeout) {}
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  void Attach(CURL* easy) noexcept;
  // Runs the transfer on the calling thread, in the thread's multi handle; a cancel of the
  // thread's requests (TransferCancel) ends it at once.
  CURLcode Perform(CURL* easy) noexcept;

  // The request found its kept connection spoken on or closed by the site before it went
  // out, and did not go out: the transfer may start over, on another connection.
  bool RefusedStaleConnection() const noexcept { return refusedStale_; }
  // Whether a request of the transfer went out on some connection.
  bool RequestSent() const noexcept { return requestSent_; }
  // After an answer that came late: its connection takes no further request.
  void SetAsideIfLate() const noexcept;

  Bytes TakeBody() noexcept { return std::move(body_); }
  // The header lines of the last response, joined by CR LF, without its status line.
  Text HeaderBlock() const;

 private:
  using Clock = std::chrono::steady_clock;

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self) noexcept;
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self) noexcept;
  static int OnSocket(void* self, curl_socket_t socket, curlsocktype purpose) noexcept;
  static int OnCloseSocket(void* unused, curl_socket_t socket) noexcept;
  static int OnRequestReady(void* self, char* remoteIp, char* localIp, int remotePort,
                            int localPort) noexcept;
  static int OnProgress(void* self, curl_off_t downloadTotal, curl_off_t downloadNow,
                        curl_off_t uploadTotal, curl_off_t uploadNow) noexcept;

  std::chrono::milliseconds sendTimeout_;
  std::chrono::milliseconds receiveTimeout_;
  curl_socket_t socket_ = CURL_SOCKET_BAD;  // the last one libcurl set up
  bool connected_ = false;
  bool requestSent_ = false;       // a request went out on some connection
  bool answerStarted_ = false;     // a byte of the answer to it has come back
  bool refusedStale_ = false;      // a kept connection was found unfit; nothing went out
  curl_socket_t requestSocket_ = CURL_SOCKET_BAD;  // where the last request went out
  TcpCounts atRequest_;            // what that connection had exchanged then
  bool requestUnread_ = false;     // the site had closed that connection before it came
  Clock::time_point requestOutAt_;  // when it went out
  bool answerLate_ = false;         // its answer began long after
  Clock::time_point lastActivity_ = Clock::now();
  curl_off_t lastDownload_ = 0;
  curl_off_t lastUpload_ = 0;

  Bytes body_;
  std::size_t headerBytes_ = 0;
  std::vector<std::string> headerLines_;
};

}  // namespace zendra
