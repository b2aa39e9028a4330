#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "app/verify/file_descriptor.h"
#include "app/verify/sha1_digest.h"

namespace zendra::testing {

// A folder's entries as a download could change them: what each name is (its inode), how
// long, and the first bytes of it. Two listings are equal when nothing was created,
// truncated, replaced or written there.
struct ListedFile {
  ino_t inode = 0;
  std::uintmax_t size = 0;
  std::string head;  // the first 64 bytes of a regular file
  bool operator==(const ListedFile&) const = default;
};
using FolderListing = std::map<std::string, ListedFile>;

inline FolderListing ListFolder(const std::filesystem::path& folder,
                                const std::set<std::string>& leftOut = {}) {
  FolderListing listing;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (leftOut.contains(name)) continue;
    struct stat status {};
    if (::lstat(entry.path().c_str(), &status) != 0) continue;
    ListedFile& file = listing[name];
    file.inode = status.st_ino;
    file.size = static_cast<std::uintmax_t>(status.st_size);
    if (S_ISREG(status.st_mode)) {
      const verify::FileDescriptor fd(::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC));
      char head[64];
      const ssize_t got = fd.Get() < 0 ? 0 : ::pread(fd.Get(), head, sizeof head, 0);
      if (got > 0) file.head.assign(head, static_cast<std::size_t>(got));
    }
  }
  return listing;
}

inline std::string Describe(const FolderListing& listing) {
  std::string text;
  for (const auto& [name, file] : listing)
    text += name + " (inode " + std::to_string(file.inode) + ", " + std::to_string(file.size) +
            " bytes)\n";
  return text;
}

// The SHA1 of the file as the disk holds it: read through a descriptor of its own after
// its cached pages were dropped, where the kernel lets them go.
inline std::string Sha1OnDisk(const std::filesystem::path& path) {
  const verify::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) return "cannot open " + path.string();
  ::fdatasync(fd.Get());
  ::posix_fadvise(fd.Get(), 0, 0, POSIX_FADV_DONTNEED);
  verify::Sha1Digest sha1;
  std::string block(1 << 20, '\0');
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd.Get(), block.data(), block.size(), at);
    if (got < 0) return "cannot read " + path.string();
    if (got == 0) break;
    sha1.Add(block.data(), static_cast<std::size_t>(got));
    at += got;
  }
  return sha1.Finish();
}

}  // namespace zendra::testing
