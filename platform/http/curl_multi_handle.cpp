#include "platform/http/curl_multi_handle.h"

#include <unistd.h>

#include "platform/http/curl_library.h"

namespace zendra {

CurlMultiHandle::CurlMultiHandle() noexcept
    : handle_(EnsureCurlInitialised() ? curl_multi_init() : nullptr) {}

CurlMultiHandle::~CurlMultiHandle() {
  if (handle_) curl_multi_cleanup(handle_);
}

CURLM* CurlMultiHandle::ForThisThread() noexcept {
  struct Kept {
    CURLM* handle = nullptr;
    pid_t owner = 0;
    ~Kept() {
      if (handle && owner == ::getpid()) curl_multi_cleanup(handle);
    }
  };
  thread_local Kept kept;
  // A forked child makes its own: the socket pair in the parent's is the parent's.
  if (!kept.handle || kept.owner != ::getpid()) {
    kept.handle = EnsureCurlInitialised() ? curl_multi_init() : nullptr;
    kept.owner = ::getpid();
  }
  return kept.handle;
}

}  // namespace zendra
