#pragma once

#include <cstdint>

#include "app/verify/file_sha1.h"
#include "app/verify/sha1_digest.h"

namespace zendra::verify {

struct HashedRead {
  std::uint64_t bytes = 0;  // read and hashed
  int error = 0;            // the errno of the read that failed
  bool cancelled = false;
};

// Adds to `sha1` what `descriptor` gives from where it stands to its end, counting the
// bytes in `control.done`, and stops between two blocks once
// `control.cancel` is seen. A regular file is read on a second thread a few blocks ahead
// of the hashing, which hides the copy out of the page cache and the waits for the disk;
// anything else is read in between, as a pipe's read may never come back.
HashedRead HashAhead(int descriptor, Sha1Digest& sha1, HashControl& control,
                     std::size_t blockSize = kHashBlockSize) noexcept;

}  // namespace zendra::verify
