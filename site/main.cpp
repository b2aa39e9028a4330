// zendra-site [--port N] [--latency-ms N] [--first-files N] [--idle-fault KIND --idle-ms N]:
// the sample catalogue site on 127.0.0.1 (--port 0 picks a free port; the listening line
// tells which). --first-files sets how many files the list shown at start-up holds.
// --idle-fault does to a kept connection idle for --idle-ms (default 5000) what sites do:
// close (a close notice and the end), 408 (an answer "408 Request Timeout", then the end),
// unasked (an answer nobody asked for) or close-notice (the notice alone; still reading).
// --fail-details N answers the N-th file details request with status 500, so that the
// list breaks off there. --link-base URL starts the download links with URL instead of the
// site's own address (a relay in front of the site, say).
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "site/sample_site.h"

namespace {

bool ReadNumber(const char* text, int low, int high, int& out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

bool ReadIdleFault(const char* text, zendra::site::IdleFault& out) {
  using zendra::site::IdleFault;
  const std::pair<const char*, IdleFault> kinds[] = {{"close", IdleFault::Close},
                                                     {"408", IdleFault::Timeout408},
                                                     {"unasked", IdleFault::UnaskedAnswer},
                                                     {"close-notice", IdleFault::CloseNotice}};
  for (const auto& [name, kind] : kinds) {
    if (std::strcmp(text, name) == 0) {
      out = kind;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  int port = ZENDRA_SITE_PORT;
  int latency = 0;
  int firstFiles = -1;
  zendra::site::IdleFault idleFault = zendra::site::IdleFault::None;
  int idleMs = 5000;
  int failDetails = 0;
  std::string linkBase;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--port") == 0 && hasValue &&
        ReadNumber(argv[i + 1], 0, 65535, port)) {
      ++i;
    } else if (std::strcmp(argv[i], "--latency-ms") == 0 && hasValue &&
               ReadNumber(argv[i + 1], 0, 600000, latency)) {
      ++i;
    } else if (std::strcmp(argv[i], "--first-files") == 0 && hasValue &&
               ReadNumber(argv[i + 1], 1, 100000, firstFiles)) {
      ++i;
    } else if (std::strcmp(argv[i], "--idle-fault") == 0 && hasValue &&
               ReadIdleFault(argv[i + 1], idleFault)) {
      ++i;
    } else if (std::strcmp(argv[i], "--idle-ms") == 0 && hasValue &&
               ReadNumber(argv[i + 1], 0, 3600000, idleMs)) {
      ++i;
    } else if (std::strcmp(argv[i], "--fail-details") == 0 && hasValue &&
               ReadNumber(argv[i + 1], 1, 100000, failDetails)) {
      ++i;
    } else if (std::strcmp(argv[i], "--link-base") == 0 && hasValue) {
      linkBase = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: zendra-site [--port N] [--latency-ms N] [--first-files N]"
                   " [--idle-fault close|408|unasked|close-notice] [--idle-ms N]"
                   " [--fail-details N] [--link-base URL]\n");
      return 2;
    }
  }

  // Block the stop signals before any server thread exists, so that they all inherit
  // the mask and only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  zendra::site::Catalogue catalogue = zendra::site::BundledCatalogue();
  if (firstFiles > 0) SetFirstFileCount(catalogue, static_cast<std::size_t>(firstFiles));
  zendra::site::SampleSite site(std::move(catalogue));
  site.SetLatency(std::chrono::milliseconds(latency));
  if (!linkBase.empty()) site.SetLinkBase(linkBase);
  if (failDetails > 0) site.FailDetails(failDetails, zendra::site::DetailsFault::Fail);
  // A plausible answer of the catalogue's, as a confused site would send it.
  site.SetIdleFault(idleFault, std::chrono::milliseconds(idleMs),
                    R"({"result":[{"id":"unasked","name":"unasked"}]})");
  if (!site.Start(port)) {
    std::fprintf(stderr, "zendra-site: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("listening on %s\n", site.BaseUrl().c_str());
  std::fflush(stdout);

  int received = 0;
  sigwait(&stopSignals, &received);
  site.Stop();
  return 0;
}
