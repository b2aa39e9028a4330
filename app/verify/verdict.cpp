/*
 * Turns a hashing result and the catalogue's candidate digests into a Verdict, and VerifyFile runs
 * the hashing itself on a FileHasher while reporting progress. Candidates are first reduced to
 * those ParseSha1 accepts, kept in the form it returns together with their rows. The string_view
 * overloads wrap one digest as row 0.
 */
#include "app/verify/verdict.h"

#include <algorithm>

#include "app/verify/file_hasher.h"
#include "app/verify/sha1_text.h"

namespace zendra::verify {
namespace {

std::vector<Expected> ValidDigests(const std::vector<Expected>& candidates) {
  std::vector<Expected> valid;
  for (const Expected& candidate : candidates) {
    // Rejected candidates are dropped, and each kept one stores ParseSha1's result with its
    // original row.
    if (const auto digest = ParseSha1(candidate.sha1)) valid.push_back({*digest, candidate.row});
  }
  return valid;
}

}  // namespace

Verdict Judge(const HashResult& result, const std::vector<Expected>& candidates) {
  std::vector<Expected> expected = ValidDigests(candidates);
  // Checked before the status, so with no usable digest even a cancelled or failed hash becomes
  // Unreadable with this reason.
  if (expected.empty()) return {VerdictKind::Unreadable, {}, {}, "not a SHA1 digest"};
  switch (result.status) {
    case HashStatus::Cancelled:
      return {VerdictKind::Cancelled, std::move(expected), {}, {}};
    case HashStatus::Failed:
      return {VerdictKind::Unreadable, std::move(expected), {}, result.reason};
    case HashStatus::Done:
      break;
  }
  // The first match in catalogue order wins, so a digest listed on several rows reports the
  // earliest row.
  const auto match = std::find_if(expected.begin(), expected.end(),
                                  [&result](const Expected& e) { return e.sha1 == result.sha1; });
  // A Match carries only the matched row, while a Mismatch keeps every valid candidate so each can
  // be listed.
  if (match != expected.end()) return {VerdictKind::Match, {*match}, result.sha1, {}};
  return {VerdictKind::Mismatch, std::move(expected), result.sha1, {}};
}

Verdict Judge(const HashResult& result, std::string_view expectedSha1) {
  return Judge(result, std::vector<Expected>{{std::string(expectedSha1), 0}});
}

Verdict VerifyFile(const std::string& path, const std::vector<Expected>& candidates,
                   const ProgressReport& progress, std::chrono::milliseconds interval) {
  // A digest that cannot match is told before the file is read at all.
  if (ValidDigests(candidates).empty()) return Judge({}, candidates);
  FileHasher hasher(path);
  for (;;) {
    // WaitFor gives nothing until the worker finishes, so progress is reported once per interval:
    // at 100 ms, a 5-second hash gives about 50 reports.
    if (auto result = hasher.WaitFor(interval)) return Judge(*result, candidates);
    if (progress) progress(hasher.BytesDone(), hasher.TotalBytes());
  }
}

Verdict VerifyFile(const std::string& path, std::string_view expectedSha1,
                   const ProgressReport& progress, std::chrono::milliseconds interval) {
  return VerifyFile(path, std::vector<Expected>{{std::string(expectedSha1), 0}}, progress,
                    interval);
}

}  // namespace zendra::verify
