#include "site/sample_site.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <string_view>
#include <thread>

#include "site/catalogue_answers.h"
#include "site/connection_sockets.h"
#include "site/form_body.h"
#include "site/headers/header_order.h"
#include "site/home_page.h"
#include "site/image_content.h"
#include "site/tls/self_signed_certificate.h"

namespace zendra::site {
namespace {

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";
// Enough workers for a browser, a benchmark client and a few stalled connections at once.
constexpr std::size_t kWorkers = 16;
// Passed to set_payload_max_length in Start: caps the request bodies the library will take, at 1
// MiB.
constexpr std::size_t kMaxRequestBody = 1 << 20;

// ASCII-only comparison without regard to case, used because logged headers are a plain list
// rather than the library's map; the cast to unsigned char keeps bytes above 127 in the range
// tolower accepts.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Strips spaces only, which is what the "; " separators between cookie items leave behind.
std::string_view Trim(std::string_view text) noexcept {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// True when one of the Cookie headers carries a non-empty `zd_visit`: the mark of a
// client that took the cookies of the redirect page.
bool HasVisitCookie(const httplib::Request& request) {
  // A client may send several Cookie headers; each is searched in the order it arrived.
  for (const std::string& header : HeaderValues(request.headers, "Cookie")) {
    std::string_view items = header;
    while (!items.empty()) {
      const auto end = items.find(';');
      const auto item = Trim(items.substr(0, end));
      // The size test needs at least one character after the name, so "zd_visit=" alone does not
      // count. Example: "a=1; zd_visit=ab" splits into "a=1" and "zd_visit=ab", and the second
      // returns true.
      if (item.size() > 9 && item.substr(0, 9) == "zd_visit=") return true;
      // The last item has no ';'; substr(0, npos) above already took the rest, so the loop ends
      // here.
      if (end == std::string_view::npos) break;
      items.remove_prefix(end + 1);
    }
  }
  return false;
}

// The details answer for DetailsFault::Script: its result is a JavaScript function call, not JSON
// data.
std::string ScriptAnswer() {
  return "{\"result\":(function(){return {\"FileName\":\"injected.exe\"};})()}";
}

// When request.ssl is null there is no socket to cut and nothing happens.
void DropConnectionOf(const httplib::Request& request) noexcept {
  if (request.ssl) DropConnection(SSL_get_fd(request.ssl));
}

// -1 is never a key of the connection table, because Handle notes only sockets >= 0, so Forget and
// Answered then find nothing.
int SocketOf(const httplib::Request& request) noexcept {
  return request.ssl ? SSL_get_fd(request.ssl) : -1;
}

// Still the connection that was answered, and the client has neither sent anything nor
// closed it: the library's worker waits on it without touching its TLS state.
bool StillIdle(int socket, int remotePort) noexcept {
  // The socket number may since belong to another connection; a matching remote port ties it to
  // the one that was noted.
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
      peer.sin_family != AF_INET || ntohs(peer.sin_port) != remotePort)
    return false;
  // A zero timeout only probes: pending bytes or a peer hang-up (Linux's POLLRDHUP) make poll
  // return 1, so only 0 means still idle.
  pollfd check{socket, POLLIN | POLLRDHUP, 0};
  return poll(&check, 1, 0) == 0;
}

// Writes straight onto the TLS stream, past the library, while its worker waits on the connection.
void WriteAll(SSL* ssl, const std::string& bytes) noexcept {
  if (!bytes.empty()) SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()));
}

