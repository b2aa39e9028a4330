#include "platform/http/curl_easy_handle.h"

#include <unistd.h>

#include <utility>

namespace zendra {
namespace {

// One handle a thread. A transfer started while another runs on the same thread (from a
// request hook) makes one of its own.
struct KeptHandle {
  CURL* handle = nullptr;
  pid_t owner = 0;
  ~KeptHandle() {
    if (handle && owner == ::getpid()) curl_easy_cleanup(handle);
  }
};

thread_local KeptHandle kept;

}  // namespace

CURL* CurlEasyHandle::TakeKept() noexcept {
  // A forked child leaves its parent's handle alone: the socket pair in it is the parent's.
  if (kept.handle && kept.owner == ::getpid()) return std::exchange(kept.handle, nullptr);
  kept.handle = nullptr;
  return curl_easy_init();
}

void CurlEasyHandle::Keep(CURL* handle) noexcept {
  if (!handle) return;
  if (kept.handle) {
    curl_easy_cleanup(handle);
    return;
  }
  // Every option goes back to its default; the next transfer sets its own.
  curl_easy_reset(handle);
  kept.handle = handle;
  kept.owner = ::getpid();
}

}  // namespace zendra
