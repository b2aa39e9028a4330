#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/verify/file_descriptor.h"

namespace zendra::download {

// The extended attribute that marks a file as a download's part; it holds the first
// answer's validator.
inline constexpr const char* kPartMark = "user.zendra.part";

// What became of PATH.part when a download did not end in place.
enum class PartLeft {
  None,      // there is none: there was none to touch, or it held nothing and went
  Kept,      // synced at its size: the next download goes on from there
  CutBack,   // a write or sync failed: cut back to the bytes known to be on disk
  Removed,   // nothing of it could be trusted, or nothing was in it
  Disowned,  // could be neither cut back nor removed: its mark is taken off, so that no
             // download takes it up again
};

// PATH.part as one download holds it: opened without following a link, locked for as
// long as the download holds it, and taken up only when it is this user's own, of one
// name, and marked as a download's part. Every name it touches it checks to be still the
// file it opened, so that a file put in its place meanwhile is left alone.
class PartFile {
 public:
  // Opens PATH.part, or makes it. `takeOver` lets a file there that carries no mark (a
  // finished file of that name, say) be emptied and used; nothing else is ever taken.
  // Empty with `reason` when the part is refused, `foreign` when only for want of the
  // mark; nothing on disk is changed then.
  static std::optional<PartFile> Open(const std::string& path, bool takeOver, std::string& reason,
                                      bool& foreign) noexcept;

  PartFile(PartFile&&) = default;
  ~PartFile() = default;

  int Fd() const noexcept { return file_->Get(); }
  // The bytes found in it when opened (0 when made, or taken over and emptied).
  std::uint64_t Found() const noexcept { return found_; }
  // Its name alone, for messages.
  const std::string& Name() const noexcept { return name_; }

  // The first answer's validator, kept with the part so that a later download can ask
  // for the rest only if the image did not change; empty when none was kept.
  const std::string& Validator() const noexcept { return validator_; }
  void KeepValidator(const std::string& validator) noexcept;

  // Bytes in it known to be on disk: from here on, a failed write or sync cuts it back
  // to these.
  std::uint64_t Known() const noexcept { return known_; }
  void Emptied() noexcept;  // the download emptied it

  // Syncs it at its size and keeps it; when the sync fails or it holds nothing, it is cut
  // back to the bytes known or removed. Returns what was done, with its size in `bytes`.
  PartLeft Leave(std::uint64_t& bytes) noexcept;
  // After a failed write: cut back to the bytes known, or removed.
  PartLeft CutBack(std::uint64_t& bytes) noexcept;
  // Removes it, when its name still names it; false otherwise.
  bool Remove() noexcept;

  // Syncs it; false with the reason when the disk says it failed.
  bool Sync(std::string& reason) noexcept;
  // Moves the synced part to PATH: over a regular file there with `replace`, else only
  // where nothing is, then syncs the folder. An empty text, or why not; `moved` tells
  // whether PATH now holds the image.
  std::string MoveTo(const std::string& path, bool replace, bool& moved) noexcept;

 private:
  PartFile(std::string path, int fd) noexcept;
  bool StillNamed() const noexcept;

  std::string path_;  // PATH.part
  std::string name_;
  // Held in a box so that a moved PartFile leaves none behind to close.
  std::unique_ptr<verify::FileDescriptor> file_;
  std::uint64_t found_ = 0;
  std::uint64_t known_ = 0;
  std::string validator_;
};

// For the tests alone: the sync the part's file and folder go through (fsync when null),
// so that a test can make it fail as a failing disk does.
using SyncFunction = int (*)(int fd);
void SetSyncForTesting(SyncFunction sync) noexcept;

}  // namespace zendra::download
