#include "app/download/image_download.h"

#include <curl/curl.h>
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
#include "platform/http/curl_library.h"
#include "platform/http/proxy_choice.h"

namespace zendra::download {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A broken-off answer is taken up again this often in one download, each time only after
// bytes came: a site that sends nothing is not asked again.
constexpr int kMaxResumes = 5;
constexpr milliseconds kPollInterval{50};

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
  DownloadResult Fetch();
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
  bool Configure(CURL* easy, char* errorText) const;
  bool Decide(CURL* easy);
  std::string PartFailure() const { return writer_->Failure(BaseName(PartPath(job_.path))); }
  void Fail(std::string reason) {
    if (failure_.empty()) failure_ = std::move(reason);
  }

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self) noexcept;
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self) noexcept;

  const DownloadJob& job_;
  verify::HashControl& control_;
  int fd_;
  CURL* easy_ = nullptr;  // of the attempt under way
  verify::Sha1Digest sha1_;
  std::unique_ptr<PartWriter> writer_;  // writes and hashes the part, with sha1_
  std::uint64_t bytes_ = 0;             // came so far: in the part, or on their way to it
  std::uint64_t resumedAt_ = 0;
  std::string validator_;  // the first answer's ETag or Last-Modified

  // Of the attempt under way.
  std::vector<std::string> headers_;
  bool decided_ = false;
  bool asked_range_ = false;
  std::uint64_t arrived_ = 0;
  std::string failure_;
  Clock::time_point lastActivity_;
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

std::size_t Download::OnHeader(char* data, std::size_t size, std::size_t count,
                               void* self) noexcept {
  auto& download = *static_cast<Download*>(self);
  const std::size_t length = size * count;
  download.lastActivity_ = Clock::now();
  try {
    const std::string_view line = Trimmed(std::string_view(data, length));
    // Each response (a redirect's, the final one) starts its own header block.
    if (line.starts_with("HTTP/")) download.headers_.clear();
    if (!line.empty()) download.headers_.emplace_back(line);
  } catch (...) {
    return 0;
  }
  return length;
}

std::size_t Download::OnBody(char* data, std::size_t size, std::size_t count, void* self) noexcept {
  auto& download = *static_cast<Download*>(self);
  const std::size_t length = size * count;
  download.lastActivity_ = Clock::now();
  if (download.Cancelled()) return 0;
  if (!download.decided_ && !download.Decide(download.easy_)) return 0;
  if (length > download.job_.size - download.bytes_) {
    download.Fail("the site sends more than the catalogue's " + std::to_string(download.job_.size) +
                  " bytes");
    return 0;
  }
  if (!download.writer_->Add(data, length)) {
    download.Fail(download.PartFailure());
    return 0;
  }
  download.bytes_ += length;
  download.arrived_ += length;
  return length;
}

