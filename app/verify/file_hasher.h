#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/verify/file_sha1.h"

namespace zendra::verify {

// Hashes one file on a worker thread of its own. The owner polls the progress and may
// Cancel(); `onFinished` runs once on the worker thread with the result (a window hands it
// over to its own thread), unless the hasher is gone by then. Destruction cancels and does
// not wait: a worker held up by the file system (a hung network mount, a stalled disk)
// ends on its own, later, while its owner goes on.
class FileHasher {
 public:
  using Finished = std::function<void(const HashResult&)>;
  // What the worker runs: hashing a file, or anything that reports through the control.
  using Job = std::function<HashResult(HashControl&)>;

  explicit FileHasher(std::string path, Finished onFinished = {},
                      std::size_t blockSize = kHashBlockSize);
  FileHasher(Job job, Finished onFinished);
  ~FileHasher();
  FileHasher(const FileHasher&) = delete;
  FileHasher& operator=(const FileHasher&) = delete;

  void Cancel() noexcept;
  std::uint64_t BytesDone() const noexcept;
  std::uint64_t TotalBytes() const noexcept;

  // The result once the worker is done: Wait blocks until then, WaitFor at most `limit`.
  HashResult Wait();
  std::optional<HashResult> WaitFor(std::chrono::milliseconds limit);

 private:
  struct Shared;
  // Held by the worker too, which may outlive the hasher.
  std::shared_ptr<Shared> shared_;
};

}  // namespace zendra::verify
