#pragma once

#include <functional>
#include <memory>

namespace zendra {

// Lets one thread end the requests of another at once: a window that closes does not wait
// for a site that takes its time. Once cancelled, the request running on a thread bound to
// the token returns as failed, and every later one fails without touching the network.
class TransferCancel {
 public:
  TransferCancel();

  // From any thread.
  void Cancel() const noexcept;
  bool Cancelled() const noexcept;

  // Binds the token to the calling thread for the scope's lifetime.
  class Scope {
   public:
    explicit Scope(const TransferCancel& cancel) noexcept;
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    std::shared_ptr<struct CancelState> previous_;
  };

 private:
  std::shared_ptr<CancelState> state_;
};

// Whether the calling thread's requests are cancelled.
bool TransferCancelled() noexcept;

// Held by a transfer loop while it waits, so that a cancel of the thread's requests wakes
// it by calling `wake` (from the cancelling thread).
class CancellableWait {
 public:
  explicit CancellableWait(std::function<void()> wake) noexcept;
  ~CancellableWait();
  CancellableWait(const CancellableWait&) = delete;
  CancellableWait& operator=(const CancellableWait&) = delete;

 private:
  std::shared_ptr<CancelState> state_;
};

}  // namespace zendra