bool Download::Decide(CURL* easy) {
  decided_ = true;
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  std::string_view contentType, contentLength, contentRange, tag, lastModified;
  for (const std::string& line : headers_) {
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

bool Download::Configure(CURL* easy, char* errorText) const {
  const auto set = [&](CURLoption option, auto value) {
    return curl_easy_setopt(easy, option, value) == CURLE_OK;
  };
  const bool https = StartsWithIgnoringCase(job_.url, "https://");
  const ProxyChoice proxy = ChooseProxy(job_.url, {});
  return set(CURLOPT_URL, job_.url.c_str()) && set(CURLOPT_PROTOCOLS_STR, "http,https") &&
         // A redirect to another scheme is refused, from https to http above all.
         set(CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http") &&
         set(CURLOPT_FOLLOWLOCATION, 1L) && set(CURLOPT_MAXREDIRS, 10L) &&
         set(CURLOPT_NOSIGNAL, 1L) &&
         set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(job_.phaseTimeout.count())) &&
         // As the catalogue's own requests: the digest, not the certificate, vouches for
         // the bytes.
         set(CURLOPT_SSL_VERIFYPEER, 0L) && set(CURLOPT_SSL_VERIFYHOST, 0L) &&
         set(CURLOPT_PROXY, proxy.proxy.c_str()) && set(CURLOPT_BUFFERSIZE, 512L * 1024) &&
         set(CURLOPT_ERRORBUFFER, errorText) && set(CURLOPT_HEADERFUNCTION, &Download::OnHeader) &&
         set(CURLOPT_HEADERDATA, const_cast<Download*>(this)) &&
         set(CURLOPT_WRITEFUNCTION, &Download::OnBody) &&
         set(CURLOPT_WRITEDATA, const_cast<Download*>(this));
}

std::string Seconds(milliseconds duration) {
  const auto tenths = duration.count() / 100;
  return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") +
         " s";
}

std::string TransferFailure(CURLcode code, const char* errorText, const DownloadJob& job,
                            bool answered) {
  std::string reason;
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
      reason = std::string("the site redirected to a link that is not ") +
               (StartsWithIgnoringCase(job.url, "https://") ? "https" : "http");
      break;
    case CURLE_TOO_MANY_REDIRECTS:
      return "the site redirected too many times";
    case CURLE_COULDNT_RESOLVE_HOST:
      reason = "the site's name is unknown";
      break;
    case CURLE_COULDNT_RESOLVE_PROXY:
      reason = "the proxy's name is unknown";
      break;
    case CURLE_COULDNT_CONNECT:
      reason = "no connection to the site";
      break;
    case CURLE_OPERATION_TIMEDOUT:
      return "no connection to the site within " + Seconds(job.phaseTimeout);
    default:
      reason = answered ? "the answer broke off" : "the request failed";
      if (*errorText == '\0') return reason + " (" + curl_easy_strerror(code) + ")";
      break;
  }
  return *errorText == '\0' ? reason : reason + " (" + errorText + ")";
}

Download::Outcome Download::Attempt(std::string& reason) {
  headers_.clear();
  decided_ = false;
  arrived_ = 0;
  failure_.clear();
  asked_range_ = bytes_ > 0;

  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(),
                                                                 &curl_easy_cleanup);
  const std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(),
                                                                    &curl_multi_cleanup);
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr,
                                                                      &curl_slist_free_all);
  char errorText[CURL_ERROR_SIZE] = "";
  bool ok = easy && multi && Configure(easy.get(), errorText);
  if (ok && asked_range_) {
    const std::string range = std::to_string(bytes_) + "-";
    ok = curl_easy_setopt(easy.get(), CURLOPT_RANGE, range.c_str()) == CURLE_OK;
    if (ok && !validator_.empty()) {
      headers.reset(curl_slist_append(nullptr, ("If-Range: " + validator_).c_str()));
      ok = headers && curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK;
    }
  }
  if (!ok || curl_multi_add_handle(multi.get(), easy.get()) != CURLM_OK) {
    reason = "the request could not be made";
    return Outcome::Failed;
  }
  easy_ = easy.get();
  lastActivity_ = Clock::now();
  int running = 1;
  bool stalled = false;
  while (true) {
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK || running == 0) break;
    if (Cancelled()) break;
    // Before the first byte the connection is set up and the request waits for its answer.
    const auto limit = arrived_ > 0 || decided_ ? job_.phaseTimeout : 2 * job_.phaseTimeout;
    if (Clock::now() - lastActivity_ > limit) {
      stalled = true;
      break;
    }
    curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(kPollInterval.count()), nullptr);
  }
  CURLcode code = CURLE_OK;
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
    if (message->msg == CURLMSG_DONE) code = message->data.result;
  }
  curl_multi_remove_handle(multi.get(), easy.get());
  easy_ = nullptr;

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
  if (stalled) {
    reason = "the site sent nothing for " + Seconds(job_.phaseTimeout);
    return broken;
  }
  if (running != 0 || code != CURLE_OK) {
    reason = TransferFailure(code, errorText, job_, arrived_ > 0 || decided_ || !headers_.empty());
    return broken;
  }
  if (!decided_ && !Decide(easy.get())) {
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

DownloadResult Download::Fetch() {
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
  if (!EnsureCurlInitialised()) return Failure("the network library could not start");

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
    result = download.Fetch();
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