void ApplyIdleFault(IdleFault fault, SSL* ssl, int socket, const std::string& unaskedBody) {
  switch (fault) {
    case IdleFault::None:
      return;
    case IdleFault::Timeout408:
      WriteAll(ssl,
               "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
      // The 408 answer is followed by everything Close does: the close notice and the socket
      // shutdown.
      [[fallthrough]];
    case IdleFault::Close:
      // Sends the TLS close notice.
      SSL_shutdown(ssl);
      // The worker then reads the end of the stream and closes its socket.
      shutdown(socket, SHUT_RDWR);
      return;
    // A complete 200 answer with an exact Content-Length; the connection stays open afterwards.
    case IdleFault::UnaskedAnswer:
      WriteAll(ssl, "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(kJson) +
                        "\r\nContent-Length: " + std::to_string(unaskedBody.size()) + "\r\n\r\n" +
                        unaskedBody);
      return;
    // Only the close notice goes out; the socket stays open and the worker keeps reading it.
    case IdleFault::CloseNotice:
      SSL_shutdown(ssl);
      return;
  }
}

// A validator that changes with the image's content: its digest, and the revision a
// test sets to say the image changed.
std::string ImageTag(const CatalogueFile& file, int revision) {
  // The first 16 hex digits of the digest, a dash and the revision, in quotes. Example: revision 2
  // gives "\"<16 digits>-2\"". ImageSha1 resumes from a saved midstate when one matches the shared
  // length, so only the rest of the file is hashed.
  return "\"" + ImageSha1(file.fileName, file.size).substr(0, 16) + "-" +
         std::to_string(revision) + "\"";
}

constexpr const char* kUnavailablePage =
    "<!DOCTYPE html><html><head><title>Service unavailable</title></head>"
    "<body><h1>The service is unavailable</h1><p>Please try again later.</p></body></html>";

}  // namespace

// First match regardless of case; an empty string both for a missing header and for an empty
// value.
std::string LoggedRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoringCase(key, name)) return value;
  }
  return {};
}

// The library's handler and logger hold a raw pointer to this, so it must outlive the server; Stop
// joins the listener before resetting it.
struct SampleSite::State {
  // homePage is built from catalogue, which is declared first and so is initialised first.
  // random_device makes the tokens differ from run to run.
  explicit State(Catalogue content)
      : catalogue(std::move(content)),
        homePage(HomePage(catalogue)),
        random(std::random_device{}()) {}

  void Handle(const httplib::Request& request, httplib::Response& response);
  // Takes the request's connection out of the table, so the idle watcher never faults it.
  void Forget(const httplib::Request& request);
  // Called by the library once an answer is out.
  void Answered(const httplib::Request& request);
  // Faults every connection that lies idle once no answer is on its way out.
  int FaultIdle(IdleFault fault, const std::string& unaskedBody);
  void WatchIdleConnections();
  struct Connection;
  // Takes the connections idle since `before` out of the watch; the mutex is held.
  std::vector<std::pair<int, Connection>> TakeIdle(std::chrono::steady_clock::time_point before);
  int Fault(const std::vector<std::pair<int, Connection>>& idle, IdleFault fault,
            const std::string& unaskedBody);
  void Answer(const httplib::Request& request, httplib::Response& response, DetailsFault fault);
  // The image's bytes, made while they are sent, whole or the one range asked for.
  void ServeImage(const CatalogueFile& file, const httplib::Request& request,
                  httplib::Response& response);
  // Sends the reply's body a byte at a time; stops when the site stops.
  void Trickle(httplib::Response& response, Reply reply);
  // 24 hex digits, 96 random bits. It locks the mutex because all workers share the one generator.
  std::string RandomToken();
  std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port.load()) + "/"; }
  // Takes the mutex, so it must not be called while the mutex is held: std::mutex is not
  // recursive. BaseUrl reads the atomic port and takes no lock.
  std::string LinkBase() const {
    std::lock_guard lock(mutex);
    return linkBase.empty() ? BaseUrl() : linkBase;
  }

  // Const after construction and read without the mutex.
  const Catalogue catalogue;
  const std::string homePage;
  SelfSignedCertificate certificate;

  // Guards every field from here to idleFaultsDone. The catalogue and the home page are const; the
  // threads and atomics below it are used outside the mutex.
  mutable std::mutex mutex;
  std::condition_variable wake;  // releases latency waits and stalls when the site stops
  bool stopping = false;
  std::chrono::milliseconds latency{0};
  // The 1-based count of GetProduct posts that gets `fault`. Handle raises detailsSeen before
  // comparing, so the first value it compares is 1 and a faultAt of 0 never matches.
  int faultAt = 0;
  DetailsFault fault = DetailsFault::None;
  int detailsSeen = 0;
  // Requests are dropped unanswered while set. It is read after a request's waits, so it also
  // catches requests already waiting out their latency.
  bool silent = false;
  bool stall = false;
  ImageFaults imageFaults;
  std::string linkBase;
  // Copied under the lock in Handle and called outside it, so a test may replace it while a call
  // runs.
  Responder responder;
  // Grows with every request until ClearLog.
  std::vector<LoggedRequest> log;

  // The connections the site answers on, by socket, while it may fault them idle.
  struct Connection {
    // The library's TLS state for the connection, used only while the connection lies idle.
    SSL* ssl = nullptr;
    int remotePort = 0;
    // True from Handle until the logger reports the answer out.
    bool answering = true;
    std::chrono::steady_clock::time_point idleSince;
  };
  // Keyed by socket descriptor. Descriptors are reused after a close, hence the checks on ssl and
  // on the remote port.
  std::map<int, Connection> connections;
  // Notified when the table or the idle settings change, when faults are done and when the site
  // stops; the watcher, FaultIdle and WaitForIdleFaults wait on it.
  std::condition_variable connectionsChanged;
  IdleFault idleFault = IdleFault::None;
  std::chrono::milliseconds idleAfter{0};
  std::string idleBody;
  // Counts up from construction and is never reset; WaitForIdleFaults compares against it.
  int idleFaultsDone = 0;
  std::thread idleWatcher;
  std::mt19937_64 random;

  std::unique_ptr<httplib::SSLServer> server;
  std::thread listener;
  // Set once listen_after_bind returns, whether listening failed at once or the server stopped.
  std::atomic<bool> listenerDone{false};
  // 0 while the site is stopped.
  std::atomic<int> port{0};
};

