#include "app/download/part_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

namespace zendra::download {
namespace {

// Large writes, few wake-ups; four of them are all the memory a download holds.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;
constexpr std::size_t kBlocks = 4;
// How long bytes that came slowly may wait for their block to fill: the part and the
// progress shown keep up with a slow site.
constexpr std::chrono::milliseconds kLongestWait{50};
// How often a wait for the digest looks at the cancel.
constexpr std::chrono::milliseconds kCancelLook{20};

int WriteAll(int fd, const unsigned char* data, std::size_t length, std::uint64_t at) noexcept {
  while (length > 0) {
    const ssize_t wrote = ::pwrite(fd, data, length, static_cast<off_t>(at));
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += wrote;
    at += static_cast<std::uint64_t>(wrote);
    length -= static_cast<std::size_t>(wrote);
  }
  return 0;
}

}  // namespace

PartWriter::PartWriter(int fd, std::uint64_t kept, verify::Sha1Digest& sha1,
                       std::atomic<std::uint64_t>& written) noexcept
    : fd_(fd), sha1_(sha1), written_(written), ring_(kBlockSize, kBlocks), given_(kept) {
  written_ = kept;
  if (!ring_.Ok()) return;
  try {
    thread_ = std::thread([this] { Work(); });
    diskStarter_ = std::thread([this] { StartDisk(); });
  } catch (...) {
    if (thread_.joinable()) {
      stopping_ = true;
      ring_.Close();
      thread_.join();
    }
  }
}

PartWriter::~PartWriter() {
  if (filling_ && filling_->length > 0) HandOn();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  progressed_.notify_all();
  ring_.End();
  if (thread_.joinable()) thread_.join();
  if (diskStarter_.joinable()) diskStarter_.join();
}

void PartWriter::StartDisk() {
  // Behind the writer, so that it never waits for the disk's queue: asking the disk to
  // take a range can block for as long as the queue is full.
  std::uint64_t started = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    progressed_.wait(lock, [&] { return stopping_ || written_ > started; });
    if (stopping_) return;
    const std::uint64_t upTo = written_;
    lock.unlock();
    // Only a head start: the sync before the rename tells of any disk error, and finds
    // more to do once this one stopped.
    if (::sync_file_range(fd_, static_cast<off_t>(started), static_cast<off_t>(upTo - started),
                          SYNC_FILE_RANGE_WRITE) != 0)
      return;
    started = upTo;
    lock.lock();
  }
}

void PartWriter::Work() {
  std::unique_ptr<unsigned char[]> readBack;
  std::uint64_t written = written_;
  std::uint64_t hashed = 0;
  for (;;) {
    const bool behind = hashed < written;
    if (verify::BlockRing::Block* block = ring_.Full(!behind)) {
      if (const int error = WriteAll(fd_, block->data, block->length, written)) {
        std::lock_guard lock(mutex_);
        writeError_ = error;
        break;
      }
      if (!behind) {
        sha1_.Add(block->data, block->length);
        hashed += block->length;
      }
      written += block->length;
      ring_.Emptied(block);
    } else if (behind && !stopping_) {
      if (!readBack) readBack.reset(new (std::nothrow) unsigned char[kBlockSize]);
      if (!readBack) {
        std::lock_guard lock(mutex_);
        readError_ = ENOMEM;
        break;
      }
      const std::size_t wanted =
          static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, written - hashed));
      const ssize_t got = ::pread(fd_, readBack.get(), wanted, static_cast<off_t>(hashed));
      if (got <= 0) {
        if (got < 0 && errno == EINTR) continue;
        std::lock_guard lock(mutex_);
        readError_ = got < 0 ? errno : 0;
        shrank_ = got == 0;
        break;
      }
      sha1_.Add(readBack.get(), static_cast<std::size_t>(got));
      hashed += static_cast<std::uint64_t>(got);
    } else {
      break;  // ended, and caught up or told to stop
    }
    {
      std::lock_guard lock(mutex_);
      written_ = written;
      hashed_ = hashed;
    }
    progressed_.notify_all();
  }
  ring_.Close();
  progressed_.notify_all();
}

bool PartWriter::Add(const char* data, std::size_t length) {
  while (length > 0) {
    if (!filling_ && !(filling_ = ring_.Empty())) return false;
    const std::size_t take = std::min(length, ring_.BlockSize() - filling_->length);
    std::memcpy(filling_->data + filling_->length, data, take);
    filling_->length += take;
    given_ += take;
    data += take;
    length -= take;
    if (filling_->length == ring_.BlockSize()) HandOn();
  }
  if (filling_ && std::chrono::steady_clock::now() - handedOn_ >= kLongestWait) HandOn();
  return true;
}

void PartWriter::HandOn() {
  ring_.Fill(filling_);
  filling_ = nullptr;
  handedOn_ = std::chrono::steady_clock::now();
}

bool PartWriter::Failed() const { return writeError_ != 0 || readError_ != 0 || shrank_; }

bool PartWriter::Await(bool hashedToo, const std::atomic<bool>* cancel) {
  if (filling_ && filling_->length > 0) HandOn();
  if (!Ok()) return false;
  std::unique_lock lock(mutex_);
  const auto done = [&] {
    return Failed() || (hashedToo ? hashed_.load() : written_.load()) == given_;
  };
  while (!done()) {
    if (!cancel) {
      progressed_.wait(lock, done);
      break;
    }
    if (progressed_.wait_for(lock, kCancelLook, done)) break;
    if (cancel->load()) return false;
  }
  return !Failed();
}

bool PartWriter::PartFailed() const {
  std::lock_guard lock(mutex_);
  return Failed();
}

bool PartWriter::Flush() { return Await(false, nullptr); }

bool PartWriter::Finish(const std::atomic<bool>& cancel) { return Await(true, &cancel); }

std::string PartWriter::Failure(const std::string& name) const {
  std::lock_guard lock(mutex_);
  if (writeError_ != 0)
    return "cannot write " + name + ": " + std::generic_category().message(writeError_);
  if (!Ok()) return "cannot start writing " + name;
  return "cannot read " + name + ": " +
         (shrank_ ? std::string("it shrank") : std::generic_category().message(readError_));
}

}  // namespace zendra::download
