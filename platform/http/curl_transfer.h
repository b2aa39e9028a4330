#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/http/closed_connection_check.h"
#include "platform/http/http_fetch.h"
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

  // Where the final answer goes, when not into the transfer's own body.
  struct Sink {
    const std::function<bool(const FetchHead&)>* onHead = nullptr;
    const std::function<bool(const char*, std::size_t)>* onBody = nullptr;
    // A redirect that will be followed: its body is nobody's.
    bool skipRedirects = false;
  };

  CurlTransfer(std::chrono::milliseconds sendTimeout, std::chrono::milliseconds receiveTimeout,
               Sink sink, const std::function<bool()>* stop) noexcept
      : sendTimeout_(sendTimeout), receiveTimeout_(receiveTimeout), sink_(sink), stop_(stop) {}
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
  // Why the transfer was ended from this side, if it was.
  bool Stalled() const noexcept { return stalled_; }
  bool StalledBeforeAnswer() const noexcept { return stalledBeforeAnswer_; }
  bool Cancelled() const noexcept { return cancelled_; }
  bool RefusedBySink() const noexcept { return refusedBySink_; }
  bool AnswerStarted() const noexcept { return answerStarted_; }
  // For a sink: hands it the head of an answer that ended without a body.
  bool FinishHead(CURL* easy) noexcept;

  Bytes TakeBody() noexcept { return std::move(body_); }
  // The header lines of the last response, without its status line.
  const std::vector<std::string>& HeaderLines() const noexcept { return headerLines_; }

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

  bool HandHead(CURL* easy) noexcept;

  std::chrono::milliseconds sendTimeout_;
  std::chrono::milliseconds receiveTimeout_;
  Sink sink_;
  const std::function<bool()>* stop_;
  CURL* easy_ = nullptr;
  bool headHanded_ = false;
  bool skipping_ = false;  // the body of a redirect being followed
  bool stalled_ = false;
  bool stalledBeforeAnswer_ = false;
  bool cancelled_ = false;
  bool refusedBySink_ = false;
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
