#include "app/verify/file_sha1.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <system_error>

namespace zendra::verify {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const noexcept { return fd_; }
  void Reset(int fd) noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

std::string ErrorText(int error) { return std::generic_category().message(error); }

HashResult Failure(std::string reason, std::uint64_t bytes = 0) {
  return {HashStatus::Failed, {}, bytes, std::move(reason)};
}

std::string UpperHex(const unsigned char* bytes, unsigned count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(count * 2);
  for (unsigned i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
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
    DigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) != 1) {
      return Failure("SHA1 is not available");
    }
    if (blockSize == 0) blockSize = kHashBlockSize;
    const std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[blockSize]);
    if (!buffer) return Failure(ErrorText(ENOMEM));

    std::uint64_t bytes = 0;
    for (;;) {
      if (control.cancel.load(std::memory_order_relaxed)) {
        return {HashStatus::Cancelled, {}, bytes, {}};
      }
      const ssize_t got = ::read(descriptor, buffer.get(), blockSize);
      if (got < 0) {
        if (errno == EINTR) continue;
        return Failure(ErrorText(errno), bytes);
      }
      if (got == 0) break;
      if (EVP_DigestUpdate(context.get(), buffer.get(), static_cast<std::size_t>(got)) != 1) {
        return Failure("SHA1 failed", bytes);
      }
      bytes += static_cast<std::uint64_t>(got);
      control.done.store(bytes, std::memory_order_relaxed);
    }

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return Failure("SHA1 failed");
    // A file that grew or shrank while it was read: the figure shown must be the truth.
    control.total = bytes;
    return {HashStatus::Done, UpperHex(digest, length), bytes, {}};
  } catch (...) {
    return Failure(ErrorText(ENOMEM));
  }
}

}  // namespace zendra::verify
