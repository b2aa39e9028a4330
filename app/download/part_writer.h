#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "app/verify/block_ring.h"
#include "app/verify/sha1_digest.h"

namespace zendra::download {

// Writes the part and adds its bytes to the digest on a thread of its own, in the order
// they came, a few blocks behind the network: the thread that talks to the site only
// copies them, so hashing and the disk never hold up the reading of the connection.
class PartWriter {
 public:
  // `fd` stands where the bytes go; `sha1` holds the digest of what is before; `done`
  // counts the bytes written and hashed. The digest and the descriptor are the writer's
  // until Flush() returns.
  PartWriter(int fd, verify::Sha1Digest& sha1, std::atomic<std::uint64_t>& done) noexcept;
  ~PartWriter();  // writes what it holds, then stops
  PartWriter(const PartWriter&) = delete;
  PartWriter& operator=(const PartWriter&) = delete;

  // False when its blocks or its thread could not be had.
  bool Ok() const noexcept { return thread_.joinable(); }
  // Takes a copy of the bytes, which are written once a block is full or 50 ms after
  // the last were handed on, whichever comes first; false once a write failed.
  bool Add(const char* data, std::size_t length);
  // Returns once every byte taken is written and hashed: 0, or the errno of the write
  // that failed (after which nothing more is written).
  int Flush();

 private:
  void WriteBlocks();
  void HandOn();

  const int fd_;
  verify::Sha1Digest& sha1_;
  std::atomic<std::uint64_t>& done_;
  verify::BlockRing ring_;
  verify::BlockRing::Block* filling_ = nullptr;  // the adding side's
  std::chrono::steady_clock::time_point handedOn_;
  std::atomic<int> error_{0};
  std::thread thread_;
};

}  // namespace zendra::download
