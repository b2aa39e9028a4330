/*
 * One mutex guards both queues and the ended and closed flags, and one condition variable wakes
 * every waiter after any change. A block moves from empty_ to the filler, then through full_ to
 * the emptier, and back to empty_.
 */
#include "app/verify/block_ring.h"

#include <new>

namespace zendra::verify {

BlockRing::BlockRing(std::size_t blockSize, std::size_t blocks) noexcept : blockSize_(blockSize) {
  try {
    for (std::size_t i = 0; i < blocks; ++i) {
      storage_.emplace_back(new unsigned char[blockSize]);
      blocks_.push_back({storage_.back().get(), 0, 0});
    }
    // Pointers into blocks_ are taken only once it has stopped growing, because push_back may
    // reallocate and move the Blocks.
    for (Block& block : blocks_) empty_.push_back(&block);
  } catch (...) {
    // A failed allocation leaves everything empty, so Ok() reports false rather than offering a
    // partial ring.
    blocks_.clear();
    empty_.clear();
    storage_.clear();
  }
}

BlockRing::Block* BlockRing::Empty() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return closed_ || !empty_.empty(); });
  if (closed_) return nullptr;
  Block* block = empty_.front();
  empty_.pop_front();
  // Clears what the previous round left, so an old length or errno never reaches the emptier.
  block->length = 0;
  block->error = 0;
  return block;
}

void BlockRing::Fill(Block* block) {
  {
    std::lock_guard lock(mutex_);
    full_.push_back(block);
  }
  changed_.notify_all();
}

void BlockRing::End() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

BlockRing::Block* BlockRing::Full(bool wait) {
  std::unique_lock lock(mutex_);
  if (wait) changed_.wait(lock, [this] { return closed_ || ended_ || !full_.empty(); });
  // Closing wins over queued blocks: anything still in full_ is dropped. Without wait, an empty
  // full_ gives nullptr even before End().
  if (closed_ || full_.empty()) return nullptr;
  Block* block = full_.front();
  full_.pop_front();
  return block;
}

void BlockRing::Emptied(Block* block) {
  {
    std::lock_guard lock(mutex_);
    empty_.push_back(block);
  }
  changed_.notify_all();
}

void BlockRing::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

}  // namespace zendra::verify