std::string SampleSite::State::RandomToken() {
  std::lock_guard lock(mutex);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  // Each digit takes the low 4 bits of a fresh 64-bit draw.
  for (int i = 0; i < 24; ++i) token += kDigits[random() & 15];
  return token;
}

void SampleSite::State::Handle(const httplib::Request& request, httplib::Response& response) {
  LoggedRequest logged{request.method, request.path, request.body, {}, request.remote_port,
                       std::chrono::steady_clock::now()};
  // Copied before the lock is taken, with each header name's repeats in arrival order.
  logged.headers = HeadersAsArrived(request.headers);

  Responder ask;
  DetailsFault answerFault = DetailsFault::None;
  bool drop = false;
  {
    std::unique_lock lock(mutex);
    // Logged before any fault, so dropped and stalled requests are in the log too.
    log.push_back(logged);
    // A connection the site has sent its close notice on can send no answer.
    const int socket = SocketOf(request);
    // Noted anew on every request: the new Connection has answering true, and overwriting also
    // replaces an entry left by an earlier connection on the same descriptor.
    if (socket >= 0 && !(SSL_get_shutdown(request.ssl) & SSL_SENT_SHUTDOWN)) {
      // The worker that owns it waits without touching it while the connection lies idle.
      connections[socket] = Connection{const_cast<SSL*>(request.ssl), request.remote_port};
    }
    ask = responder;
    // The count rises only for GetProduct posts, because && stops before the increment otherwise.
    // Example: FailDetails(3, Fail) gives the third such post a 500, and the fourth is answered
    // normally.
    if (request.method == "POST" && request.path == "/Category/GetProduct" &&
        ++detailsSeen == faultAt) {
      answerFault = fault;
    }
    // wait_for releases the mutex while it waits; stopping ends the wait early.
    if (latency.count() > 0) wake.wait_for(lock, latency, [&] { return stopping; });
    // A stalled request is never answered, even when the stall is lifted meanwhile.
    const bool stalled = stall;
    if (stalled) wake.wait(lock, [&] { return stopping || !stall; });
    // Stopping, silence and a stall all end in a drop without an answer.
    drop = stopping || silent || stalled;
  }
  // Forget runs before the cut, so the watcher cannot act on a socket that is closing.
  if (drop) {
    Forget(request);
    DropConnectionOf(request);
    return;
  }
  if (ask) {
    // An empty reply from the responder falls through to the site's own answer.
    if (auto reply = ask(logged)) {
      if (reply->dropConnection) {
        Forget(request);
        DropConnectionOf(request);
        return;
      }
      response.status = reply->status;
      AddHeaders(response.headers, reply->headers);
      if (reply->trickle.count() > 0) {
        Trickle(response, std::move(*reply));
      } else if (reply->contentType.empty()) {
        response.body = std::move(reply->body);
      } else {
        response.set_content(std::move(reply->body), reply->contentType.c_str());
      }
      return;
    }
  }
  Answer(request, response, answerFault);
}

