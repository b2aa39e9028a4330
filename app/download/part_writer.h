#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/verify/block_ring.h"
#include "app/verify/sha1_digest.h"

namespace zendra::download {

// Writes the part and takes its digest on a thread of its own, so that hashing and the
// disk never hold up the reading of the connection: that thread only copies. Bytes are
// hashed in order: from memory as they are written, or, while the digest is behind (a
// part found on disk must be hashed again), read back from the file between writes, so
// that a resumed download fetches while it rehashes.
class PartWriter {
 public:
  // The part `fd` holds `kept` bytes, which `sha1` (fresh) does not hold yet; `written`
  // counts the bytes in the part. The digest is the writer's until Finish() returns true.
  PartWriter(int fd, std::uint64_t kept, verify::Sha1Digest& sha1,
             std::atomic<std::uint64_t>& written) noexcept;
  // Writes what it was given, leaves the digest where it stands, and stops.
  ~PartWriter();
  PartWriter(const PartWriter&) = delete;
  PartWriter& operator=(const PartWriter&) = delete;

  // False when its blocks or its thread could not be had.
  bool Ok() const noexcept { return thread_.joinable(); }
  // Takes a copy of the bytes, which are written once a block is full or 50 ms after
  // the last were handed on, whichever comes first; false once the part failed.
  bool Add(const char* data, std::size_t length);
  // Returns once every byte given is in the part; false when the part failed.
  bool Flush();
  // Returns once the digest holds every byte of the part, or at `cancel`; false when the
  // part failed or the wait was cancelled.
  bool Finish(const std::atomic<bool>& cancel);
  // Whether a write to the part, or a read of it back, failed.
  bool PartFailed() const;
  // Why the part failed, as "cannot write NAME: …" or "cannot read NAME: …".
  std::string Failure(const std::string& name) const;

 private:
  void Work();
  // Starts the disk on what was written, so that the sync before the part is moved into
  // place finds little left to wait for.
  void StartDisk();
  void HandOn();
  // Waits until every byte given is written (and, with `hashedToo`, hashed), the part
  // failed, or `cancel`; true in the first case.
  bool Await(bool hashedToo, const std::atomic<bool>* cancel);
  bool Failed() const;  // under mutex_

  const int fd_;
  verify::Sha1Digest& sha1_;
  std::atomic<std::uint64_t>& written_;
  verify::BlockRing ring_;

  // The adding side's own.
  verify::BlockRing::Block* filling_ = nullptr;
  std::chrono::steady_clock::time_point handedOn_;
  std::uint64_t given_;  // bytes in the part once all that was added is written

  mutable std::mutex mutex_;
  std::condition_variable progressed_;
  std::atomic<std::uint64_t> hashed_{0};
  std::atomic<bool> stopping_{false};  // set under mutex_, for the waits on progressed_
  int writeError_ = 0;                 // under mutex_, like the two below
  int readError_ = 0;
  bool shrank_ = false;
  std::thread thread_;
  std::thread diskStarter_;
};

}  // namespace zendra::download
