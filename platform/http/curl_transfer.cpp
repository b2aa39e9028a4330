#include "platform/http/curl_transfer.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/ascii.h"
#include "platform/http/curl_multi_handle.h"
#include "platform/http/transfer_cancel.h"

namespace zendra {
namespace {

std::string_view WithoutLineEnd(std::string_view line) noexcept {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

std::string_view WithoutLeadingBlanks(std::string_view text) noexcept {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// An answer that began this long after its request went out was most likely held up by
// a lost stretch of the link; a catalogue answer takes a fraction of it.
constexpr auto kLateAnswer = std::chrono::seconds(1);

// The longest a transfer loop sleeps when libcurl has no timer of its own running, and when
// a caller's stop must be asked now and then.
constexpr int kLongestWaitMs = 1000;
constexpr int kStopPollMs = 50;

// The transfer running on this thread, for the callbacks of connections that outlive the
// transfer that made them.
thread_local CurlTransfer* current = nullptr;

}  // namespace

void CurlTransfer::SetAsideIfLate() const noexcept {
  if (answerLate_) SetAsideConnection(requestSocket_);
}

CURLcode CurlTransfer::Perform(CURL* easy) noexcept {
  const auto stopped = [this] {
    cancelled_ = cancelled_ || TransferCancelled() || (stop_ && *stop_ && (*stop_)());
    return cancelled_;
  };
  if (stopped()) return CURLE_ABORTED_BY_CALLBACK;
  CURLM* const multi = CurlMultiHandle::ForThisThread();
  if (!multi || curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
  CurlTransfer* const outer = std::exchange(current, this);
  CURLcode performed = CURLE_ABORTED_BY_CALLBACK;
  // A caller's stop is asked between waits; a cancel wakes the wait itself.
  const int longestWaitMs = stop_ && *stop_ ? kStopPollMs : kLongestWaitMs;
  {
    const CancellableWait wait([multi] { curl_multi_wakeup(multi); });
    for (int running = 1; running > 0 && !stopped();) {
      if (curl_multi_perform(multi, &running) != CURLM_OK) {
        performed = CURLE_FAILED_INIT;
        break;
      }
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
          performed = message->data.result;
      }
      // libcurl shortens the wait to its own next timer.
      if (running > 0 && curl_multi_poll(multi, nullptr, 0, longestWaitMs, nullptr) != CURLM_OK) {
        performed = CURLE_FAILED_INIT;
        break;
      }
    }
  }
  // A cancel closes the connection with the request on it: nothing of it is kept.
  curl_multi_remove_handle(multi, easy);
  current = outer;
  return performed;
}

bool CurlTransfer::HandHead(CURL* easy) noexcept {
  headHanded_ = true;
  long status = 0;
  if (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) {
    refusedBySink_ = true;
    return false;
  }
  // libcurl knows where a redirect leads only once the transfer is done: its header says.
  if (sink_.skipRedirects && status >= 300 && status < 400 &&
      std::any_of(headerLines_.begin(), headerLines_.end(), [](const std::string& line) {
        return line.size() > 9 && StartsWithIgnoringAsciiCase(line, "Location:");
      })) {
    skipping_ = true;
    return true;
  }
  if (!sink_.onHead || !*sink_.onHead) return true;
  try {
    FetchHead head{static_cast<std::int32_t>(status), headerLines_};
    if ((*sink_.onHead)(head)) return true;
  } catch (...) {
  }
  refusedBySink_ = true;
  return false;
}

bool CurlTransfer::FinishHead(CURL* easy) noexcept { return headHanded_ || HandHead(easy); }

void CurlTransfer::Attach(CURL* easy) noexcept {
  easy_ = easy;
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &CurlTransfer::OnSocket);
  curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, this);
  // A connection keeps the close callback of the transfer that made it, and outlives it:
  // the callback finds the transfer of the moment on its own.
  curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &CurlTransfer::OnCloseSocket);
  curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, nullptr);
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &CurlTransfer::OnRequestReady);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  // Refuses an announced oversized body before any of it is read; a sink takes any length.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(sink_.onBody ? 0 : kMaxBodyBytes));
}

std::size_t CurlTransfer::OnBody(char* data, std::size_t size, std::size_t count,
                                 void* self) noexcept {
  auto& transfer = *static_cast<CurlTransfer*>(self);
  const std::size_t length = size * count;
  transfer.lastActivity_ = Clock::now();
  if (transfer.sink_.onBody) {
    if (!transfer.headHanded_ && !transfer.HandHead(transfer.easy_)) return 0;
    if (transfer.skipping_) return length;
    try {
      if ((*transfer.sink_.onBody)(data, length)) return length;
    } catch (...) {
    }
    transfer.refusedBySink_ = true;
    return 0;
  }
  // A chunked answer announces no length: the bound is enforced here as it arrives.
  if (length > kMaxBodyBytes - transfer.body_.size()) return 0;
  try {
    transfer.body_.insert(transfer.body_.end(), data, data + length);
  } catch (...) {
    return 0;
  }
  return length;
}