// The notify makes a FaultIdle waiting for answers in flight check the table again.
void SampleSite::State::Forget(const httplib::Request& request) {
  {
    std::lock_guard lock(mutex);
    connections.erase(SocketOf(request));
  }
  connectionsChanged.notify_all();
}

// Run by the library's logger once an answer is written. A socket missing from the table, or now
// holding another TLS state, means a dropped or different connection, and it is left alone.
void SampleSite::State::Answered(const httplib::Request& request) {
  {
    std::lock_guard lock(mutex);
    const auto found = connections.find(SocketOf(request));
    if (found == connections.end() || found->second.ssl != request.ssl) return;
    found->second.answering = false;
    found->second.idleSince = std::chrono::steady_clock::now();
  }
  connectionsChanged.notify_all();
}

// Erasing each taken entry means a connection is faulted at most once per idle stretch; Handle
// notes it again when it is used.
std::vector<std::pair<int, SampleSite::State::Connection>> SampleSite::State::TakeIdle(
    std::chrono::steady_clock::time_point before) {
  std::vector<std::pair<int, Connection>> idle;
  for (auto it = connections.begin(); it != connections.end();) {
    if (!it->second.answering && it->second.idleSince <= before) {
      idle.emplace_back(*it);
      it = connections.erase(it);
    } else {
      ++it;
    }
  }
  return idle;
}

// Runs without the mutex because the SSL writes can block; StillIdle skips connections the client
// used or closed after they were taken.
int SampleSite::State::Fault(const std::vector<std::pair<int, Connection>>& idle, IdleFault fault,
                             const std::string& unaskedBody) {
  int met = 0;
  for (const auto& [socket, connection] : idle) {
    if (!StillIdle(socket, connection.remotePort)) continue;
    ApplyIdleFault(fault, connection.ssl, socket, unaskedBody);
    ++met;
  }
  if (met > 0) {
    {
      std::lock_guard lock(mutex);
      idleFaultsDone += met;
    }
    connectionsChanged.notify_all();
  }
  return met;
}

// Blocks for up to 5 seconds, less when the site stops or no answer is in flight.
int SampleSite::State::FaultIdle(IdleFault fault, const std::string& unaskedBody) {
  std::vector<std::pair<int, Connection>> idle;
  {
    std::unique_lock lock(mutex);
    // An answer the client has may not have been noted as out yet; a write that failed
    // is never noted, hence the bound.
    connectionsChanged.wait_for(lock, std::chrono::seconds(5), [&] {
      return stopping || std::none_of(connections.begin(), connections.end(),
                                      [](const auto& c) { return c.second.answering; });
    });
    // Every idle one: a connection noted idle during the wait is idle as much as the others.
    idle = TakeIdle(std::chrono::steady_clock::time_point::max());
  }
  return Fault(idle, fault, unaskedBody);
}

// Sleeps until the earliest connection is due. Example: idleAfter of 5000 ms and an answer out at
// t make the connection due at t+5 s, and TakeIdle(now - 5 s) then takes it. With IdleFault::None
// nothing is due, and the thread waits for a notify such as SetIdleFault's.
void SampleSite::State::WatchIdleConnections() {
  std::unique_lock lock(mutex);
  while (!stopping) {
    auto due = std::chrono::steady_clock::time_point::max();
    if (idleFault != IdleFault::None) {
      for (const auto& [socket, connection] : connections)
        if (!connection.answering) due = std::min(due, connection.idleSince + idleAfter);
    }
    const auto now = std::chrono::steady_clock::now();
    if (due == std::chrono::steady_clock::time_point::max()) {
      connectionsChanged.wait(lock);
    } else if (due > now) {
      connectionsChanged.wait_until(lock, due);
    } else {
      const auto idle = TakeIdle(now - idleAfter);
      const IdleFault fault = idleFault;
      const std::string body = idleBody;
      // Fault takes the mutex itself to count what it did, and its writes may block.
      lock.unlock();
      Fault(idle, fault, body);
      lock.lock();
    }
  }
}

