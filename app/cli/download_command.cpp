/*
 * Downloads one catalogue file to disk and reports how it ended. DownloadFile checks the row's
 * digest, size and link, works out the target from --output, refuses to replace an existing file
 * without --force, and checks beforehand that the part's name fits its folder. DownloadImage then
 * runs on another thread while this one redraws the progress line from the shared HashControl; for
 * that time Ctrl-C sets the cancel flag through InterruptCancels. The result's status and what
 * became of the part choose the message and the exit status.
 */
#include "app/cli/download_command.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <utility>

#include "app/cli/command_line.h"
#include "app/cli/progress_line.h"
#include "app/cli/terminal_text.h"
#include "app/download/catalogue_cells.h"
#include "app/download/file_name.h"
#include "app/download/image_download.h"
#include "app/verify/sha1_text.h"
#include "platform/http/http_testing.h"

namespace zendra::cli {
namespace {

using std::chrono::milliseconds;

// As the catalogue's own requests wait for each phase.
constexpr milliseconds kPhaseTimeout{15000};
// Both the pause between progress redraws and the longest wait before the first one.
constexpr milliseconds kProgressInterval{200};
// 1 MiB, 1,048,576 bytes.
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// The download an interrupt cancels; a signal handler may only store to it.
std::atomic<std::atomic<bool>*> interruptTarget{nullptr};

// On the first interrupt exchange returns false, so the flag is raised and the download winds
// itself down; on a second the flag is already set and the process ends at once with status 130.
// write and _exit are among the calls POSIX allows in a signal handler.
void OnInterrupt(int) {
  std::atomic<bool>* cancel = interruptTarget.load();
  // With no target set, the signal is ignored.
  if (!cancel) return;
  // A second Ctrl-C does not wait for a disk that is slow to take the part: the part is
  // written in order, so it is a prefix of what came whatever moment ends the program.
  if (cancel->exchange(true)) {
    static constexpr char kMessage[] = "\nzendra: interrupted again; the part is left unsynced\n";
    // sizeof counts the closing null, so one byte fewer is written.
    [[maybe_unused]] const auto wrote = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    ::_exit(kExitInterrupted);
  }
}

// Ctrl-C cancels the download instead of ending the program, so that the part is kept
// whole and the exit status says so.
class InterruptCancels {
 public:
  // The target is stored before the handler is installed, so a signal arriving at once finds it.
  explicit InterruptCancels(std::atomic<bool>& cancel) {
    interruptTarget = &cancel;
    struct sigaction action {};
    action.sa_handler = &OnInterrupt;
    sigemptyset(&action.sa_mask);
    installed_ = ::sigaction(SIGINT, &action, &previous_) == 0;
  }
  // The previous action comes back, only if the install succeeded, before the target is cleared.
  ~InterruptCancels() {
    if (installed_) ::sigaction(SIGINT, &previous_, nullptr);
    interruptTarget = nullptr;
  }
  InterruptCancels(const InterruptCancels&) = delete;
  InterruptCancels& operator=(const InterruptCancels&) = delete;

