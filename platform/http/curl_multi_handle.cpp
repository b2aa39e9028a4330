#include "platform/http/curl_multi_handle.h"

#include <unistd.h>

#include <memory>
#include <new>

#include "platform/http/curl_library.h"

namespace zendra {

CurlMultiHandle::CurlMultiHandle() noexcept
    : handle_(EnsureCurlInitialised() ? curl_multi_init() : nullptr) {}

CurlMultiHandle::~CurlMultiHandle() {
  if (handle_) curl_multi_cleanup(handle_);
}

CURLM* CurlMultiHandle::ForThisThread() noexcept {
  struct Kept {
    std::unique_ptr<CurlMultiHandle> multi;
    pid_t owner = 0;
    ~Kept() {
      // A forked child leaves its parent's handle alone: the socket pair in it is the parent's.
      if (owner != ::getpid()) static_cast<void>(multi.release());
    }
  };
  thread_local Kept kept;
  if (!kept.multi || kept.owner != ::getpid()) {
    if (kept.owner != ::getpid()) static_cast<void>(kept.multi.release());
    kept.multi.reset(new (std::nothrow) CurlMultiHandle());
    kept.owner = ::getpid();
  }
  return kept.multi ? kept.multi->Get() : nullptr;
}

}  // namespace zendra
