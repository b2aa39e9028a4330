#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "app/download/part_file.h"
#include "app/verify/file_sha1.h"

namespace zendra::download {

// One image to fetch into place.
struct DownloadJob {
  std::string url;         // http or https; a redirect may not change the scheme
  std::string sha1;        // the catalogue's digest, 40 hexadecimal digits
  std::uint64_t size = 0;  // the catalogue's size in bytes
  std::string path;        // where the image ends up; it arrives beside it as PATH.part
  bool replace = false;    // an existing file at path may be replaced
  // Each phase's bound: connecting, then each wait for the site's next bytes. A long
  // download is bounded by its stalls only, never by its total time.
  std::chrono::milliseconds phaseTimeout{15000};
};

enum class DownloadStatus { Complete, Mismatch, Failed, Cancelled };

struct DownloadResult {
  DownloadStatus status = DownloadStatus::Failed;
  std::string sha1;             // the digest of what came, once all of it came
  std::uint64_t bytes = 0;      // in PATH.part (or PATH once Complete)
  std::uint64_t resumedAt = 0;  // the size of the part found and kept; 0: from the start
  std::string reason;           // why, when Failed
  PartLeft part = PartLeft::None;  // what became of PATH.part, unless Complete
  // PATH.part is there, but not a download's part: replacing it was not asked for.
  bool foreignPart = false;
  // Not zero: the bytes of an earlier part that the digest did not match; the image was
  // then fetched again from its first byte.
  std::uint64_t startedOverAfter = 0;
};

// PATH.part
std::string PartPath(const std::string& path);

// Fetches the image into PATH.part, hashing its bytes in order as they arrive, and moves
// it to PATH once its size and digest are the catalogue's. The rest of a part found there
// is asked for at once, while the part is hashed again; a broken-off answer is taken up
// where it stopped, a few times. `control` carries the bytes in the part of the size and
// a cancel, seen within 50 ms; a cancelled or failed download leaves the part for the
// next one, synced, or cut back to what is known to be on disk when the disk failed. The
// part is locked while it is written and taken up only when it is the user's own part
// (PartFile). Never throws.
DownloadResult DownloadImage(const DownloadJob& job, verify::HashControl& control) noexcept;

}  // namespace zendra::download
