/*
 * A shared CancelState links a token, the threads bound to it and the wait in progress there.
 * Scope swaps the state into a thread-local slot and restores the previous one, so scopes nest.
 * Cancel sets the flag before taking the mutex, so a wait registered after it finds the flag
 * already set.
 */
#include "platform/http/transfer_cancel.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace zendra {

struct CancelState {
  std::atomic<bool> cancelled{false};
  std::mutex mutex;
  std::function<void()> wake;  // guarded by mutex
};

namespace {

thread_local std::shared_ptr<CancelState> bound;

}  // namespace

TransferCancel::TransferCancel() : state_(std::make_shared<CancelState>()) {}

void TransferCancel::Cancel() const noexcept {
  state_->cancelled = true;
  const std::lock_guard lock(state_->mutex);
  // The wake runs under the mutex, so it must not construct or destroy a CancellableWait on this
  // state.
  if (state_->wake) state_->wake();
}

bool TransferCancel::Cancelled() const noexcept { return state_->cancelled; }

TransferCancel::Scope::Scope(const TransferCancel& cancel) noexcept
    : previous_(std::exchange(bound, cancel.state_)) {}

TransferCancel::Scope::~Scope() { bound = std::move(previous_); }

bool TransferCancelled() noexcept { return bound && bound->cancelled; }

CancellableWait::CancellableWait(std::function<void()> wake) noexcept : state_(bound) {
  if (!state_) return;
  const std::lock_guard lock(state_->mutex);
  state_->wake = std::move(wake);
}

CancellableWait::~CancellableWait() {
  if (!state_) return;
  const std::lock_guard lock(state_->mutex);
  state_->wake = nullptr;
}

}  // namespace zendra
