#include "app/verify/file_sha1.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "app/verify/file_descriptor.h"
#include "app/verify/read_ahead.h"
#include "app/verify/sha1_digest.h"

namespace zendra::verify {
namespace {

std::string ErrorText(int error) { return std::generic_category().message(error); }

HashResult Failure(std::string reason, std::uint64_t bytes = 0) {
  return {HashStatus::Failed, {}, bytes, std::move(reason)};
}

// What a file that is not regular is, for the reason that refuses it.
std::string NotRegular(mode_t mode) {
  if (S_ISDIR(mode)) return ErrorText(EISDIR);
  const char* kind = S_ISFIFO(mode)   ? "a named pipe"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "no file";
  return std::string("not a regular file but ") + kind;
}

// Opens `path` for hashing into `file`; returns why it cannot be, empty when it can. Looked
// at before it is opened, so that no device is opened at all, and again once it is open
// (without blocking, should a FIFO have taken its place), so that what is read is what
// was looked at.
std::string OpenForReading(const std::string& path, FileDescriptor& file, struct stat& status) {
  if (::stat(path.c_str(), &status) != 0) return ErrorText(errno);
  if (!S_ISREG(status.st_mode)) return NotRegular(status.st_mode);
  file.Reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Get() < 0) return ErrorText(errno);
  if (::fstat(file.Get(), &status) != 0) return ErrorText(errno);
  if (!S_ISREG(status.st_mode)) return NotRegular(status.st_mode);
  return {};
}

}  // namespace

std::string UnreadableReason(const std::string& path) noexcept {
  try {
    FileDescriptor file(-1);
    struct stat status {};
    return OpenForReading(path, file, status);
  } catch (...) {
    return ErrorText(ENOMEM);
  }
}

HashResult HashFileSha1(const std::string& path, HashControl& control,
                        std::size_t blockSize) noexcept {
  try {
    control.done = 0;
    control.total = 0;
    FileDescriptor file(-1);
    struct stat status {};
    if (std::string reason = OpenForReading(path, file, status); !reason.empty()) {
      return Failure(std::move(reason));
    }
    control.total = static_cast<std::uint64_t>(status.st_size);
    // Doubles the kernel's read-ahead, which is what keeps a cold disk busy while we hash.
    ::posix_fadvise(file.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return HashDescriptorSha1(file.Get(), control, blockSize);
  } catch (...) {
    return Failure(ErrorText(ENOMEM));
  }
}

HashResult HashDescriptorSha1(int descriptor, HashControl& control,
                              std::size_t blockSize) noexcept {
  try {
    Sha1Digest sha1;
    if (!sha1.Ok()) return Failure("SHA1 is not available");
    if (blockSize == 0) blockSize = kHashBlockSize;
    const HashedRead read = HashAhead(descriptor, sha1, control, blockSize);
    if (read.cancelled) return {HashStatus::Cancelled, {}, read.bytes, {}};
    if (read.error != 0) return Failure(ErrorText(read.error), read.bytes);
    std::string digest = sha1.Finish();
    if (digest.empty()) return Failure("SHA1 failed", read.bytes);
    // A file that grew or shrank while it was read: the figure shown must be the truth.
    control.total = read.bytes;
    return {HashStatus::Done, std::move(digest), read.bytes, {}};
  } catch (...) {
    return Failure(ErrorText(ENOMEM));
  }
}

}  // namespace zendra::verify
