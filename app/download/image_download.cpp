#include "app/download/image_download.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/download/part_writer.h"
#include "app/verify/file_descriptor.h"
#include "app/verify/sha1_digest.h"
#include "app/verify/sha1_text.h"
#include "platform/ascii.h"
#include "platform/http/http_fetch.h"

namespace zendra::download {
namespace {

using std::chrono::milliseconds;

// A broken-off answer is taken up again this often in one download, each time only after
// bytes came: a site that sends nothing is not asked again.
constexpr int kMaxResumes = 5;

std::string ErrorText(int error) { return std::generic_category().message(error); }

// "bytes FIRST-LAST/TOTAL"
struct ContentRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::uint64_t total = 0;
};

bool ParseNumber(std::string_view text, std::uint64_t& value) noexcept {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseContentRange(std::string_view text, ContentRange& range) noexcept {
  if (!StartsWithIgnoringAsciiCase(text, "bytes ")) return false;
  text.remove_prefix(6);
  const auto dash = text.find('-');
  const auto slash = text.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash)
    return false;
  return ParseNumber(text.substr(0, dash), range.first) &&
         ParseNumber(text.substr(dash + 1, slash - dash - 1), range.last) &&
         ParseNumber(text.substr(slash + 1), range.total);
}

std::string_view Trimmed(std::string_view text) noexcept {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// The download as it goes: the part on disk, its digest so far, and what the site said.
class Download {
 public:
  // The bytes the part holds from an earlier download are hashed again while the rest
  // comes.
  Download(const DownloadJob& job, verify::HashControl& control, PartFile& part)
      : job_(job),
        control_(control),
        part_(part),
        fd_(part.Fd()),
        writer_(new (std::nothrow) PartWriter(fd_, part.Found(), sha1_, control.done)),
        bytes_(part.Found()),
        resumedAt_(part.Found()),
        validator_(part.Validator()) {}

  bool CanWrite() const noexcept { return writer_ && writer_->Ok(); }
  // Empties the part: what it held is of no use.
  bool StartOver(std::string& reason) noexcept;
  // Fetches the rest of the image, taking up a broken-off answer a few times.
  DownloadResult Receive();
  std::uint64_t Bytes() const noexcept { return bytes_; }
  // Where this download took up an earlier one's part; 0 when it started from nothing.
  std::uint64_t ResumedAt() const noexcept { return resumedAt_; }
  // The digest of the whole part, once all of it is hashed; false when cancelled, or with
  // the reason when the part failed.
  bool Digest(std::string& digest, std::string& reason);
  bool Cancelled() const noexcept { return control_.cancel.load(std::memory_order_relaxed); }
  // Whether a write or read of the part failed: nothing this download wrote is trusted.
  bool DiskFailed() const noexcept { return diskFailed_ || (writer_ && writer_->PartFailed()); }
  // Writes what was handed on and stops, before the part is synced, cut back or moved.
  void StopWriting() noexcept {
    if (writer_ && writer_->PartFailed()) diskFailed_ = true;
    writer_.reset();
  }

 private:
  // Again: the part was started over, and the image is asked for from its first byte.
  enum class Outcome { Done, Broken, Failed, Cancelled, Again };
  Outcome Attempt(std::string& reason);
  FetchRequest Request();
  // Whether the answer's head promises the bytes asked for; starts over on a whole image.
  bool Decide(const FetchHead& head);
  // Takes a piece of the body into the part.
  bool Take(const char* data, std::size_t length);
  std::string PartFailure() const { return writer_ ? writer_->Failure(part_.Name()) : failure_; }
  void Fail(std::string reason) {
    if (failure_.empty()) failure_ = std::move(reason);
  }

  const DownloadJob& job_;
  verify::HashControl& control_;
  PartFile& part_;
  int fd_;
  verify::Sha1Digest sha1_;
  std::unique_ptr<PartWriter> writer_;  // writes and hashes the part, with sha1_
  std::uint64_t bytes_ = 0;             // came so far: in the part, or on their way to it
  std::uint64_t resumedAt_ = 0;
  std::string validator_;  // the first answer's ETag or Last-Modified
  bool diskFailed_ = false;
  bool rangeRefused_ = false;     // of the attempt under way: a 416 to the range asked
  bool startedOverOnce_ = false;  // after a 416

  // Of the attempt under way.
  bool decided_ = false;
  bool asked_range_ = false;
  std::uint64_t arrived_ = 0;
  std::string failure_;
};

bool Download::StartOver(std::string& reason) noexcept {
  const std::string& part = part_.Name();
  StopWriting();
  if (::ftruncate(fd_, 0) != 0) {
    reason = "cannot empty " + part + ": " + ErrorText(errno);
    diskFailed_ = true;
    part_.Emptied();
    return false;
  }
  part_.Emptied();
  sha1_.Restart();
  bytes_ = 0;
  resumedAt_ = 0;
  writer_.reset(new (std::nothrow) PartWriter(fd_, 0, sha1_, control_.done));
  if (!CanWrite()) {
    reason = "cannot start writing " + part;
    return false;
  }
  return true;
}

bool Download::Digest(std::string& digest, std::string& reason) {
  if (!writer_) {
    reason = failure_.empty() ? "cannot start writing " + part_.Name() : failure_;
    return false;
  }
  if (!writer_->Finish(control_.cancel)) {
    if (!Cancelled()) reason = PartFailure();
    return false;
  }
  digest = sha1_.Finish();
  if (digest.empty()) reason = "SHA1 failed";
  return !digest.empty();
}

bool Download::Take(const char* data, std::size_t length) {
  if (Cancelled()) return false;
  if (length > job_.size - bytes_) {
    Fail("the site sends more than the catalogue's " + std::to_string(job_.size) + " bytes");
    return false;
  }
  if (!writer_ || !writer_->Add(data, length)) {
    Fail(PartFailure());
    return false;
  }
  bytes_ += length;
  arrived_ += length;
  return true;
}

bool Download::Decide(const FetchHead& head) {
  decided_ = true;
  const std::int32_t status = head.status;
  std::string_view contentType, contentLength, contentRange, tag, lastModified;
  for (const std::string& line : head.headerLines) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string_view name = Trimmed(std::string_view(line).substr(0, colon));
    const std::string_view value = Trimmed(std::string_view(line).substr(colon + 1));
    if (EqualsIgnoringAsciiCase(name, "Content-Type")) contentType = value;
    if (EqualsIgnoringAsciiCase(name, "Content-Length")) contentLength = value;
    if (EqualsIgnoringAsciiCase(name, "Content-Range")) contentRange = value;
    if (EqualsIgnoringAsciiCase(name, "ETag")) tag = value;
    if (EqualsIgnoringAsciiCase(name, "Last-Modified")) lastModified = value;
  }
  if (status == 416 && asked_range_) {
    rangeRefused_ = true;
    Fail("the site refuses to send the rest of " + part_.Name() + " (status 416)");
    return false;
  }
  if (status == 416 && startedOverOnce_) {
    Fail("the site answered with status 416 again after " + part_.Name() + " was started over");
    return false;
  }
  if (status != 200 && status != 206) {
    Fail("the site answered with status " + std::to_string(status));
    return false;
  }
  // A site that has no image to give often says so on a page of its own, with status 200.
  if (StartsWithIgnoringAsciiCase(contentType, "text/html")) {
    Fail("the site sent a web page instead of the image");
    return false;
  }
  const std::string size = std::to_string(job_.size);
  if (status == 206) {
    ContentRange range;
    if (!asked_range_ || !ParseContentRange(contentRange, range) || range.first != bytes_ ||
        range.last + 1 != job_.size || range.total != job_.size) {
      Fail("the site sent the bytes \"" + std::string(contentRange) + "\" where " +
           (asked_range_ ? "bytes " + std::to_string(bytes_) + "-" + std::to_string(job_.size - 1) +
                               "/" + size + " were asked"
                         : std::string("the whole image was asked")));
      return false;
    }
  } else {
    // The whole image, though the rest was asked for: ranges are not served, or the image
    // changed since the part began.
    if (bytes_ > 0) {
      std::string reason;
      if (!StartOver(reason)) {
        Fail(reason);
        return false;
      }
    }
    std::uint64_t announced = 0;
    if (!contentLength.empty() &&
        (!ParseNumber(contentLength, announced) || announced != job_.size)) {
      Fail("the site sends " + std::string(contentLength) + " bytes where the catalogue lists " +
           size);
      return false;
    }
  }
  // Weak tags may not validate ranges.
  const std::string_view validator = !tag.empty() && !tag.starts_with("W/") ? tag : lastModified;
  if (status == 200 || validator_.empty()) validator_ = std::string(validator);
  part_.KeepValidator(validator_);
  return true;
}

FetchRequest Download::Request() {
  FetchRequest request;
  request.url = job_.url;
  // A redirect to another scheme is refused, from https to http above all.
  request.keepScheme = true;
  // As the catalogue's own requests: the digest, not the certificate, vouches for the bytes.
  request.verifyPeer = false;
  request.verifyHost = false;
  request.connectTimeout = job_.phaseTimeout;
  request.sendTimeout = job_.phaseTimeout;
  request.receiveTimeout = job_.phaseTimeout;
  request.receiveBufferBytes = std::size_t{512} << 10;
  if (asked_range_) {
    request.headers.push_back("Range: bytes=" + std::to_string(bytes_) + "-");
    if (!validator_.empty()) request.headers.push_back("If-Range: " + validator_);
  }
  request.onHead = [this](const FetchHead& head) { return Decide(head); };
  request.onBody = [this](const char* data, std::size_t length) { return Take(data, length); };
  request.stop = [this] { return Cancelled(); };
  return request;
}

std::string Seconds(milliseconds duration) {
  const auto tenths = duration.count() / 100;
  return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") +
         " s";
}

std::string TransferFailure(const FetchAnswer& answer, const DownloadJob& job) {
  std::string reason;
  switch (answer.end) {
    case FetchEnd::SchemeRedirect:
      return std::string("the site redirected to a link that is not ") +
             (StartsWithIgnoringAsciiCase(job.url, "https://") ? "https" : "http");
    case FetchEnd::TooManyRedirects:
      return "the site redirected too many times";
    case FetchEnd::NameUnknown:
      reason = "the site's name is unknown";
      break;
    case FetchEnd::ProxyNameUnknown:
      reason = "the proxy's name is unknown";
      break;
    case FetchEnd::NoConnection:
      reason = answer.failure == SendFailure::ProxyUnreachable ? "no connection to the proxy"
                                                               : "no connection to the site";
      break;
    case FetchEnd::ConnectTimedOut:
      return "no connection to the site within " + Seconds(job.phaseTimeout);
    case FetchEnd::Stalled:
      return answer.awaitedAnswer ? "no answer from the site within " + Seconds(job.phaseTimeout)
                                  : "the site sent nothing for " + Seconds(job.phaseTimeout);
    case FetchEnd::ProxyRefused:
      reason = answer.failure == SendFailure::ProxyAuthentication
                   ? "the proxy wants credentials"
                   : "the proxy refused the way to the site";
      if (answer.proxyStatus != 0) reason += " (" + std::to_string(answer.proxyStatus) + ")";
      return reason;
    case FetchEnd::ProxyChoiceFailed:
      return "the proxy for the link could not be chosen";
    case FetchEnd::Tls:
      reason = "the TLS handshake failed";
      break;
    default:
      reason = answer.answerBegan ? "the answer broke off" : "the request failed";
      break;
  }
  return answer.detail.empty() ? reason : reason + " (" + answer.detail + ")";
}

Download::Outcome Download::Attempt(std::string& reason) {
  decided_ = false;
  arrived_ = 0;
  failure_.clear();
  rangeRefused_ = false;
  asked_range_ = bytes_ > 0;

  const FetchAnswer answer = Fetch(Request());

  // What came is kept, whatever ends the attempt.
  const bool written = writer_ && writer_->Flush();
  if (Cancelled()) return Outcome::Cancelled;
  if (!written) {
    reason = PartFailure();
    return Outcome::Failed;
  }
  // A site may refuse any range: the part is of no use then, once.
  const auto refused = [&] {
    if (!rangeRefused_ || startedOverOnce_) return false;
    startedOverOnce_ = true;
    return StartOver(reason);
  };
  if (!failure_.empty()) {
    if (refused()) return Outcome::Again;
    if (reason.empty()) reason = failure_;
    return Outcome::Failed;
  }
  const Outcome broken = arrived_ > 0 ? Outcome::Broken : Outcome::Failed;
  if (!answer.Answered()) {
    reason = TransferFailure(answer, job_);
    return broken;
  }
  if (!decided_ && !Decide(answer.head)) {
    if (refused()) return Outcome::Again;
    if (reason.empty()) reason = failure_;
    return Outcome::Failed;
  }
  if (bytes_ < job_.size) {
    reason = "the site sent " + std::to_string(bytes_) + " of the catalogue's " +
             std::to_string(job_.size) + " bytes";
    return broken;
  }
  return Outcome::Done;
}

DownloadResult Download::Receive() {
  DownloadResult result;
  for (int resumes = 0;; ++resumes) {
    std::string reason;
    const Outcome outcome = Attempt(reason);
    if (outcome == Outcome::Done) break;
    if (outcome == Outcome::Again) {
      --resumes;
      continue;
    }
    if (outcome == Outcome::Broken && resumes < kMaxResumes) continue;
    result.status =
        outcome == Outcome::Cancelled ? DownloadStatus::Cancelled : DownloadStatus::Failed;
    result.reason = std::move(reason);
    result.bytes = bytes_;
    return result;
  }
  result.status = DownloadStatus::Complete;
  result.bytes = bytes_;
  return result;
}

DownloadResult Failure(std::string reason, std::uint64_t bytes = 0) {
  DownloadResult result;
  result.reason = std::move(reason);
  result.bytes = bytes;
  return result;
}

DownloadResult Run(const DownloadJob& job, verify::HashControl& control) {
  control.done = 0;
  control.total = job.size;
  const auto expected = verify::ParseSha1(job.sha1);
  if (!expected) return Failure("the catalogue lists no SHA1 digest of 40 hexadecimal digits");
  if (job.size == 0) return Failure("the catalogue lists no size");
  if (!StartsWithIgnoringAsciiCase(job.url, "http://") && !StartsWithIgnoringAsciiCase(job.url, "https://"))
    return Failure("the link is not http or https");
  if (job.path.empty() || job.path.back() == '/') return Failure("no file name to save it under");
  struct stat status {};
  if (::lstat(job.path.c_str(), &status) == 0) {
    if (!job.replace) return Failure("it exists already");
    if (!S_ISREG(status.st_mode))
      return Failure("it is not a regular file, and only a regular file is replaced");
  }

  std::string reason;
  bool foreign = false;
  std::optional<PartFile> part = PartFile::Open(job.path, job.replace, reason, foreign);
  if (!part) {
    DownloadResult refused = Failure(std::move(reason));
    refused.foreignPart = foreign;
    return refused;
  }
  // A part longer than the image is of no use.
  if (part->Found() > job.size) {
    if (::ftruncate(part->Fd(), 0) != 0) {
      DownloadResult failed = Failure("cannot empty " + part->Name() + ": " + ErrorText(errno));
      part->Emptied();
      failed.part = part->CutBack(failed.bytes);
      return failed;
    }
    part->Emptied();
  }
  Download download(job, control, *part);
  // A download that ends short leaves the part synced; after a failed write or sync, only
  // what is known to be on disk.
  const auto leftAsPart = [&](DownloadResult ended) {
    const bool diskFailed = download.DiskFailed();
    download.StopWriting();
    ended.part =
        diskFailed || download.DiskFailed() ? part->CutBack(ended.bytes) : part->Leave(ended.bytes);
    ended.resumedAt = download.ResumedAt();
    return ended;
  };
  if (!download.CanWrite()) return leftAsPart(Failure("cannot start writing " + part->Name()));
  const auto stopped = [&](std::string reason) {
    DownloadResult ended = Failure(std::move(reason));
    if (download.Cancelled()) {
      ended.status = DownloadStatus::Cancelled;
      ended.reason.clear();
    }
    return leftAsPart(std::move(ended));
  };
  std::string digest;
  // A part as long as the image either is the image or must come again.
  if (download.Bytes() == job.size) {
    if (!download.Digest(digest, reason)) return stopped(reason);
    if (digest != *expected && !download.StartOver(reason)) return leftAsPart(Failure(reason));
  }
  DownloadResult result;
  std::uint64_t startedOverAfter = 0;
  while (download.Bytes() < job.size) {
    result = download.Receive();
    if (result.status != DownloadStatus::Complete) {
      result.startedOverAfter = startedOverAfter;
      return leftAsPart(std::move(result));
    }
    if (!download.Digest(digest, reason)) return stopped(reason);
    // Bytes of an earlier part spoiled the digest: the image comes again, once, whole.
    if (digest == *expected || download.ResumedAt() == 0 || startedOverAfter > 0) break;
    startedOverAfter = download.ResumedAt();
    if (!download.StartOver(reason)) return leftAsPart(Failure(reason));
  }
  result.resumedAt = download.ResumedAt();
  result.startedOverAfter = startedOverAfter;
  result.bytes = job.size;
  result.sha1 = digest;
  download.StopWriting();
  if (digest != *expected) {
    // Not a prefix of the image: nothing of it is of use.
    result.status = DownloadStatus::Mismatch;
    result.part = part->Remove() ? PartLeft::Removed : part->CutBack(result.bytes);
    if (result.part == PartLeft::Removed) result.bytes = 0;
    return result;
  }
  if (!part->Sync(reason)) {
    DownloadResult failed = Failure(std::move(reason));
    failed.part = part->CutBack(failed.bytes);
    return failed;
  }
  bool moved = false;
  if (std::string error = part->MoveTo(job.path, job.replace, moved); !error.empty()) {
    DownloadResult failed = Failure(std::move(error), moved ? 0 : job.size);
    failed.part = moved ? PartLeft::None : PartLeft::Kept;
    return failed;
  }
  result.status = DownloadStatus::Complete;
  return result;
}

}  // namespace

std::string PartPath(const std::string& path) { return path + ".part"; }

DownloadResult DownloadImage(const DownloadJob& job, verify::HashControl& control) noexcept {
  try {
    return Run(job, control);
  } catch (...) {
    return Failure(ErrorText(ENOMEM));
  }
}

}  // namespace zendra::download