std::size_t CurlTransfer::OnHeader(char* data, std::size_t size, std::size_t count,
                                   void* self) noexcept {
  auto& transfer = *static_cast<CurlTransfer*>(self);
  const std::size_t length = size * count;
  if (!transfer.answerStarted_ && Clock::now() - transfer.requestOutAt_ > kLateAnswer)
    transfer.answerLate_ = true;
  transfer.answerStarted_ = true;
  transfer.headerBytes_ += length;
  if (transfer.headerBytes_ > kMaxHeaderBytes) return 0;
  transfer.lastActivity_ = Clock::now();
  const std::string_view line = WithoutLineEnd(std::string_view(data, length));
  try {
    if (line.starts_with("HTTP/")) {
      // A new response begins (after a redirect, a 100 Continue or a proxy's CONNECT
      // answer): only the last one's headers are reported.
      transfer.headerLines_.clear();
    } else if (line.empty()) {
      // The end of a header block.
    } else if ((line.front() == ' ' || line.front() == '\t') && !transfer.headerLines_.empty()) {
      // An obsolete folded continuation belongs to the line before it.
      transfer.headerLines_.back().append(" ").append(WithoutLeadingBlanks(line));
    } else {
      transfer.headerLines_.emplace_back(line);
    }
  } catch (...) {
    return 0;
  }
  return length;
}

int CurlTransfer::OnSocket(void* self, curl_socket_t socket, curlsocktype) noexcept {
  static_cast<CurlTransfer*>(self)->socket_ = socket;
  RememberConnectionSocket(socket);
  return CURL_SOCKOPT_OK;
}

int CurlTransfer::OnRequestReady(void* self, char* remoteIp, char* localIp, int remotePort,
                                 int localPort) noexcept {
  // The send and receive phases start once a connection stands; connecting has its own
  // time-out. Called again for each redirect.
  auto& transfer = *static_cast<CurlTransfer*>(self);
  // Called again without an answer in between: libcurl is resending the request on a new
  // connection because a reused one died. The site may have acted on the first copy, so the
  // request fails instead; unless the site had closed that connection before the copy
  // reached it, and so never read it.
  if (transfer.requestSent_ && !transfer.answerStarted_ && !transfer.requestUnread_)
    return CURL_PREREQFUNC_ABORT;
  const curl_socket_t socket = KnownConnectionSocket(localIp, localPort, remoteIp, remotePort);
  // A kept connection (not the one this transfer set up) must be silent and open: what
  // waits on it was sent unasked and would be read as the answer, and a site that closed
  // or is closing it would never answer, perhaps after reading the request.
  if (socket != CURL_SOCKET_BAD && socket != transfer.socket_ &&
      (TakeSetAside(socket) || (ClosedConnectionCheckNeeded() && HasInputWaiting(socket)))) {
    // Nothing went out: the transfer may start over, unless an earlier request of it (a
    // redirect's) went out already and would go again.
    transfer.refusedStale_ = !transfer.requestSent_;
    return CURL_PREREQFUNC_ABORT;
  }
  transfer.requestSocket_ = socket;
  transfer.atRequest_ = TcpCounts();
  if (socket != CURL_SOCKET_BAD) ReadTcpCounts(socket, transfer.atRequest_);
  transfer.requestUnread_ = false;
  transfer.requestOutAt_ = Clock::now();
  transfer.requestSent_ = true;
  transfer.answerStarted_ = false;
  transfer.connected_ = true;
  transfer.lastActivity_ = Clock::now();
  transfer.lastDownload_ = 0;
  transfer.lastUpload_ = 0;
  return CURL_PREREQFUNC_OK;
}

int CurlTransfer::OnCloseSocket(void*, curl_socket_t socket) noexcept {
  CurlTransfer* transfer = current;
  // The connection the request went out on ends before any answer: find out whether the
  // site can have read it, before the socket and what it knows are gone.
  if (transfer != nullptr && socket == transfer->requestSocket_ && transfer->requestSent_ &&
      !transfer->answerStarted_) {
    transfer->requestUnread_ =
        SiteClosedBeforeTheRequest(socket, transfer->atRequest_, transfer->receiveTimeout_);
    transfer->requestSocket_ = CURL_SOCKET_BAD;
  }
  ForgetConnectionSocket(socket);
  return ::close(socket);
}

int CurlTransfer::OnProgress(void* self, curl_off_t, curl_off_t downloadNow, curl_off_t uploadTotal,
                             curl_off_t uploadNow) noexcept {
  auto& transfer = *static_cast<CurlTransfer*>(self);
  // Connecting has its own time-out.
  if (!transfer.connected_) return 0;
  const auto now = Clock::now();
  if (downloadNow != transfer.lastDownload_ || uploadNow != transfer.lastUpload_) {
    transfer.lastDownload_ = downloadNow;
    transfer.lastUpload_ = uploadNow;
    transfer.lastActivity_ = now;
    return 0;
  }
  const bool sending = uploadTotal > 0 && uploadNow < uploadTotal;
  const auto limit = sending ? transfer.sendTimeout_ : transfer.receiveTimeout_;
  // A non-zero answer aborts the transfer, which then counts as failed.
  if (now - transfer.lastActivity_ <= limit) return 0;
  transfer.stalled_ = true;
  transfer.stalledBeforeAnswer_ = !transfer.answerStarted_;
  return 1;
}

}  // namespace zendra
