/*
 * Tests SHA-1 hashing of files. HashFileSha1 and HashDescriptorSha1 read in blocks, fill a
 * HashControl with progress, and report status, reason, byte count and the digest in upper-case
 * hex. FileHasher runs such a job on a worker thread that its owner can watch, wait on, cancel and
 * leave behind. Where the test must know how far the worker has got, the job reads a pipe, so each
 * write decides how much it can hash, with no clock involved. Failure texts come from the system's
 * error messages and from UnreadableReason, and ParseSha1 decides what counts as a digest.
 */
#include "app/verify/file_sha1.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/verify/file_hasher.h"
#include "app/verify/sha1_text.h"
#include "tests/support/eventually.h"
#include "tests/support/held_hash_job.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/unprivileged_child.h"

namespace zendra::verify {
namespace {

namespace fs = std::filesystem;

using test_support::Eventually;
using test_support::TemporaryFolder;

TEST(HashFileSha1, DigestsOfKnownContentAtEveryBlockBoundary) {
  const struct {
    std::string content;
    const char* sha1;
  } cases[] = {
      {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
      {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
      {std::string(1'000'000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
  };
  TemporaryFolder folder;
  for (const auto& c : cases) {
    const auto file = folder.Write("content", c.content);
    // A block of one byte, a block that does not divide the size, and the default.
    for (const std::size_t blockSize : {std::size_t{1}, std::size_t{7}, kHashBlockSize}) {
      // Only the million-byte content is never hashed a byte at a time.
      if (blockSize == 1 && c.content.size() > 100'000) continue;
      HashControl control;
      const auto result = HashFileSha1(file, control, blockSize);
      EXPECT_EQ(result.status, HashStatus::Done) << result.reason;
      EXPECT_EQ(result.sha1, c.sha1) << c.content.size() << " bytes by " << blockSize;
      EXPECT_EQ(result.bytes, c.content.size());
      // Both progress counters end at the file size.
      EXPECT_EQ(control.done, c.content.size());
      EXPECT_EQ(control.total, c.content.size());
    }
  }
}

TEST(HashFileSha1, SaysWhyAFileCannotBeRead) {
  TemporaryFolder folder;
  const auto locked = folder.Write("locked", "secret");
  // Anyone may reach the file; nobody may read it.
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  // Mode 0 leaves the file readable by root alone, so the open fails in the unprivileged child.
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {(folder.Path() / "missing.iso").string(), "No such file or directory"},
      {folder.Path().string(), "Is a directory"},
      {"", "No such file or directory"},
      {locked, "Permission denied"},
  };
  for (const auto& c : cases) {
    // Root reads a file without permissions: the hash runs without root's rights.
    const auto said = test_support::RunUnprivileged([&] {
      HashControl control;
      const auto result = HashFileSha1(c.path, control);
      return std::string(result.status == HashStatus::Failed ? "failed" : "read") + ": " +
             result.reason + (result.sha1.empty() ? "" : " " + result.sha1);
    });
    // No value means the child could not start or give up root's rights, not that the hash failed.
    ASSERT_TRUE(said.has_value()) << "the hash of " << c.path << " without root's rights";
    EXPECT_EQ(*said, "failed: " + std::string(c.reason)) << c.path;
  }
}

TEST(HashFileSha1, ACancelBeforeTheFirstBlockReadsNothing) {
  TemporaryFolder folder;
  HashControl control;
  // A cancel set before the call stops the hash ahead of any block: nothing is counted and there
  // is no digest.
  control.cancel = true;
  const auto result = HashFileSha1(folder.Write("f", "abc"), control);
  EXPECT_EQ(result.status, HashStatus::Cancelled);
  EXPECT_EQ(result.bytes, 0u);
  EXPECT_TRUE(result.sha1.empty());
}

// A pipe hands the worker exactly the blocks the test writes, so the test knows where the
// worker stands without any clock.
class PipeFeed {
 public:
  // If the pipe cannot be made, both ends stay -1 and Send fails its assertion.
  PipeFeed() {
    int ends[2] = {-1, -1};
    if (::pipe(ends) == 0) {
      reader_ = ends[0];
      writer_ = ends[1];
    }
  }
  ~PipeFeed() {
    Close();
    if (reader_ >= 0) ::close(reader_);
  }
  // What a hasher runs to hash what the pipe gives.
  FileHasher::Job Job() const {
    // The job captures the read end by value and does not own it; the feed closes it, so the feed
    // must outlive the hashing.
    return [reader = reader_](HashControl& control) {
      // This hashes until end of input, which comes only when Close shuts the write end.
      return HashDescriptorSha1(reader, control, kHashBlockSize);
    };
  }
  void Send(const std::string& bytes) const {
    // The whole block must go in one write. A failed assertion here ends only Send, and the test
    // goes on.
    ASSERT_EQ(::write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Close() {
    // Close may run more than once: the end is marked -1 once it is closed.
    if (writer_ >= 0) ::close(writer_);
    writer_ = -1;
  }

 private:
  int reader_ = -1;
  int writer_ = -1;
};

::testing::AssertionResult AwaitBytes(const FileHasher& hasher, std::uint64_t count) {
  // This passes once the hasher has counted at least count bytes, checked by Eventually's polling.
  return Eventually(std::to_string(count) + " bytes hashed",
                    [&] { return hasher.BytesDone() >= count; });
}

// The worker's result; a failure, and a cancel that lets the test end, when none comes.
HashResult AwaitResult(FileHasher& hasher) {
  // On a timeout the failure is recorded and the worker is cancelled so that it stops; the default
  // HashResult lets the caller carry on.
  if (auto result = hasher.WaitFor(test_support::kWaitBound)) return *result;
  ADD_FAILURE() << "waited " << test_support::kWaitBound.count() << " s for the hash in vain";
  hasher.Cancel();
  return {};
}

TEST(FileHasher, ReportsProgressAndFinishesOnItsOwnThread) {
  PipeFeed feed;
  std::mutex mutex;
  int finishedCalls = 0;
  std::thread::id finishedOn;
  HashResult reported;
  {
    FileHasher hasher(feed.Job(), [&](const HashResult& result) {
      // The callback may run on another thread, so every variable it writes is guarded by the
      // mutex.
      std::lock_guard lock(mutex);
      ++finishedCalls;
      finishedOn = std::this_thread::get_id();
      reported = result;
    });
    feed.Send("ab");
    ASSERT_TRUE(AwaitBytes(hasher, 2));
    // While the write end is open the worker still waits for input, so no result is ready.
    EXPECT_FALSE(hasher.WaitFor(std::chrono::milliseconds(0)).has_value());
    feed.Send("c");
    // Closing gives end of input, and the worker finishes with the digest of "abc", sent in two
    // writes.
    feed.Close();
    const auto result = AwaitResult(hasher);
    EXPECT_EQ(result.status, HashStatus::Done);
    EXPECT_EQ(result.sha1, "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(hasher.BytesDone(), 3u);
  }
  // The scope has ended and the hasher with it; the callback has run once, on a thread other than
  // the test's.
  std::lock_guard lock(mutex);
  EXPECT_EQ(finishedCalls, 1);
  EXPECT_NE(finishedOn, std::this_thread::get_id());
  EXPECT_EQ(reported.sha1, "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

TEST(FileHasher, StopsAtTheNextBlockAfterACancel) {
  PipeFeed feed;
  FileHasher hasher(feed.Job(), {});
  feed.Send("first");
  ASSERT_TRUE(AwaitBytes(hasher, 5));
  hasher.Cancel();
  // The worker may be waiting in a read: this block wakes it, and it goes no further.
  feed.Send("second");
  const auto result = AwaitResult(hasher);
  EXPECT_EQ(result.status, HashStatus::Cancelled);
  // At most 11 bytes: the 5 of "first", plus the 6 of "second" if the worker took them before it
  // saw the cancel.
  EXPECT_LE(result.bytes, 11u);
  // A cancelled hash carries no digest.
  EXPECT_TRUE(result.sha1.empty());
}

TEST(FileHasher, ItsOwnerGoesOnWhileTheWorkerIsHeldUp) {
  HeldHashJob worker;
  bool finished = false;
  auto hasher = std::make_unique<FileHasher>(worker.Job(),
                                             [&finished](const HashResult&) { finished = true; });
  hasher->Cancel();
  // Cancelling and destroying the hasher must return while the job is still held, as the next
  // check shows.
  hasher.reset();
  EXPECT_FALSE(worker.Done()) << "the hasher waited for its worker";
  // Once the job is let go, the worker could reach the callback; `finished` staying false shows it
  // did not.
  worker.LetGoAndAwait();
  // Its owner has gone: the result is no longer handed over.
  EXPECT_FALSE(finished);
}

TEST(HashFileSha1, RefusesAnythingButARegularFileWithoutWaiting) {
  TemporaryFolder folder;
  const std::string fifo = (folder.Path() / "image.iso").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      // No writer ever comes: open() would wait for one forever.
      {fifo, "not a regular file but a named pipe"},
      {"/dev/null", "not a regular file but a character device"},
      {"/dev/zero", "not a regular file but a character device"},  // would never end
  };
  for (const auto& c : cases) {
    // UnreadableReason gives the same reason the hasher reports below.
    EXPECT_EQ(UnreadableReason(c.path), c.reason) << c.path;
    FileHasher hasher(c.path);
    // A minute bounds a result that should come at once.
    auto result = hasher.WaitFor(std::chrono::minutes(1));
    if (!result) {
      ADD_FAILURE() << c.path << " is still being read";
      // Lets a worker waiting in open() go, so that the test ends.
      const int writer = ::open(c.path.c_str(), O_WRONLY | O_NONBLOCK);
      hasher.Cancel();
      if (writer >= 0) ::close(writer);
      result = AwaitResult(hasher);
    }
    EXPECT_EQ(result->status, HashStatus::Failed) << c.path;
    EXPECT_EQ(result->reason, c.reason) << c.path;
    // A refused file never gets a total, so TotalBytes stays 0.
    EXPECT_EQ(hasher.TotalBytes(), 0u);
  }
}

TEST(ParseSha1, AcceptsExactlyFortyHexDigits) {
  const struct {
    const char* text;
    const char* expected;  // nullptr: not a digest
  } cases[] = {
      {"a9993e364706816aba3e25717850c26c9cd0d89d", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"A9993E364706816ABA3E25717850C26C9CD0D89D", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"A9993E364706816ABA3E25717850C26C9CD0D89", nullptr},
      {"A9993E364706816ABA3E25717850C26C9CD0D89D0", nullptr},
      {" A9993E364706816ABA3E25717850C26C9CD0D89", nullptr},
      {"G9993E364706816ABA3E25717850C26C9CD0D89D", nullptr},
      {"", nullptr},
      {"没有数据！", nullptr},
  };
  // Only 40 hex digits of either case pass, and they come back upper-case. A space, one digit more
  // or less, a letter past F, empty text or other characters give no value.
  for (const auto& c : cases) {
    const auto parsed = ParseSha1(c.text);
    if (c.expected) {
      EXPECT_EQ(parsed, std::optional<std::string>(c.expected)) << c.text;
    } else {
      EXPECT_FALSE(parsed.has_value()) << c.text;
    }
  }
}

}  // namespace
}  // namespace zendra::verify
