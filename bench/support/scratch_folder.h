#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace zendra::bench {

// A folder of its own under /var/tmp (on disk, where /tmp may be memory), removed with
// what it holds. Empty Path() when it could not be made.
class ScratchFolder {
 public:
  // prefix: the start of the folder's name, which tells whose it is.
  explicit ScratchFolder(const std::string& prefix) {
    std::string pattern = "/var/tmp/" + prefix + "-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = std::filesystem::canonical(pattern);
  }
  ~ScratchFolder() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace zendra::bench