// Each provider call waits `pause` and then writes the single byte at `offset`. Example: a 10-byte
// body with 100 ms pauses takes about a second. Returning false on stop makes the library abandon
// the answer.
void SampleSite::State::Trickle(httplib::Response& response, Reply reply) {
  // Held by a shared_ptr because the provider lambda outlives this call.
  auto body = std::make_shared<std::string>(std::move(reply.body));
  const auto pause = reply.trickle;
  response.set_content_provider(
      body->size(), reply.contentType.empty() ? "text/plain" : reply.contentType.c_str(),
      [this, body, pause](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        {
          std::unique_lock lock(mutex);
          if (wake.wait_for(lock, pause, [&] { return stopping; })) return false;
        }
        return sink.write(body->data() + offset, 1);
      });
}

void SampleSite::State::ServeImage(const CatalogueFile& file, const httplib::Request& request,
                                   httplib::Response& response) {
  ImageFaults faults;
  {
    std::lock_guard lock(mutex);
    // A snapshot: this download keeps these faults, and later SetImageFaults calls affect only
    // later downloads.
    faults = imageFaults;
  }
  if (faults.htmlPage) {
    response.set_content(kUnavailablePage, kHtml);
    return;
  }
  const std::string tag = ImageTag(file, faults.revision);
  // extraBytes may make the body longer than the image, with the surplus zero-filled, or shorter;
  // it is clamped at 0. Example: size 1000 and extraBytes -1500 give 0.
  const std::int64_t bodySize = std::max<std::int64_t>(0, file.size + faults.extraBytes);
  response.set_header("Content-Disposition", "attachment; filename=\"" + file.fileName + "\"");
  response.set_header("ETag", tag);
  // The library's own ranges know no If-Range: the site answers ranges itself.
  std::int64_t first = 0;
  std::int64_t last = bodySize - 1;
  // If-Range is honoured only when it equals the current tag exactly; any other value gets the
  // whole image with status 200.
  const bool asked = !request.ranges.empty() && !faults.ignoreRanges &&
                     (!request.has_header("If-Range") || request.get_header_value("If-Range") == tag);
  const httplib::Ranges ranges = request.ranges;
  // Clearing the request's ranges keeps the library from applying its own range handling to this
  // answer; the handler receives the request as const.
  const_cast<httplib::Request&>(request).ranges.clear();
  if (!faults.ignoreRanges) response.set_header("Accept-Ranges", "bytes");
  if (asked) {
    // Several ranges get the whole image, as HTTP allows.
    if (ranges.size() == 1) {
      // The library gives "bytes=-100" as (-1, 100) and "bytes=500-" as (500, -1). With bodySize
      // 1000 these give 900..999 and 500..999, while "bytes=2000-" gets 416.
      const auto [from, to] = ranges.front();
      if (from < 0) {
        first = std::max<std::int64_t>(0, bodySize - to);
      } else {
        first = from;
        if (to >= 0) last = std::min<std::int64_t>(to, bodySize - 1);
      }
      if (first >= bodySize || first > last) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(bodySize));
        return;
      }
      response.status = 206;
      response.set_header("Content-Range", "bytes " + std::to_string(first) + "-" +
                                               std::to_string(last) + "/" +
                                               std::to_string(bodySize));
    }
  }
  // With bodySize 0 and no range, last is -1 and the length is 0, so the provider finishes at
  // once.
  const std::int64_t length = last - first + 1;
  const auto started = std::chrono::steady_clock::now();
  // Captures by value, the socket included, because the provider runs after this function and its
  // request are gone.
  auto provide = [this, name = file.fileName, size = file.size, first, length, faults, started,
                  socket = SocketOf(request)](std::size_t offset, httplib::DataSink& sink) {
    const auto sent = static_cast<std::int64_t>(offset);
    if (sent >= length) {
      sink.done();
      return true;
    }
    // cutAfter counts bytes of this answer, from `first`, not of the image. With stallAtCut set,
    // the answer is held open until the site stops and is then cut.
    if (faults.cutAfter >= 0 && sent >= faults.cutAfter) {
      std::unique_lock lock(mutex);
      if (faults.stallAtCut) wake.wait(lock, [&] { return stopping; });
      lock.unlock();
      DropConnection(socket);
      return false;
    }
    // At most 64 KiB per call, the size of `chunk`.
    std::int64_t take = std::min<std::int64_t>(length - sent, 1 << 16);
    if (faults.cutAfter >= 0) take = std::min(take, faults.cutAfter - sent);
    // Pacing: each chunk carries at most a twentieth of a second's bytes and waits until the time
    // its offset is due since the start. Example: at 100000 B/s chunks are at most 5000 bytes, and
    // the one at offset 20000 waits until 200 ms.
    if (faults.bytesPerSecond > 0) {
      take = std::min(take, std::max<std::int64_t>(1, faults.bytesPerSecond / 20));
      const auto due = started + std::chrono::microseconds(sent * 1'000'000 / faults.bytesPerSecond);
      std::unique_lock lock(mutex);
      if (wake.wait_until(lock, due, [&] { return stopping; })) return false;
    }
    unsigned char chunk[1 << 16];
    const std::int64_t at = first + sent;
    // Bytes past the image's end are zeros. Example: size 1000, at 990 and take 20 give 10 image
    // bytes and 10 zeros.
    const std::int64_t inImage = std::clamp<std::int64_t>(size - at, 0, take);
    if (inImage > 0) ImageBytes(name, size, at, static_cast<std::size_t>(inImage), chunk);
    std::fill(chunk + inImage, chunk + take, 0);
    return sink.write(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(take));
  };
  // Chunked transfer coding, with no Content-Length sent.
  if (faults.unannouncedLength) {
    response.set_chunked_content_provider("application/octet-stream", std::move(provide));
  } else {
    response.set_content_provider(
        static_cast<std::size_t>(length), "application/octet-stream",
        [provide = std::move(provide)](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          return provide(offset, sink);
        });
  }
}

