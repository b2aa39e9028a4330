#include "app/download/image_download.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <memory>
#include <new>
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

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) noexcept {
  return text.size() >= prefix.size() &&
         EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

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
  if (!StartsWithIgnoringCase(text, "bytes ")) return false;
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
  // The part `fd` holds `kept` bytes of an earlier download: they are hashed again while
  // the rest comes.
  Download(const DownloadJob& job, verify::HashControl& control, int fd, std::uint64_t kept)
      : job_(job),
        control_(control),
        fd_(fd),
        writer_(new (std::nothrow) PartWriter(fd, kept, sha1_, control.done)),
        bytes_(kept),
        resumedAt_(kept) {}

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

 private:
  enum class Outcome { Done, Broken, Failed, Cancelled };
  Outcome Attempt(std::string& reason);
  FetchRequest Request();
  // Whether the answer's head promises the bytes asked for; starts over on a whole image.
  bool Decide(const FetchHead& head);
  // Takes a piece of the body into the part.
  bool Take(const char* data, std::size_t length);
  std::string PartFailure() const { return writer_->Failure(BaseName(PartPath(job_.path))); }
  void Fail(std::string reason) {
    if (failure_.empty()) failure_ = std::move(reason);
  }

  const DownloadJob& job_;
  verify::HashControl& control_;
  int fd_;
  verify::Sha1Digest sha1_;
  std::unique_ptr<PartWriter> writer_;  // writes and hashes the part, with sha1_
  std::uint64_t bytes_ = 0;             // came so far: in the part, or on their way to it
  std::uint64_t resumedAt_ = 0;
  std::string validator_;  // the first answer's ETag or Last-Modified

  // Of the attempt under way.
  bool decided_ = false;
  bool asked_range_ = false;
  std::uint64_t arrived_ = 0;
  std::string failure_;
};

bool Download::StartOver(std::string& reason) noexcept {
  const std::string part = BaseName(PartPath(job_.path));
  writer_.reset();
  if (::ftruncate(fd_, 0) != 0) {
    reason = "cannot empty " + part + ": " + ErrorText(errno);
    return false;
  }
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
  if (!writer_->Add(data, length)) {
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
  if (status != 200 && status != 206) {
    Fail("the site answered with status " + std::to_string(status));
    return false;
  }
  // A site that has no image to give often says so on a page of its own, with status 200.
  if (StartsWithIgnoringCase(contentType, "text/html")) {
    Fail("the site sent a web page instead of the image");
    return false;
  }
  const std::string size = std::to_string(job_.size);
  if (status == 206) {
    ContentRange range;
    if (!asked_range_ || !ParseContentRange(contentRange, range) || range.first != bytes_ ||
        range.last + 1 != job_.size || range.total != job_.size) {
      Fail("the site sent the bytes \"" + std::string(contentRange) + "\" where bytes " +
           std::to_string(bytes_) + "-" + std::to_string(job_.size - 1) + "/" + size +
           " were asked");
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
             (StartsWithIgnoringCase(job.url, "https://") ? "https" : "http");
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
  asked_range_ = bytes_ > 0;

  const FetchAnswer answer = Fetch(Request());

  // What came is kept, whatever ends the attempt.
  const bool written = writer_->Flush();
  if (Cancelled()) return Outcome::Cancelled;
  if (!written) {
    reason = PartFailure();
    return Outcome::Failed;
  }
  if (!failure_.empty()) {
    reason = failure_;
    return Outcome::Failed;
  }
  const Outcome broken = arrived_ > 0 ? Outcome::Broken : Outcome::Failed;
  if (!answer.Answered()) {
    reason = TransferFailure(answer, job_);
    return broken;
  }
  if (!decided_ && !Decide(answer.head)) {
    reason = failure_;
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

// Moves the part into place; without `replace` a file that appeared there meanwhile stays.
std::string MoveIntoPlace(const std::string& part, const std::string& path, bool replace) {
  if (replace) {
    if (::rename(part.c_str(), path.c_str()) == 0) return {};
    return ErrorText(errno);
  }
  if (::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return ErrorText(errno);
  // File systems without the exclusive rename still refuse a link over a name.
  if (::link(part.c_str(), path.c_str()) != 0) return ErrorText(errno);
  ::unlink(part.c_str());
  return {};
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
  if (!StartsWithIgnoringCase(job.url, "http://") && !StartsWithIgnoringCase(job.url, "https://"))
    return Failure("the link is not http or https");
  const std::string name = BaseName(job.path);
  struct stat status {};
  if (!job.replace && ::lstat(job.path.c_str(), &status) == 0) return Failure("it exists already");

  const std::string part = PartPath(job.path);
  // Never through a link someone left in its place; not blocked by a FIFO either.
  const verify::FileDescriptor file(::open(
      part.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
  if (file.Get() < 0) {
    const int error = errno;
    return Failure("cannot open " + BaseName(part) + ": " +
                   (error == ELOOP ? std::string("it is a symbolic link") : ErrorText(error)));
  }
  if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
    return Failure("cannot open " + BaseName(part) + ": not a regular file");

  const auto found = static_cast<std::uint64_t>(status.st_size);
  // A part longer than the image is of no use.
  if (found > job.size && ::ftruncate(file.Get(), 0) != 0)
    return Failure("cannot empty " + BaseName(part) + ": " + ErrorText(errno));
  Download download(job, control, file.Get(), found > job.size ? 0 : found);
  if (!download.CanWrite()) return Failure("cannot start writing " + BaseName(part));
  // A download that ends short leaves the part as it stands on disk, which holds less
  // than came when the disk failed.
  const auto leftAsPart = [&](DownloadResult ended) {
    struct stat now {};
    ended.bytes =
        ::fstat(file.Get(), &now) == 0 ? static_cast<std::uint64_t>(now.st_size) : download.Bytes();
    ended.resumedAt = download.ResumedAt();
    return ended;
  };
  const auto stopped = [&](std::string reason) {
    DownloadResult ended = Failure(std::move(reason));
    if (download.Cancelled()) {
      ended.status = DownloadStatus::Cancelled;
      ended.reason.clear();
    }
    return leftAsPart(std::move(ended));
  };
  std::string digest, reason;
  // A part as long as the image either is the image or must come again.
  if (download.Bytes() == job.size) {
    if (!download.Digest(digest, reason)) return stopped(reason);
    if (digest != *expected && !download.StartOver(reason)) return Failure(reason);
  }
  DownloadResult result;
  if (download.Bytes() < job.size) {
    result = download.Receive();
    if (result.status != DownloadStatus::Complete) return leftAsPart(std::move(result));
    if (!download.Digest(digest, reason)) return stopped(reason);
  }
  result.resumedAt = download.ResumedAt();
  result.bytes = job.size;
  result.sha1 = digest;
  if (digest != *expected) {
    result.status = DownloadStatus::Mismatch;
    return result;
  }
  if (::fsync(file.Get()) != 0)
    return Failure("cannot write " + BaseName(part) + ": " + ErrorText(errno), job.size);
  if (std::string error = MoveIntoPlace(part, job.path, job.replace); !error.empty()) {
    return Failure("cannot rename " + BaseName(part) + " to " + name + ": " + error, job.size);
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
