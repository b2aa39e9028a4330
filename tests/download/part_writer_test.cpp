#include "app/download/part_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "app/verify/file_descriptor.h"
#include "tests/download/watched_calls.h"
#include "tests/support/eventually.h"

namespace zendra::download {
namespace {

namespace fs = std::filesystem;

std::string Bytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

std::string Sha1Of(const std::string& bytes) {
  verify::Sha1Digest sha1;
  sha1.Add(bytes.data(), bytes.size());
  return sha1.Finish();
}

class PartWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zendra-part-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The part, holding `kept`, open as a download opens it.
  int Open(const std::string& kept) {
    std::ofstream(path(), std::ios::binary) << kept;
    file_.Reset(::open(path().c_str(), O_RDWR | O_CLOEXEC));
    return file_.Get();
  }
  std::string path() const { return (dir_ / "zd.iso.part").string(); }
  std::string Contents() const {
    std::ifstream in(path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Hands `bytes` over in pieces of the size a TLS connection gives.
  static void AddInPieces(PartWriter& writer, const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += 16384) {
      ASSERT_TRUE(writer.Add(bytes.data() + at, std::min<std::size_t>(16384, bytes.size() - at)));
    }
  }

  fs::path dir_;
  verify::FileDescriptor file_{-1};
  verify::Sha1Digest sha1_;
  std::atomic<std::uint64_t> written_{0};
  std::atomic<bool> cancel_{false};
};

// What a part held and what came after it end up in the file, and in the digest in order,
// however the rehash of the first and the writing of the second fall together.
TEST_F(PartWriterTest, HashesWhatWasKeptThenWhatCame) {
  const struct {
    const char* what;
    std::size_t kept;
    std::size_t came;
  } cases[] = {
      {"nothing kept", 0, 3 * (1 << 20) + 5},
      {"kept, nothing came", 2 * (1 << 20) + 7, 0},
      {"much kept, then a little", 9 * (1 << 20) + 1, 40'000},
      {"a little kept, then much", 100, 6 * (1 << 20)},
  };
  for (const auto& c : cases) {
    const std::string kept = Bytes(c.kept, 1);
    const std::string came = Bytes(c.came, 2);
    sha1_.Restart();
    PartWriter writer(Open(kept), kept.size(), sha1_, written_);
    ASSERT_TRUE(writer.Ok());
    AddInPieces(writer, came);
    ASSERT_TRUE(writer.Finish(cancel_)) << c.what << ": " << writer.Failure("zd.iso.part");
    EXPECT_EQ(sha1_.Finish(), Sha1Of(kept + came)) << c.what;
    EXPECT_EQ(written_, kept.size() + came.size()) << c.what;
    EXPECT_TRUE(Contents() == kept + came) << c.what;
  }
}

TEST_F(PartWriterTest, WritesWhatCameWhenStoppedBeforeTheDigestCaughtUp) {
  const std::string kept = Bytes(16 * (1 << 20), 3);
  const std::string came = Bytes(1 << 20, 4);
  {
    PartWriter writer(Open(kept), kept.size(), sha1_, written_);
    AddInPieces(writer, came);
  }
  EXPECT_TRUE(Contents() == kept + came);
}

TEST_F(PartWriterTest, SaysWhyThePartFailed) {
  // A part that shrinks under the download while it is hashed again: the rehash has read
  // its first block when something else cuts the file there.
  {
    constexpr std::size_t kBlock = 1 << 20;
    const std::string kept = Bytes(3 * kBlock, 5);
    const int fd = Open(kept);
    watched::ReadHold hold(fd, kBlock);
    PartWriter writer(fd, kept.size(), sha1_, written_);
    ASSERT_TRUE(hold.AwaitHeld(test_support::kWaitBound)) << "the rehash's second read";
    ASSERT_EQ(::ftruncate(fd, kBlock), 0);
    hold.Release();
    EXPECT_FALSE(writer.Finish(cancel_));
    EXPECT_EQ(writer.Failure("zd.iso.part"), "cannot read zd.iso.part: it shrank");
  }
  // A full disk.
  const verify::FileDescriptor full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_GE(full.Get(), 0);
  PartWriter writer(full.Get(), 0, sha1_, written_);
  const std::string block = Bytes(1 << 20, 6);
  EXPECT_TRUE(writer.Add(block.data(), block.size()));
  EXPECT_FALSE(writer.Flush());
  EXPECT_EQ(writer.Failure("zd.iso.part"), "cannot write zd.iso.part: No space left on device");
  EXPECT_FALSE(writer.Add("x", 1));
}

}  // namespace
}  // namespace zendra::download
