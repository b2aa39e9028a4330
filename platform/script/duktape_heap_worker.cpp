#include "platform/script/duktape_heap_worker.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "platform/script/duktape_script_host.h"

namespace zendra {
namespace {

std::unique_ptr<DuktapeHeap> MakeHeap(std::size_t memoryCeiling) noexcept {
  auto heap = std::unique_ptr<DuktapeHeap>(new (std::nothrow) DuktapeHeap(memoryCeiling));
  return heap && heap->IsAlive() ? std::move(heap) : nullptr;
}

constexpr auto kPauseBeforeWork = std::chrono::milliseconds(2);

class HeapWorker {
 public:
  HeapWorker() { std::thread([this] { Run(); }).detach(); }

  std::unique_ptr<DuktapeHeap> Take() {
    std::unique_lock lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    takenApart_ = now - lastTaken_;
    lastTaken_ = now;
    if (!spare_ && making_) changed_.wait(lock, [this] { return !making_; });
    std::unique_ptr<DuktapeHeap> heap = std::move(spare_);
    wanted_ = true;
    changed_.notify_all();
    lock.unlock();
    return heap ? std::move(heap) : MakeHeap(kScriptMemoryCeiling);
  }

  void Retire(std::unique_ptr<DuktapeHeap> heap) {
    const std::lock_guard lock(mutex_);
    retired_.push_back(std::move(heap));
    changed_.notify_all();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return (wanted_ && !spare_) || !retired_.empty(); });
      // Whoever just took or gave back a heap is busy with its document now; done at the
      // same moment, this work slowed that down. When documents come further apart than
      // this pause, as each over a network does, it waits until the caller does.
      if (takenApart_ > 2 * kPauseBeforeWork) {
        changed_.wait_for(lock, kPauseBeforeWork, [] { return false; });
      }
      // The next heap first: a caller may be waiting for it.
      if (wanted_ && !spare_) {
        making_ = true;
        lock.unlock();
        std::unique_ptr<DuktapeHeap> heap = MakeHeap(kScriptMemoryCeiling);
        lock.lock();
        making_ = false;
        spare_ = std::move(heap);
        // A heap that cannot be made now is made by the caller next time.
        wanted_ = spare_ != nullptr;
        changed_.notify_all();
        continue;
      }
      std::vector<std::unique_ptr<DuktapeHeap>> done;
      done.swap(retired_);
      lock.unlock();
      done.clear();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::unique_ptr<DuktapeHeap> spare_;
  std::vector<std::unique_ptr<DuktapeHeap>> retired_;
  bool wanted_ = false;
  bool making_ = false;
  std::chrono::steady_clock::time_point lastTaken_;
  std::chrono::steady_clock::duration takenApart_{};
};

// Never destroyed: heaps are retired until the very end of the process, static destructors
// included. A forked child has no worker thread and does the work itself.
HeapWorker* Worker() noexcept {
  static const pid_t owner = ::getpid();
  static HeapWorker* const worker = []() -> HeapWorker* {
    try {
      return new HeapWorker();
    } catch (...) {
      return nullptr;  // no thread: every heap is made and destroyed by its caller
    }
  }();
  return ::getpid() == owner ? worker : nullptr;
}

}  // namespace

std::unique_ptr<DuktapeHeap> NewDuktapeHeap(std::size_t memoryCeiling) noexcept try {
  HeapWorker* worker = memoryCeiling == kScriptMemoryCeiling ? Worker() : nullptr;
  return worker ? worker->Take() : MakeHeap(memoryCeiling);
} catch (...) {
  return MakeHeap(memoryCeiling);
}

void RetireDuktapeHeap(std::unique_ptr<DuktapeHeap> heap) noexcept {
  if (!heap) return;
  HeapWorker* worker = Worker();
  if (worker == nullptr) return;  // destroyed here, as the pointer goes
  try {
    worker->Retire(std::move(heap));
  } catch (...) {
    // Not queued: destroyed here.
  }
}

}  // namespace zendra