void SampleSite::State::Answer(const httplib::Request& request, httplib::Response& response,
                               DetailsFault answerFault) {
  const auto& path = request.path;
  const bool get = request.method == "GET" || request.method == "HEAD";
  // A first visit without zd_visit gets a 302 back to / that sets zd_visit and zd_probe. A visit
  // carrying zd_visit gets the page, a session cookie and zd_probe expired, the Set-Cookie lines
  // kept in the order given through AddHeaders.
  if (get && path == "/") {
    if (HasVisitCookie(request)) {
      AddHeaders(response.headers,
                 {{"Set-Cookie", "zd_session=" + RandomToken() + "; path=/; HttpOnly"},
                  {"Set-Cookie", "zd_probe=deleted; path=/; expires=Thu, 01 Jan 1970 00:00:00 GMT"}});
      response.set_content(homePage, kHtml);
    } else {
      response.status = 302;
      AddHeaders(response.headers, {{"Location", "/"},
                                    {"Set-Cookie", "zd_visit=" + RandomToken() + "; path=/"},
                                    {"Set-Cookie", "zd_probe=1; path=/"}});
      response.set_content(RedirectPage(), kHtml);
    }
    return;
  }
  if (get && path.rfind("/download/", 0) == 0) {
    // 10 is the length of "/download/"; the rest of the path is matched against file names as it
    // stands.
    const auto* file = catalogue.FindFileByName(std::string_view(path).substr(10));
    // A known file whose size is not served gets the download page with status 200; an unknown
    // name gets the same page with 404.
    if (file && IsServedSize(file->size)) {
      ServeImage(*file, request, response);
      return;
    }
    if (!file) response.status = 404;
    response.set_content(DownloadPage(file), kHtml);
    return;
  }
  if (get && path.rfind("/sponsor/", 0) == 0) {
    // 9 is the length of "/sponsor/".
    response.set_content(SponsorPage(path.substr(9)), kHtml);
    return;
  }
  if (request.method == "POST") {
    const auto id = FormValue(request.body, "id");
    if (path == "/Category/Index") {
      response.set_content(ProductsAnswer(catalogue.FindCategory(id)), kJson);
      return;
    }
    if (path == "/Category/GetLang") {
      response.set_content(LanguagesAnswer(catalogue.FindProduct(id)), kJson);
      return;
    }
    if (path == "/Category/GetList") {
      const auto* product = catalogue.FindProduct(id);
      const auto* language =
          product ? catalogue.FindLanguage(*product, FormValue(request.body, "lang")) : nullptr;
      response.set_content(FilesAnswer(language), kJson);
      return;
    }
    if (path == "/Category/GetProduct") {
      // Handle sets answerFault only for the post whose count matched faultAt; every other post
      // arrives here with None.
      switch (answerFault) {
        case DetailsFault::Fail:
          response.status = 500;
          return;
        case DetailsFault::Script:
          response.set_content(ScriptAnswer(), kJson);
          return;
        case DetailsFault::Truncate: {
          auto answer = DetailsAnswer(catalogue.FindFile(id), LinkBase());
          // Halving the length cuts the JSON text in the middle.
          answer.resize(answer.size() / 2);
          response.set_content(answer, kJson);
          return;
        }
        case DetailsFault::None:
          response.set_content(DetailsAnswer(catalogue.FindFile(id), LinkBase()), kJson);
          return;
      }
    }
  }
  // Anything else lands here, including unknown posts and the PUT, DELETE, OPTIONS and PATCH
  // routes.
  response.status = 404;
  response.set_content(DownloadPage(nullptr), kHtml);
}

