/*
 * Tests cover how Judge turns a HashResult and one expected digest, or a list of Expected rows,
 * into a verdict, and how VerifyFile hashes a real file before judging it. A verdict carries a
 * kind, the expected rows it names, the actual digest and, when unreadable, a reason. Digest text
 * is compared without regard to letter case. Text that is not a digest never takes part in the
 * comparison.
 */
#include "app/verify/verdict.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace zendra::verify {
namespace {

// The VerifyFile test shows that a file holding the three bytes "abc" hashes to this digest, so it
// serves as the actual value throughout.
constexpr char kAbc[] = "A9993E364706816ABA3E25717850C26C9CD0D89D";

// A lowercase expected digest still matches. A failed or cancelled hash decides the kind whatever
// the expected text is. A completed hash compared with text that is not a digest is Unreadable,
// not Mismatch.
TEST(Verdict, JudgesWhatTheHashFound) {
  const struct {
    HashResult result;
    const char* expected;
    VerdictKind kind;
  } cases[] = {
      {{HashStatus::Done, kAbc, 3, {}}, kAbc, VerdictKind::Match},
      {{HashStatus::Done, kAbc, 3, {}},
       "a9993e364706816aba3e25717850c26c9cd0d89d",
       VerdictKind::Match},
      {{HashStatus::Done, kAbc, 3, {}},
       "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709",
       VerdictKind::Mismatch},
      {{HashStatus::Failed, {}, 0, "No such file or directory"}, kAbc, VerdictKind::Unreadable},
      {{HashStatus::Cancelled, {}, 0, {}}, kAbc, VerdictKind::Cancelled},
      {{HashStatus::Done, kAbc, 3, {}}, "not a digest", VerdictKind::Unreadable},
  };
  for (const auto& c : cases) {
    const auto verdict = Judge(c.result, c.expected);
    EXPECT_EQ(verdict.kind, c.kind) << c.expected;
    // On a mismatch the verdict keeps both sides, the single expected row and the digest actually
    // found, so a caller can show both.
    if (c.kind == VerdictKind::Mismatch) {
      ASSERT_EQ(verdict.expected.size(), 1u);
      EXPECT_EQ(verdict.expected[0].sha1, c.expected);
      EXPECT_EQ(verdict.actual, kAbc);
    }
    // Both Unreadable causes, a failed read and a malformed expected digest, must explain
    // themselves.
    if (c.kind == VerdictKind::Unreadable) {
      EXPECT_FALSE(verdict.reason.empty());
    }
  }
}

// Rows that share a file's name: the file is the image of any of them.
TEST(Verdict, AFileMatchesAnyOfItsCandidatesTheFirstNamed) {
  // A well-formed digest that differs from kAbc, so it can only ever take part as a failing
  // candidate.
  constexpr char kZeros[] = "0000000000000000000000000000000000000000";
  const HashResult abc{HashStatus::Done, kAbc, 3, {}};
  const struct {
    std::vector<Expected> candidates;
    VerdictKind kind;
    std::vector<std::size_t> rows;  // of the verdict's digests
  } cases[] = {
      {{{kZeros, 1}, {kAbc, 2}}, VerdictKind::Match, {2}},
      {{{kAbc, 2}, {kZeros, 1}}, VerdictKind::Match, {2}},
      // The same digest in two rows: the first given is named.
      {{{kAbc, 3}, {"a9993e364706816aba3e25717850c26c9cd0d89d", 1}}, VerdictKind::Match, {3}},
      {{{kZeros, 1}, {std::string(40, 'F'), 2}}, VerdictKind::Mismatch, {1, 2}},
      // A row whose cell is no digest takes no part.
      {{{"没有数据", 1}, {kAbc, 2}}, VerdictKind::Match, {2}},
      {{{"没有数据", 1}, {kZeros, 2}}, VerdictKind::Mismatch, {2}},
      {{{"没有数据", 1}}, VerdictKind::Unreadable, {}},
      {{}, VerdictKind::Unreadable, {}},
  };
  // A Match names only the matching row, wherever it stands among the candidates. A Mismatch names
  // every valid row in the order given: {kZeros row 1, forty F row 2} gives rows {1, 2}, and {bad
  // cell row 1, kZeros row 2} gives {2}. No valid row leaves nothing to compare, which is
  // Unreadable.
  for (const auto& c : cases) {
    const auto verdict = Judge(abc, c.candidates);
    EXPECT_EQ(verdict.kind, c.kind) << testing::PrintToString(c.rows);
    std::vector<std::size_t> rows;
    for (const auto& expected : verdict.expected) rows.push_back(expected.row);
    EXPECT_EQ(rows, c.rows);
    // Among rows of equal digest the first given is named. Row 3 carries kAbc in upper case, so
    // the named sha1 is kAbc and not the lowercase text of row 1.
    if (c.kind == VerdictKind::Match) {
      EXPECT_EQ(verdict.expected[0].sha1, kAbc);
    }
  }
}

TEST(Verdict, VerifyFileReadsTheFileOnlyForAValidDigest) {
  const auto folder = std::filesystem::temp_directory_path();
  // The process id in the name keeps concurrent test runs from sharing one temporary file.
  const auto file = (folder / ("zendra-verdict-" + std::to_string(::getpid()))).string();
  std::ofstream(file, std::ios::binary) << "abc";

  EXPECT_EQ(VerifyFile(file, kAbc).kind, VerdictKind::Match);
  const auto wrong = VerifyFile(file, "0000000000000000000000000000000000000000");
  EXPECT_EQ(wrong.kind, VerdictKind::Mismatch);
  ASSERT_EQ(wrong.expected.size(), 1u);
  EXPECT_EQ(wrong.expected[0].sha1, "0000000000000000000000000000000000000000");
  EXPECT_EQ(wrong.actual, kAbc);
  EXPECT_EQ(VerifyFile(file + ".missing", kAbc).kind, VerdictKind::Unreadable);
  // The file is missing, yet the reason concerns the digest, so the digest is checked before any
  // attempt to read the file.
  EXPECT_EQ(VerifyFile(file + ".missing", "abc").reason, "not a SHA1 digest");
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace zendra::verify
