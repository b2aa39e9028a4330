#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "site/catalogue.h"

namespace zendra::site {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One request as the site received it. Headers come grouped by name, in the HTTP library's
// order of names (sorted or hashed, by version); lines of the same name keep the order in
// which they arrived.
struct LoggedRequest {
  std::string method;
  std::string path;
  std::string body;
  HeaderList headers;
  int remotePort = 0;  // the client's port: equal ports mean one reused connection
  std::chrono::steady_clock::time_point received;  // when its headers and body were in

  // The value of the first header of that name (any letter case), empty when absent.
  std::string Header(const std::string& name) const;
};

// An answer that a test hands in to replace the site's own.
struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json; charset=utf-8";
  HeaderList headers;           // sent as given, repeats included (e.g. Set-Cookie)
  bool dropConnection = false;  // close the connection instead of answering
  // Not zero: the body goes out one byte at a time with this pause before each byte.
  std::chrono::milliseconds trickle{0};
};

enum class DetailsFault {
  None,
  Fail,      // status 500 with an empty body
  Truncate,  // the JSON cut in half
  Script,    // a script expression instead of JSON
};

// What the site does to a kept connection that lies idle, as sites do after a while.
enum class IdleFault {
  None,
  Close,          // a TLS close notice and the end of the connection: nothing more is read
  Timeout408,     // "408 Request Timeout", then as Close
  UnaskedAnswer,  // a complete answer nobody asked for; the connection stays open
  CloseNotice,    // a TLS close notice alone: the site still reads what comes, answers nothing
};

using Responder = std::function<std::optional<Reply>(const LoggedRequest&)>;

// What the site does to the images it serves, for the download tests. Each applies to
// every image answer until changed.
struct ImageFaults {
  // Not negative: after this many bytes of its body each answer is broken off.
  std::int64_t cutAfter = -1;
  bool stallAtCut = false;          // at the cut, keep the connection and send nothing more
  std::int64_t bytesPerSecond = 0;  // not zero: the body goes no faster
  bool ignoreRanges = false;        // always the whole image with 200
  // Not zero: the body is this many bytes longer (shorter, when negative) than the image,
  // its length announced to match; the bytes past the image are zeros.
  std::int64_t extraBytes = 0;
  bool unannouncedLength = false;  // chunked: no length said beforehand
  bool htmlPage = false;           // status 200 and a web page saying the service is down
  int revision = 0;                // part of the validator: another value is a changed image
};

// The sample catalogue site on 127.0.0.1 over HTTPS with a certificate made at start.
// Start, Stop and the destructor belong to the owning thread; the other members are safe
// to call from any thread while the site runs.
class SampleSite {
 public:
  explicit SampleSite(Catalogue catalogue = BundledCatalogue());
  ~SampleSite();
  SampleSite(const SampleSite&) = delete;
  SampleSite& operator=(const SampleSite&) = delete;

  // Binds 127.0.0.1 only (0 = an ephemeral port) and returns once connections are
  // accepted; false when the port is taken or TLS cannot be set up.
  bool Start(int port = 0);
  // Returns promptly even with stalled or idle kept-alive connections.
  void Stop();
  bool IsRunning() const;

  int Port() const;
  std::string BaseUrl() const;  // "https://127.0.0.1:PORT/"
  const Catalogue& Content() const;

  void SetLatency(std::chrono::milliseconds perRequest);
  // The n-th GetProduct request from now on (1-based) gets the fault; None disarms.
  void FailDetails(int n, DetailsFault fault);
  void SetSilent(bool silent);  // read each request, then close without an answer
  void SetStall(bool stall);    // read each request, then never answer
  void SetImageFaults(const ImageFaults& faults);
  // The address the file details' links start with ("https://127.0.0.1:PORT/"), for a
  // relay in front of the site; empty: the site's own.
  void SetLinkBase(std::string url);
  // Asked first for every request; std::nullopt lets the site answer as usual.
  void SetResponder(Responder responder);
  // Does the fault now to every connection whose answer is out and that has sent nothing
  // since, once answers still being sent are out; returns how many it met. An unasked
  // answer carries `unaskedBody` (a JSON answer).
  int FaultIdleConnections(IdleFault fault, const std::string& unaskedBody = "");
  // From now on a connection idle for `after` gets the fault; None stops it.
  void SetIdleFault(IdleFault fault, std::chrono::milliseconds after,
                    const std::string& unaskedBody = "");
  // Blocks until the site has faulted `count` idle connections since it started; false
  // after `bound`, which only a failing test reaches.
  bool WaitForIdleFaults(int count, std::chrono::seconds bound = std::chrono::seconds(60)) const;

  std::vector<LoggedRequest> Log() const;
  std::size_t LogSize() const;
  void ClearLog();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zendra::site
