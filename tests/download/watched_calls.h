#pragma once

// The download's reads of its part as its tests watch them: this test program defines
// pread itself, in front of the C library's, so that a test can hold up a read of the part
// (the rehash of one found) at a point it chooses. Every read is passed on.

#include <chrono>
#include <cstdint>

namespace zendra::download::watched {

// While it stands, the next read of `fd` from `offset` on waits until Release().
class ReadHold {
 public:
  ReadHold(int fd, std::uint64_t offset);
  ~ReadHold() { Release(); }
  ReadHold(const ReadHold&) = delete;
  ReadHold& operator=(const ReadHold&) = delete;

  // True once the read waits; false when none came within `bound`.
  bool AwaitHeld(std::chrono::milliseconds bound) const;
  void Release();
};

}  // namespace zendra::download::watched
