#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace zendra::verify {

// A few fixed blocks handed in order between two threads: one fills them, the other
// empties them, and each waits only when the ring leaves it nothing to do. The memory is
// the blocks, made once, however many bytes pass.
class BlockRing {
 public:
  struct Block {
    unsigned char* data = nullptr;
    std::size_t length = 0;  // bytes the filler put in
    int error = 0;           // an errno the filler met instead of bytes
  };

  BlockRing(std::size_t blockSize, std::size_t blocks) noexcept;
  BlockRing(const BlockRing&) = delete;
  BlockRing& operator=(const BlockRing&) = delete;

  // False when the blocks could not be had.
  bool Ok() const noexcept { return !blocks_.empty(); }
  std::size_t BlockSize() const noexcept { return blockSize_; }

  // The filler's side: a block to fill, nullptr once the ring is closed; then Fill() it.
  Block* Empty();
  void Fill(Block* block);
  // Nothing more will be filled: the emptier gets what is there, then nullptr.
  void End();

  // The emptier's side: the next filled block, nullptr once the ring ended and is empty,
  // or closed (and, without `wait`, when none is filled now); then Emptied() it.
  Block* Full(bool wait = true);
  void Emptied(Block* block);

  // Either side gives up: every wait ends, and both sides get nullptr from now on.
  void Close();

 private:
  const std::size_t blockSize_;
  std::vector<std::unique_ptr<unsigned char[]>> storage_;
  std::vector<Block> blocks_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block*> empty_;
  std::deque<Block*> full_;
  bool ended_ = false;
  bool closed_ = false;
};

}  // namespace zendra::verify
