// A download checked as it arrives against the usual two steps, over the sample site on
// loopback and through a relay with a network's round trip, in one run:
//   bench_download_image [--size-class 0..3] [--runs R] [--dir PATH] [--round-trip-ms N]
//                        [--rate-mbit N]
// Each round, in alternating order: `zendra download` of one image; `zendra link` for the
// same row, `curl -o` of its link, then `sha1sum` of the file. Then a download killed half
// way is run again, against what it must cost: the rehash of the part it left (`zendra
// verify` of it) plus the look-up and `curl -r` of the rest. The disk is synced before each
// command, so that none pays for another's writes. Size class 3 is a 1 GiB image; the
// relay's round trip is 20 ms unless told (0 leaves the relay out). The relay runs twice:
// as fast as it goes, then as a 1 Gbit/s link (--rate-mbit; 0 leaves that run out).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/delay_proxy.h"
#include "site/image_content.h"
#include "site/sample_site.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kName = "zd_bench.iso";

struct Options {
  std::size_t sizeClass = 3;
  int runs = 3;
  fs::path dir = "/var/tmp/zendra-download-bench";
  int roundTripMs = 20;
  int rateMbit = 1000;  // of the second relay; 0 leaves it out
};

struct Timed {
  double seconds = 0;
  int status = -1;
  long maxRssKib = 0;  // of the command's process tree
};

// Runs a shell command, timing it and reading the largest resident set among its children.
Timed Run(const std::string& command) {
  ::sync();
  const auto start = Clock::now();
  const int status = std::system(command.c_str());
  Timed timed;
  timed.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  timed.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  timed.maxRssKib = usage.ru_maxrss;
  return timed;
}

