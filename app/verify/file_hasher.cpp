#include "app/verify/file_hasher.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <openssl/crypto.h>

namespace zendra::verify {

struct FileHasher::Shared {
  HashControl control;
  std::mutex mutex;
  std::condition_variable finished;
  std::optional<HashResult> result;
  Finished onFinished;  // dropped when the hasher goes
};

FileHasher::FileHasher(std::string path, Finished onFinished, std::size_t blockSize)
    : FileHasher([path = std::move(path), blockSize](
                     HashControl& control) { return HashFileSha1(path, control, blockSize); },
                 std::move(onFinished)) {}

FileHasher::FileHasher(Job job, Finished onFinished) : shared_(std::make_shared<Shared>()) {
  shared_->onFinished = std::move(onFinished);
  std::thread([shared = shared_, job = std::move(job)] {
    HashResult result = job(shared->control);
    // OpenSSL frees its per-thread state only as the thread ends, which a detached worker
    // may not reach before the process does; released here, nothing of it outlives the result.
    OPENSSL_thread_stop();
    // Under the lock, so that the owner's destructor either sees the call done or keeps
    // it from happening: the callback never runs into a half-destroyed owner.
    std::lock_guard lock(shared->mutex);
    if (shared->onFinished) shared->onFinished(result);
    shared->result = std::move(result);
    shared->finished.notify_all();
  }).detach();
}

FileHasher::~FileHasher() {
  Cancel();
  std::lock_guard lock(shared_->mutex);
  shared_->onFinished = nullptr;
}

void FileHasher::Cancel() noexcept { shared_->control.cancel = true; }

std::uint64_t FileHasher::BytesDone() const noexcept { return shared_->control.done; }

std::uint64_t FileHasher::TotalBytes() const noexcept { return shared_->control.total; }

HashResult FileHasher::Wait() {
  std::unique_lock lock(shared_->mutex);
  shared_->finished.wait(lock, [this] { return shared_->result.has_value(); });
  return *shared_->result;
}

std::optional<HashResult> FileHasher::WaitFor(std::chrono::milliseconds limit) {
  std::unique_lock lock(shared_->mutex);
  if (!shared_->finished.wait_for(lock, limit, [this] { return shared_->result.has_value(); })) {
    return {};
  }
  return shared_->result;
}

}  // namespace zendra::verify
