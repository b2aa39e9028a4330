#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/verify/file_sha1.h"

namespace zendra::verify {

enum class VerdictKind { Match, Mismatch, Unreadable, Cancelled };

// A digest a file is checked against: the SHA1 cell of a catalogue row, or one given.
struct Expected {
  std::string sha1;
  std::size_t row = 0;  // the row's number in its list, from 1; 0 for a digest given
};

// What checking one file against its candidate digests found.
struct Verdict {
  VerdictKind kind = VerdictKind::Unreadable;
  // The digests compared with, upper case, in the order given; on a match only the one
  // that matched.
  std::vector<Expected> expected;
  std::string actual;  // the file's digest when it was read to the end
  std::string reason;  // why there is no answer, when Unreadable
};

// Judges a finished hash against `candidates`: the file matches when it matches any of
// them, the first such one named; candidates that are not 40 hexadecimal digits (any
// case) are left out.
Verdict Judge(const HashResult& result, const std::vector<Expected>& candidates);
Verdict Judge(const HashResult& result, std::string_view expectedSha1);

// Hashes `path` on a worker thread and judges it; meanwhile `progress` is called on the
// calling thread every `interval` with the bytes done and the file's size.
using ProgressReport = std::function<void(std::uint64_t done, std::uint64_t total)>;
Verdict VerifyFile(const std::string& path, const std::vector<Expected>& candidates,
                   const ProgressReport& progress = {},
                   std::chrono::milliseconds interval = std::chrono::milliseconds(200));
Verdict VerifyFile(const std::string& path, std::string_view expectedSha1,
                   const ProgressReport& progress = {},
                   std::chrono::milliseconds interval = std::chrono::milliseconds(200));

}  // namespace zendra::verify