SampleSite::SampleSite(Catalogue catalogue)
    : state_(std::make_unique<State>(std::move(catalogue))) {}

SampleSite::~SampleSite() { Stop(); }

bool SampleSite::Start(int port) {
  // A running site stays as it is and the port asked for is ignored.
  if (IsRunning()) return true;
  IgnoreBrokenPipes();
  if (!state_->certificate.IsValid()) return false;
  auto server = std::make_unique<httplib::SSLServer>(state_->certificate.Certificate(),
                                                     state_->certificate.Key());
  if (!server->is_valid()) return false;

  // Let the browser resume TLS sessions across its connections.
  SSL_CTX* context = server->ssl_context();
  static constexpr unsigned char kSessionContext[] = "zendra-site";
  SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_SERVER);
  // sizeof - 1 leaves out the string's terminating zero.
  SSL_CTX_set_session_id_context(context, kSessionContext, sizeof kSessionContext - 1);
  // Clearing this option turns session tickets on too.
  SSL_CTX_clear_options(context, SSL_OP_NO_TICKET);

  // The library's default adds SO_REUSEPORT, which would let a second site bind the
  // same port silently; address reuse alone is what a restart needs.
  server->set_socket_options([](socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // A fixed pool of kWorkers threads, in which the library runs each accepted connection.
  server->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  // Headers and body leave in separate writes; without this each answer waits for a
  // delayed acknowledgement.
  server->set_tcp_nodelay(true);
  // Lets a connection carry practically any number of requests.
  server->set_keep_alive_max_count(1'000'000);
  // A busy machine can starve a reader for seconds; the library's 5 s would cut a large
  // answer short. Stop() cuts every connection anyway.
  server->set_read_timeout(300, 0);
  server->set_write_timeout(300, 0);
  server->set_payload_max_length(kMaxRequestBody);
  // A raw pointer to State, which outlives the server because Stop resets the server before State
  // can go.
  const auto handler = [state = state_.get()](const httplib::Request& request,
                                              httplib::Response& response) {
    state->Handle(request, response);
  };
  // Used only as the signal that an answer is out; the idle watch depends on it.
  server->set_logger([state = state_.get()](const httplib::Request& request,
                                            const httplib::Response&) {
    state->Answered(request);
  });
  server->Get(".*", handler);
  server->Post(".*", handler);
  server->Put(".*", handler);
  server->Delete(".*", handler);
  server->Options(".*", handler);
  server->Patch(".*", handler);

  int bound = port;
  if (port == 0) {
    // bind_to_any_port returns the chosen port, or a value the bound <= 0 test below rejects.
    bound = server->bind_to_any_port("127.0.0.1");
  } else if (!server->bind_to_port("127.0.0.1", port)) {
    bound = -1;
  }
  if (bound <= 0) return false;

  {
    std::lock_guard lock(state_->mutex);
    // Cleared so that a site started again after Stop serves requests.
    state_->stopping = false;
  }
  state_->port = bound;
  state_->listenerDone = false;
  auto* listening = server.get();
  state_->listener = std::thread([this, listening] {
    listening->listen_after_bind();
    state_->listenerDone = true;
  });
  // The library ignores stop() until its accept loop runs: wait for it, so that a Stop()
  // right after Start() cannot leave the loop running.
  while (!listening->is_running() && !state_->listenerDone) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Moved into State before the watcher starts, so the Stop below finds a server to stop.
  state_->server = std::move(server);
  state_->idleWatcher = std::thread([state = state_.get()] { state->WatchIdleConnections(); });
  if (state_->listenerDone) {
    Stop();
    return false;
  }
  return true;
}

void SampleSite::Stop() {
  if (!state_->server) return;
  {
    std::lock_guard lock(state_->mutex);
    // Releases latency, stall, trickle and pacing waits and ends the watcher before the server
    // stops; the watcher is joined first so it writes to no connection while they are cut.
    state_->stopping = true;
  }
  state_->wake.notify_all();
  state_->connectionsChanged.notify_all();
  if (state_->idleWatcher.joinable()) state_->idleWatcher.join();
  state_->server->stop();
  // Workers wait on idle kept-alive connections; cut those until the accept loop has
  // shut its pool down.
  while (!state_->listenerDone) {
    DropConnectionsOnPort(state_->port);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  state_->listener.join();
  state_->server.reset();
  {
    std::lock_guard lock(state_->mutex);
    // Descriptors in the table may be reused once the connections close.
    state_->connections.clear();
  }
  state_->port = 0;
}

bool SampleSite::IsRunning() const { return state_->server != nullptr; }

int SampleSite::Port() const { return state_->port; }

std::string SampleSite::BaseUrl() const { return state_->BaseUrl(); }

const Catalogue& SampleSite::Content() const { return state_->catalogue; }

void SampleSite::SetLatency(std::chrono::milliseconds perRequest) {
  std::lock_guard lock(state_->mutex);
  state_->latency = perRequest;
}

void SampleSite::FailDetails(int n, DetailsFault fault) {
  std::lock_guard lock(state_->mutex);
  // The count starts again with this call, and DetailsFault::None sets faultAt to 0, which never
  // matches.
  state_->detailsSeen = 0;
  state_->faultAt = fault == DetailsFault::None ? 0 : n;
  state_->fault = fault;
}

void SampleSite::SetSilent(bool silent) {
  std::lock_guard lock(state_->mutex);
  state_->silent = silent;
}

void SampleSite::SetStall(bool stall) {
  {
    std::lock_guard lock(state_->mutex);
    // The notify wakes stalled requests, which are still dropped because each captured the stall
    // before it waited.
    state_->stall = stall;
  }
  state_->wake.notify_all();
}

void SampleSite::SetImageFaults(const ImageFaults& faults) {
  {
    std::lock_guard lock(state_->mutex);
    // Running downloads keep their snapshot; the new faults apply to later ones.
    state_->imageFaults = faults;
  }
  state_->wake.notify_all();
}

void SampleSite::SetLinkBase(std::string url) {
  std::lock_guard lock(state_->mutex);
  state_->linkBase = std::move(url);
}

void SampleSite::SetResponder(Responder responder) {
  std::lock_guard lock(state_->mutex);
  state_->responder = std::move(responder);
}

int SampleSite::FaultIdleConnections(IdleFault fault, const std::string& unaskedBody) {
  // Blocks for up to 5 seconds while answers are in flight, then faults every connection lying
  // idle; returns how many were still idle.
  return state_->FaultIdle(fault, unaskedBody);
}

void SampleSite::SetIdleFault(IdleFault fault, std::chrono::milliseconds after,
                              const std::string& unaskedBody) {
  {
    std::lock_guard lock(state_->mutex);
    state_->idleFault = fault;
    state_->idleAfter = after;
    state_->idleBody = unaskedBody;
  }
  // Wakes the watcher so that it works out its next due time from the new settings.
  state_->connectionsChanged.notify_all();
}

bool SampleSite::WaitForIdleFaults(int count, std::chrono::seconds bound) const {
  std::unique_lock lock(state_->mutex);
  // count is compared with a total kept since construction; false when the bound passes first.
  return state_->connectionsChanged.wait_for(lock, bound,
                                             [&] { return state_->idleFaultsDone >= count; });
}

std::vector<LoggedRequest> SampleSite::Log() const {
  std::lock_guard lock(state_->mutex);
  // A copy, so the caller can read it while requests keep arriving.
  return state_->log;
}

std::size_t SampleSite::LogSize() const {
  std::lock_guard lock(state_->mutex);
  return state_->log.size();
}

void SampleSite::ClearLog() {
  std::lock_guard lock(state_->mutex);
  state_->log.clear();
}

}  // namespace zendra::site
