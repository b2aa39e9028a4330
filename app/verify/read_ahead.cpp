#include "app/verify/read_ahead.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "app/verify/block_ring.h"

namespace zendra::verify {
namespace {

// Enough to keep the reader a block ahead while one is hashed and one waits.
constexpr std::size_t kBlocksAhead = 4;

// Reads one block of at most `wanted` bytes; false once there is nothing more to read.
bool ReadBlock(int descriptor, std::size_t wanted, BlockRing::Block& block) {
  ssize_t got = 0;
  do {
    got = ::read(descriptor, block.data, wanted);
  } while (got < 0 && errno == EINTR);
  block.error = got < 0 ? errno : 0;
  block.length = got > 0 ? static_cast<std::size_t>(got) : 0;
  return got > 0;
}

}  // namespace

HashedRead HashAhead(int descriptor, Sha1Digest& sha1, HashControl& control,
                     std::size_t blockSize) noexcept {
  HashedRead done;
  struct stat status {};
  const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  BlockRing ring(blockSize, regular ? kBlocksAhead : 1);
  if (!ring.Ok()) {
    done.error = ENOMEM;
    return done;
  }
  const auto fillOne = [&] {
    BlockRing::Block* block = ring.Empty();
    if (!block) return false;
    const bool more = ReadBlock(descriptor, blockSize, *block);
    ring.Fill(block);
    return more;
  };
  std::thread reader;
  if (regular) {
    try {
      reader = std::thread([&] {
        while (fillOne()) {
        }
        ring.End();
      });
    } catch (...) {
      // No second thread to be had: read in between, as for a pipe.
    }
  }
  for (;;) {
    if (control.cancel.load(std::memory_order_relaxed)) {
      done.cancelled = true;
      break;
    }
    if (!reader.joinable() && !fillOne()) ring.End();
    BlockRing::Block* block = ring.Full();
    if (!block) break;
    done.error = block->error;
    if (block->length == 0) break;
    sha1.Add(block->data, block->length);
    done.bytes += block->length;
    control.done.store(done.bytes, std::memory_order_relaxed);
    ring.Emptied(block);
  }
  ring.Close();
  if (reader.joinable()) reader.join();
  return done;
}

}  // namespace zendra::verify
