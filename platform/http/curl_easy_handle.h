#pragma once

#include <curl/curl.h>

namespace zendra {

// Owns one libcurl easy handle for one transfer. The handle goes back, reset, to its thread
// for the next transfer: a new handle made its own transfer loop, a socket pair among it,
// only to take it apart after a single request.
class CurlEasyHandle {
 public:
  CurlEasyHandle() noexcept : handle_(TakeKept()) {}
  ~CurlEasyHandle() { Keep(handle_); }
  CurlEasyHandle(const CurlEasyHandle&) = delete;
  CurlEasyHandle& operator=(const CurlEasyHandle&) = delete;

  explicit operator bool() const noexcept { return handle_ != nullptr; }
  CURL* Get() const noexcept { return handle_; }

 private:
  static CURL* TakeKept() noexcept;
  static void Keep(CURL* handle) noexcept;

  CURL* handle_;
};

}  // namespace zendra