std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// Runs `argv` with its output thrown away and kills it once `part` holds `bytes`, as a
// user's interrupt or a crash would leave it; false when it ended first.
bool KillOnceItHolds(std::vector<std::string> argv, const fs::path& part, std::uintmax_t bytes) {
  ::sync();
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned =
      ::posix_spawn(&child, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  std::error_code error;
  int status = 0;
  while (fs::file_size(part, error) < bytes || error) {
    if (::waitpid(child, &status, WNOHANG) == child) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// One table: the rounds over the site at `url`, then the medians and best of each figure.
bool Measure(const Options& options, const fs::path& zendra, std::int64_t size,
             const std::string& url, const std::string& label) {
  const std::string link = url + "download/" + kName;
  fs::create_directories(options.dir);
  const fs::path ours = options.dir / kName;
  const fs::path part = ours.string() + ".part";
  const fs::path theirs = options.dir / "curl.iso";
  const std::string pick = " --file 1 --base-url=" + url;
  const std::string download =
      Quote(zendra) + " download" + pick + " --output " + Quote(options.dir) + " > /dev/null";

  std::printf("%s: image %lld bytes (%.1f MiB), %d rounds, load %s\n", label.c_str(),
              static_cast<long long>(size), static_cast<double>(size) / (1 << 20), options.runs,
              LoadAverage().c_str());
  std::printf("%-5s %7s %7s %9s %8s %8s %9s %11s | %7s %8s %8s %10s %9s\n", "round", "link s",
              "curl s", "sha1sum s", "l+c+s s", "ours s", "ours/l+c", "ours/l+c+s", "kept MiB",
              "rehash s", "rest s", "l+rh+rest", "resume s");
  enum { kLink, kCurl, kSum, kOurs, kRehash, kRest, kResume, kFigures };
  std::vector<double> figures[kFigures];
  // Each command that writes an image finds the others' images gone: memory a command
  // freed is quick to take again, and one that must find fresh memory pays for it (on a
  // virtual machine, up to twice as long), which would favour whoever goes first.
  const auto clear = [&] {
    for (const fs::path& path : {ours, part, theirs}) fs::remove(path);
  };
  for (int round = 0; round < options.runs; ++round) {
    Timed whole, lookUp, fetch, sum;
    const auto runOurs = [&] {
      clear();
      whole = Run(download);
    };
    const auto runTheirs = [&] {
      clear();
      lookUp = Run(Quote(zendra) + " link" + pick + " > /dev/null");
      fetch = Run("curl -sk -o " + Quote(theirs) + " '" + link + "'");
      sum = Run("sha1sum " + Quote(theirs) + " > /dev/null");
    };
    if (round % 2 == 0) {
      runOurs();
      runTheirs();
    } else {
      runTheirs();
      runOurs();
    }
    clear();
    if (!KillOnceItHolds({zendra.string(), "download", "--file", "1", "--base-url=" + url,
                          "--output", options.dir.string()},
                         part, static_cast<std::uintmax_t>(size / 2))) {
      std::fprintf(stderr, "the download to be killed ended first\n");
      return false;
    }
    const std::uintmax_t kept = fs::file_size(part);
    const Timed rehash = Run(Quote(zendra) + " verify " + Quote(part) + " --sha1 " +
                             std::string(40, '0') + " > /dev/null 2>&1");
    const Timed rest =
        Run("curl -sk -r " + std::to_string(kept) + "- -o " + Quote(theirs) + " '" + link + "'");
    fs::remove(theirs);
    const Timed resume = Run(download);
    if (whole.status != 0 || fetch.status != 0 || resume.status != 0 || rest.status != 0) {
      std::fprintf(stderr, "a command failed: ours %d, curl %d, resume %d, curl -r %d\n",
                   whole.status, fetch.status, resume.status, rest.status);
      return false;
    }
    const double plain = lookUp.seconds + fetch.seconds;
    const double twoSteps = plain + sum.seconds;
    const double bound = lookUp.seconds + rehash.seconds + rest.seconds;
    std::printf(
        "%-5d %7.3f %7.3f %9.3f %8.3f %8.3f %9.3f %11.3f | %7.1f %8.3f %8.3f %10.3f %9.3f\n",
        round + 1, lookUp.seconds, fetch.seconds, sum.seconds, twoSteps, whole.seconds,
        whole.seconds / plain, whole.seconds / twoSteps, static_cast<double>(kept) / (1 << 20),
        rehash.seconds, rest.seconds, bound, resume.seconds);
    const double measured[kFigures] = {lookUp.seconds, fetch.seconds, sum.seconds,   whole.seconds,
                                       rehash.seconds, rest.seconds,  resume.seconds};
    for (int i = 0; i < kFigures; ++i) figures[i].push_back(measured[i]);
  }
  const double mib = static_cast<double>(size) / (1 << 20);
  for (const bool best : {false, true}) {
    double f[kFigures];
    for (int i = 0; i < kFigures; ++i) {
      f[i] = best ? *std::min_element(figures[i].begin(), figures[i].end()) : Median(figures[i]);
    }
    // Our transfer alone: the download less a look-up as long as link's.
    const double transfer = f[kOurs] - f[kLink];
    std::printf(
        "%s: curl %.0f MiB/s, ours %.0f MiB/s past its look-up (%.3f x curl); ours %.3f x"
        " (link + curl), %.3f x (link + curl + sha1sum); resume %.3f x (link + rehash +"
        " curl -r of the rest)\n",
        best ? "best  " : "median", mib / f[kCurl], mib / transfer, f[kCurl] / transfer,
        f[kOurs] / (f[kLink] + f[kCurl]), f[kOurs] / (f[kLink] + f[kCurl] + f[kSum]),
        f[kResume] / (f[kLink] + f[kRehash] + f[kRest]));
  }
  fs::remove(ours);
  fs::remove(theirs);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--size-class") options.sizeClass = std::stoul(argv[i + 1]);
    if (name == "--runs") options.runs = std::stoi(argv[i + 1]);
    if (name == "--dir") options.dir = argv[i + 1];
    if (name == "--round-trip-ms") options.roundTripMs = std::stoi(argv[i + 1]);
    if (name == "--rate-mbit") options.rateMbit = std::stoi(argv[i + 1]);
  }
  const fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
  const fs::path zendra = self / "zendra";
  if (!fs::exists(zendra)) {
    std::fprintf(stderr, "build the zendra target first: %s\n", zendra.c_str());
    return 1;
  }
  const std::int64_t size = zendra::site::ImageSize(kName, options.sizeClass);
  zendra::site::SampleSite site(zendra::site::OneImageCatalogue(kName, options.sizeClass));
  if (!site.Start()) return 1;
  if (!Measure(options, zendra, size, site.BaseUrl(), "loopback")) return 1;
  // Through the relay as fast as it goes, where the two processors are what limits the
  // pace; then at a link's rate, where the network does, as it does for most users.
  std::vector<int> rates;
  if (options.roundTripMs > 0) rates.push_back(0);
  if (options.roundTripMs > 0 && options.rateMbit > 0) rates.push_back(options.rateMbit);
  for (const int rate : rates) {
    zendra::bench::DelayProxy relay(site.Port(), std::chrono::milliseconds(options.roundTripMs),
                                    static_cast<std::uint64_t>(rate) * 1'000'000);
    if (!relay.Start(0)) return 1;
    const std::string relayed = "https://127.0.0.1:" + std::to_string(relay.Port()) + "/";
    site.SetLinkBase(relayed);
    const bool measured =
        Measure(options, zendra, size, relayed,
                "relay, " + std::to_string(options.roundTripMs) + " ms round trip" +
                    (rate > 0 ? ", " + std::to_string(rate) + " Mbit/s" : std::string()));
    site.SetLinkBase({});
    if (!measured) return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  std::printf("largest resident set of any command run: %ld KiB\n", usage.ru_maxrss);
  return 0;
}
