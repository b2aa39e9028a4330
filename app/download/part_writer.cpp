#include "app/download/part_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zendra::download {
namespace {

// Large writes, few wake-ups; four of them are all the memory a download holds.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;
constexpr std::size_t kBlocks = 4;
// How long bytes that came slowly may wait for their block to fill: the part and the
// progress shown keep up with a slow site.
constexpr std::chrono::milliseconds kLongestWait{50};

int WriteAll(int fd, const unsigned char* data, std::size_t length) noexcept {
  while (length > 0) {
    const ssize_t wrote = ::write(fd, data, length);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += wrote;
    length -= static_cast<std::size_t>(wrote);
  }
  return 0;
}

}  // namespace

PartWriter::PartWriter(int fd, verify::Sha1Digest& sha1, std::atomic<std::uint64_t>& done) noexcept
    : fd_(fd), sha1_(sha1), done_(done), ring_(kBlockSize, kBlocks) {
  if (!ring_.Ok()) return;
  try {
    thread_ = std::thread([this] { WriteBlocks(); });
  } catch (...) {
  }
}

PartWriter::~PartWriter() {
  Flush();
  ring_.End();
  if (thread_.joinable()) thread_.join();
}

void PartWriter::WriteBlocks() {
  while (verify::BlockRing::Block* block = ring_.Full()) {
    if (const int error = WriteAll(fd_, block->data, block->length)) {
      error_ = error;
      ring_.Close();
      return;
    }
    // Starts the disk on these bytes now, so that the sync before the part is moved into
    // place finds little left to wait for.
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    if (end >= 0) {
      ::sync_file_range(fd_, end - static_cast<off_t>(block->length),
                        static_cast<off_t>(block->length), SYNC_FILE_RANGE_WRITE);
    }
    sha1_.Add(block->data, block->length);
    done_.fetch_add(block->length, std::memory_order_relaxed);
    ring_.Emptied(block);
  }
}

bool PartWriter::Add(const char* data, std::size_t length) {
  while (length > 0) {
    if (!filling_ && !(filling_ = ring_.Empty())) return false;
    const std::size_t take = std::min(length, ring_.BlockSize() - filling_->length);
    std::memcpy(filling_->data + filling_->length, data, take);
    filling_->length += take;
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

int PartWriter::Flush() {
  if (filling_ && filling_->length > 0) HandOn();
  if (!thread_.joinable()) return ENOMEM;
  ring_.Drain();
  return error_;
}

}  // namespace zendra::download
