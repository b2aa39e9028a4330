/*
 * Builds the process-wide libcurl share handle on first use, as a function-local static, so
 * requests on different easy handles share the connection cache, TLS sessions and DNS answers.
 * libcurl serialises access through the lock callbacks, which give each kind of shared data its
 * own mutex. ConnectionSharing is a process-wide switch, on by default, that callers read before
 * attaching the share.
 */
#include "platform/http/curl_share.h"

#include "platform/http/curl_library.h"
#include "platform/http/http_testing.h"

namespace zendra {

CurlShare::CurlShare() noexcept {
  if (!EnsureCurlInitialised()) return;
  share_ = curl_share_init();
  if (!share_) return;
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CurlShare::Lock);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CurlShare::Unlock);
  // The callbacks get this object back through the user data, which is how they find its mutexes.
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

CurlShare::~CurlShare() {
  if (share_) curl_share_cleanup(share_);
}

CURLSH* CurlShare::Process() noexcept {
  static CurlShare share;
  return share.share_;
}

void CurlShare::Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) noexcept {
  auto& mutexes = static_cast<CurlShare*>(self)->mutexes_;
  // The access kind is not looked at: shared and exclusive requests both take the mutex
  // exclusively. A data kind outside the array is neither locked nor unlocked.
  if (data >= 0 && static_cast<std::size_t>(data) < mutexes.size()) mutexes[data].lock();
}

void CurlShare::Unlock(CURL*, curl_lock_data data, void* self) noexcept {
  auto& mutexes = static_cast<CurlShare*>(self)->mutexes_;
  if (data >= 0 && static_cast<std::size_t>(data) < mutexes.size()) mutexes[data].unlock();
}

bool& ConnectionSharing() noexcept {
  static bool sharing = true;
  return sharing;
}

}  // namespace zendra