 private:
  struct sigaction previous_ {};
  bool installed_ = false;
};

// A figure with one decimal, the same in every locale.
std::string OneDecimal(std::uint64_t tenths) {
  // 452 tenths give "45.2".
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// "下载 37%  120/324 MiB  45.2 MiB/s  剩余 0:07"
std::string DownloadProgress(std::uint64_t done, std::uint64_t total, std::uint64_t since,
                             milliseconds elapsed) {
  // A zero total shows 0%; done rounds down and the total up, so 120.9 of 323.1 MiB shows 120/324.
  std::string text = "下载 " + std::to_string(total ? done * 100 / total : 0) + "%  " +
                     std::to_string(done / kMiB) + "/" + std::to_string((total + kMiB - 1) / kMiB) +
                     " MiB";
  // No speed is shown until time has passed and bytes have come since the origin.
  if (elapsed.count() <= 0 || done <= since) return text;
  // Bytes per second: 47,400,000 bytes in 1,000 ms give 47,400,000, times 10 over 1,048,576 gives
  // 452 tenths, "45.2 MiB/s".
  const std::uint64_t perSecond =
      (done - since) * 1000 / static_cast<std::uint64_t>(elapsed.count());
  text += "  " + OneDecimal(perSecond * 10 / kMiB) + " MiB/s";
  if (perSecond > 0) {
    // Seconds left at the current speed, shown as minutes and two-digit seconds: 7 seconds read
    // "0:07".
    const std::uint64_t left = (total - done) / perSecond;
    text += "  剩余 " + std::to_string(left / 60) + ":" + (left % 60 < 10 ? "0" : "") +
            std::to_string(left % 60);
  }
  return text;
}

}  // namespace

int DownloadFile(const Invocation& invocation, CommandContext& context, const FileToFetch& file) {
  // May come back empty; that matters only when the file goes into a folder under this name.
  const std::string name = download::SafeFileName(file.name);
  const auto size = download::ByteCount(file.size);
  const auto sha1 = verify::ParseSha1(file.sha1);
  // Every row check comes before anything on disk is touched.
  if (!sha1) {
    return context.Fail(kExitNoCatalogue, "the catalogue lists no SHA1 digest for " +
                                              Quoted(file.name) + " but " + Quoted(file.sha1));
  }
  if (!size) {
    return context.Fail(kExitNoCatalogue, "the catalogue lists no size in bytes for " +
                                              Quoted(file.name) + " but " + Quoted(file.size));
  }
  if (!download::IsWebLink(file.link)) {
    return context.Fail(kExitNoCatalogue, "the link of " + Quoted(file.name) +
                                              " is not http or https: " + Quoted(file.link));
  }
  std::filesystem::path path;
  std::error_code error;
  // Without --output the file goes into the current folder; an --output that is a folder takes the
  // site's name, anything else is the file's path. An error from is_directory counts as not a
  // folder.
  const bool intoFolder =
      !invocation.output || std::filesystem::is_directory(*invocation.output, error);
  if (intoFolder) {
    if (name.empty()) {
      return context.Fail(kExitNoCatalogue, "the site names the file " + Quoted(file.name) +
                                                ", which cannot be saved: give --output FILE");
    }
    path = invocation.output ? std::filesystem::path(*invocation.output) / name
                             : std::filesystem::path(name);
  } else {
    path = *invocation.output;
  }

  struct stat there {};
  // lstat looks at a symbolic link itself, so a link is not a regular file and --force will not
  // replace it.
  if (::lstat(path.c_str(), &there) == 0) {
    if (!invocation.force) {
      return context.Fail(kExitNoCatalogue, "cannot download " + WithoutControls(path.string()) +
                                                ": it exists already; --force replaces it");
    }
    if (!S_ISREG(there.st_mode)) {
      return context.Fail(kExitNoCatalogue, "cannot download " + WithoutControls(path.string()) +
                                                ": it is not a regular file, and --force "
                                                "replaces a regular file only");
    }
  }
  // The part's name must fit the folder too: found out now, not after the whole image.
  const std::string partName = path.filename().string() + ".part";
  // pathconf returns -1 when it fails or knows no limit, and then the check is skipped.
  const long longest =
      ::pathconf(path.has_parent_path() ? path.parent_path().c_str() : ".", _PC_NAME_MAX);
  if (longest > 0 && partName.size() > static_cast<std::size_t>(longest)) {
    return context.Fail(kExitNoCatalogue,
                        "cannot download " + WithoutControls(path.string()) + ": its part " +
                            WithoutControls(partName) + " would have a name of " +
                            std::to_string(partName.size()) + " bytes, and the folder takes " +
                            std::to_string(longest) + " at most; give --output FILE");
  }

  download::DownloadJob job;
  job.url = file.link;
  job.sha1 = *sha1;
  job.size = *size;
  job.path = path.string();
  job.replace = invocation.force;
  // A positive cap lowers the phase timeout; zero or less leaves 15 seconds.
  const milliseconds cap = TimeoutCap();
  job.phaseTimeout = cap.count() > 0 ? std::min(kPhaseTimeout, cap) : kPhaseTimeout;

  verify::HashControl control;
  download::DownloadResult result;
  {
    // Scoped so that Ctrl-C gets its previous action back and the progress line goes out of scope
    // before any result is written.
    const InterruptCancels interrupt(control.cancel);
    ProgressLine progress(context.err, context.errIsTerminal);
    auto running =
        std::async(std::launch::async, [&] { return download::DownloadImage(job, control); });
    // The speed counts from the first look, past a part found from an earlier download.
    std::optional<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>> origin;
    // wait_for is also the pause between redraws, so a download done within 200 ms shows no
    // progress.
    while (running.wait_for(kProgressInterval) != std::future_status::ready) {
      const auto now = std::chrono::steady_clock::now();
      const std::uint64_t done = control.done.load();
      // The first look fixes the origin, so bytes already in a resumed part do not count towards
      // the speed.
      if (!origin) origin.emplace(now, done);
      progress.ShowText(
          DownloadProgress(done, job.size, origin->second,
                           std::chrono::duration_cast<milliseconds>(now - origin->first)));
    }
    // Returns the result, or rethrows what DownloadImage threw.
    result = running.get();
  }

  const std::string shown = WithoutControls(job.path);
  const std::string part = WithoutControls(download::PartPath(job.path));
  std::string left;
  // Describes what is left of the part; None leaves left empty, and then messages add nothing
  // about the part.
  switch (result.part) {
    case download::PartLeft::Kept:
      left = part + " keeps " + std::to_string(result.bytes) +
             " bytes; the next download goes on from there";
      break;
    case download::PartLeft::CutBack:
      left = part + " is cut back to the " + std::to_string(result.bytes) +
             " bytes known to be on disk; the next download goes on from there";
      break;
    case download::PartLeft::Removed:
      left = part + " is removed: nothing in it is known to be on disk";
      break;
    case download::PartLeft::Disowned:
      left = part + " could be neither cut back nor removed; no download takes it up";
      break;
    case download::PartLeft::None:
      break;
  }
  // Empty unless an earlier part was thrown away for not matching.
  const std::string startedOver =
      result.startedOverAfter > 0
          ? "the " + std::to_string(result.startedOverAfter) +
                " bytes of an earlier part did not match, so the image came again from its "
                "first byte"
          : std::string();
  switch (result.status) {
    case download::DownloadStatus::Complete:
      context.out << shown << ": SHA1 matches " << result.sha1;
      // A resumed download says from which byte it went on.
      if (result.resumedAt > 0) context.out << " (went on after " << result.resumedAt << " bytes)";
      if (!startedOver.empty()) context.out << " (" << startedOver << ")";
      context.out << '\n';
      return kExitSuccess;
    case download::DownloadStatus::Mismatch:
      // The digest is listed against the expected one; a removed part gets its own wording, and
      // anything else is reported through left.
      return context.Fail(kExitNoCatalogue,
                          shown + ": SHA1 does not match\n  expected " + *sha1 + "\n  actual   " +
                              result.sha1 + "\n" + (startedOver.empty() ? "" : startedOver + "\n") +
                              (result.part == download::PartLeft::Removed
                                   ? part + " is removed; the next download starts from nothing"
                                   : left));
    case download::DownloadStatus::Cancelled:
      // Status 130, with what is left of the part when there is anything to say.
      return context.Fail(kExitInterrupted, "interrupted" + (left.empty() ? "" : "; " + left));
    case download::DownloadStatus::Failed:
      break;
  }
  std::string message = "cannot download " + shown + ": " + result.reason;
  // The download found a file at the part's path that it would not take over, and --force replaces
  // it.
  if (result.foreignPart) message += "; --force replaces it";
  if (!startedOver.empty()) message += "; " + startedOver;
  if (!left.empty()) message += "; " + left;
  return context.Fail(kExitNoCatalogue, message);
}

}  // namespace zendra::cli
