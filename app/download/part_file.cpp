#include "app/download/part_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace zendra::download {
namespace {

constexpr const char* kMark = kPartMark;
// Validators longer than this are not kept: an ETag is a few dozen bytes.
constexpr std::size_t kLongestValidator = 1024;

std::atomic<SyncFunction> syncForTesting{nullptr};

int SyncFile(int fd) noexcept {
  if (const SyncFunction sync = syncForTesting.load()) return sync(fd);
  return ::fsync(fd);
}

std::string ErrorText(int error) { return std::generic_category().message(error); }

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Folder(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string OpenFailure(int error) {
  switch (error) {
    case ELOOP:
      return "it is a symbolic link";
    case ENAMETOOLONG:
      return "its name is too long for the folder";
    default:
      return ErrorText(error);
  }
}

}  // namespace

void SetSyncForTesting(SyncFunction sync) noexcept { syncForTesting = sync; }

PartFile::PartFile(std::string path, int fd) noexcept
    : path_(std::move(path)),
      name_(BaseName(path_)),
      file_(new (std::nothrow) verify::FileDescriptor(fd)) {}

std::optional<PartFile> PartFile::Open(const std::string& path, bool takeOver, std::string& reason,
                                       bool& foreign) noexcept {
  foreign = false;
  try {
    const std::string part = path + ".part";
    const auto refuse = [&](const std::string& why) -> std::optional<PartFile> {
      reason = "cannot open " + BaseName(part) + ": " + why;
      return std::nullopt;
    };
    // Looked at before it is opened: opening a device or a FIFO may already do something.
    struct stat seen {};
    int fd = -1;
    bool made = false;
    if (::lstat(part.c_str(), &seen) == 0) {
      if (S_ISLNK(seen.st_mode)) return refuse(OpenFailure(ELOOP));
      if (!S_ISREG(seen.st_mode)) return refuse("it is not a regular file");
      fd = ::open(part.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } else if (errno == ENOENT) {
      // Never writable by others, whatever the umask: such a part is refused.
      fd =
          ::open(part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0664);
      made = fd >= 0;
      // Made by another download between the look and the open.
      if (fd < 0 && errno == EEXIST) return refuse("another download is writing it");
    }
    if (fd < 0) return refuse(OpenFailure(errno));
    PartFile file(part, fd);
    if (!file.file_) {
      ::close(fd);
      return refuse(ErrorText(ENOMEM));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      return refuse(errno == EWOULDBLOCK ? "another download is writing it" : ErrorText(errno));
    }
    // A download that ended took its part away before this one had the lock.
    if (!file.StillNamed()) return refuse("another download is writing it");
    struct stat status {};
    if (::fstat(fd, &status) != 0) return refuse(ErrorText(errno));
    if (!S_ISREG(status.st_mode)) return refuse("it is not a regular file");
    if (status.st_nlink != 1)
      return refuse("it has " + std::to_string(status.st_nlink) +
                    " names, and writing it would change the file under the others");
    if (status.st_uid != ::geteuid()) return refuse("it belongs to another user");
    if ((status.st_mode & S_IWOTH) != 0) return refuse("other users may write it");

    bool marked = made;
    if (!made) {
      char value[kLongestValidator];
      const ssize_t length = ::fgetxattr(fd, kMark, value, sizeof value);
      if (length >= 0) {
        marked = true;
        file.validator_.assign(value, static_cast<std::size_t>(length));
      } else if (errno == ENOTSUP || errno == ERANGE) {
        // A file system without extended attributes: its name is all a part has.
        marked = true;
      } else if (errno != ENODATA) {
        return refuse(ErrorText(errno));
      }
    }
    if (!marked) {
      if (!takeOver) {
        foreign = true;
        reason = "cannot open " + file.name_ + ": it was not left by a download";
        return std::nullopt;
      }
      if (::ftruncate(fd, 0) != 0) return refuse(ErrorText(errno));
      status.st_size = 0;
    }
    if (!marked || made) {
      // Without the mark the next download refuses this part: a folder that takes none
      // loses a resume, never a file.
      ::fsetxattr(fd, kMark, "", 0, 0);
    }
    file.found_ = static_cast<std::uint64_t>(status.st_size);
    // A part is left only once synced: what it holds when found is on disk.
    file.known_ = file.found_;
    return file;
  } catch (...) {
    reason = ErrorText(ENOMEM);
    return std::nullopt;
  }
}

bool PartFile::StillNamed() const noexcept {
  struct stat named {};
  struct stat open {};
  return ::lstat(path_.c_str(), &named) == 0 && ::fstat(Fd(), &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

void PartFile::KeepValidator(const std::string& validator) noexcept {
  if (validator == validator_ || validator.size() > kLongestValidator) return;
  try {
    validator_ = validator;
  } catch (...) {
    return;
  }
  ::fsetxattr(Fd(), kMark, validator.data(), validator.size(), 0);
}

void PartFile::Emptied() noexcept {
  known_ = 0;
  found_ = 0;
}

bool PartFile::Remove() noexcept { return StillNamed() && ::unlink(path_.c_str()) == 0; }

PartLeft PartFile::Leave(std::uint64_t& bytes) noexcept {
  struct stat status {};
  if (::fstat(Fd(), &status) != 0) return CutBack(bytes);
  if (status.st_size == 0) {
    bytes = 0;
    Remove();  // a part with nothing in it is no part
    return PartLeft::None;
  }
  if (SyncFile(Fd()) != 0) return CutBack(bytes);
  known_ = static_cast<std::uint64_t>(status.st_size);
  bytes = known_;
  return PartLeft::Kept;
}

PartLeft PartFile::CutBack(std::uint64_t& bytes) noexcept {
  if (known_ > 0 && ::ftruncate(Fd(), static_cast<off_t>(known_)) == 0 && SyncFile(Fd()) == 0) {
    bytes = known_;
    return PartLeft::CutBack;
  }
  bytes = 0;
  if (Remove()) return PartLeft::Removed;
  ::fremovexattr(Fd(), kMark);
  return PartLeft::Disowned;
}

bool PartFile::Sync(std::string& reason) noexcept {
  if (SyncFile(Fd()) == 0) return true;
  const int error = errno;
  try {
    reason = "cannot write " + name_ + ": " + ErrorText(error);
  } catch (...) {
  }
  return false;
}

std::string PartFile::MoveTo(const std::string& path, bool replace, bool& moved) noexcept {
  moved = false;
  try {
    const std::string name = BaseName(path);
    const std::string cannot = "cannot rename " + name_ + " to " + name + ": ";
    if (!StillNamed()) return cannot + "it was moved or replaced while it was written";
    struct stat there {};
    if (::lstat(path.c_str(), &there) == 0) {
      if (!replace) return cannot + ErrorText(EEXIST);
      if (!S_ISREG(there.st_mode)) return cannot + "--force replaces a regular file only";
    }
    // The image leaves as a file of its own: a part found under its name later must not
    // be taken for a part.
    ::fremovexattr(Fd(), kMark);
    const auto failed = [&](int error) {
      ::fsetxattr(Fd(), kMark, validator_.data(), validator_.size(), 0);
      return cannot + ErrorText(error);
    };
    if (replace) {
      if (::rename(path_.c_str(), path.c_str()) != 0) return failed(errno);
    } else if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) !=
               0) {
      if (errno != EINVAL && errno != ENOSYS) return failed(errno);
      // File systems without the exclusive rename still refuse a link over a name.
      if (::link(path_.c_str(), path.c_str()) != 0) return failed(errno);
      if (::unlink(path_.c_str()) != 0) {
        moved = true;
        return name + " is in place, but " + name_ + " could not be removed: " + ErrorText(errno);
      }
    }
    moved = true;
    // The rename lasts through a power cut only once the folder is on disk too.
    const verify::FileDescriptor folder(
        ::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0 || SyncFile(folder.Get()) != 0)
      return name + " is in place, but its folder could not be synced: " + ErrorText(errno);
    return {};
  } catch (...) {
    return ErrorText(ENOMEM);
  }
}

}  // namespace zendra::download
