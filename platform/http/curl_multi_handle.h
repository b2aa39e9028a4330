#pragma once

#include <curl/curl.h>

namespace zendra {

// The calling thread's libcurl multi handle, in which its transfers run one at a time; kept
// for the thread's lifetime, since each new one sets up a socket pair of its own.
class CurlMultiHandle {
 public:
  static CURLM* ForThisThread() noexcept;

  CurlMultiHandle() noexcept;
  ~CurlMultiHandle();
  CurlMultiHandle(const CurlMultiHandle&) = delete;
  CurlMultiHandle& operator=(const CurlMultiHandle&) = delete;

  explicit operator bool() const noexcept { return handle_ != nullptr; }
  CURLM* Get() const noexcept { return handle_; }

 private:
  CURLM* handle_;
};

}  // namespace zendra
