// A download checked as it arrives against the usual two steps, over the sample site on
// loopback and through a relay with a network's round trip, in one run:
//   bench_download_image [--size-class 0..3] [--runs R] [--dir PATH] [--round-trip-ms N]
// Each round, in alternating order: `zendra download` of one image; `zendra link` for the
// same row, `curl -o` of its link, then `sha1sum` of the file; and `zendra download` going
// on from a part holding the first half. Size class 3 is a 1 GiB image; the relay's round
// trip is 20 ms unless told (0 leaves the relay out).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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
};

struct Timed {
  double seconds = 0;
  int status = -1;
  long maxRssKib = 0;  // of the command's process tree
};

// Runs a shell command, timing it and reading the largest resident set among its children.
Timed Run(const std::string& command) {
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

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// One table: the rounds over the site at `url` and the best of each figure.
bool Measure(const Options& options, const fs::path& zendra, std::int64_t size,
             const std::string& url, const std::string& label) {
  const std::string link = url + "download/" + kName;
  fs::create_directories(options.dir);
  const fs::path ours = options.dir / kName;
  const fs::path theirs = options.dir / "curl.iso";
  const std::string pick = " --file 1 --base-url=" + url;

  std::printf("%s: image %lld bytes (%.1f MiB), %d rounds, load %s\n", label.c_str(),
              static_cast<long long>(size), static_cast<double>(size) / (1 << 20), options.runs,
              LoadAverage().c_str());
  std::printf("%-5s %9s %9s %9s %13s %9s %9s %9s %9s\n", "round", "link s", "curl s", "sha1sum s",
              "link+curl+sum", "ours s", "ours/l+c", "ours/l+c+s", "resume s");
  double best[6] = {1e9, 1e9, 1e9, 1e9, 1e9, 1e9};
  for (int round = 0; round < options.runs; ++round) {
    fs::remove(ours);
    fs::remove(theirs);
    const fs::path said = options.dir / "said.txt";
    const auto runOurs = [&] {
      return Run(Quote(zendra) + " download" + pick + " --output " + Quote(options.dir) + " > " +
                 Quote(said));
    };
    Timed download, lookUp, fetch, sum;
    const auto runTheirs = [&] {
      lookUp = Run(Quote(zendra) + " link" + pick + " > /dev/null");
      fetch = Run("curl -sk -o " + Quote(theirs) + " '" + link + "'");
      sum = Run("sha1sum " + Quote(theirs) + " > /dev/null");
    };
    if (round % 2 == 0) {
      download = runOurs();
      runTheirs();
    } else {
      runTheirs();
      download = runOurs();
    }
    // Half of the image left as a part, as a download killed half way leaves it.
    fs::remove(ours);
    fs::copy_file(theirs, fs::path(ours.string() + ".part"), fs::copy_options::overwrite_existing);
    fs::resize_file(fs::path(ours.string() + ".part"), static_cast<std::uintmax_t>(size / 2));
    const Timed resume = runOurs();
    if (round == 0) {
      std::ifstream in(said);
      std::string line;
      std::getline(in, line);
      std::printf("resumed: %s\n", line.c_str());
    }
    if (download.status != 0 || fetch.status != 0 || resume.status != 0) {
      std::fprintf(stderr, "a command failed: ours %d, curl %d, resume %d\n", download.status,
                   fetch.status, resume.status);
      return false;
    }
    const double plain = lookUp.seconds + fetch.seconds;
    const double twoSteps = plain + sum.seconds;
    std::printf("%-5d %9.3f %9.3f %9.3f %13.3f %9.3f %9.3f %9.3f %9.3f\n", round + 1,
                lookUp.seconds, fetch.seconds, sum.seconds, twoSteps, download.seconds,
                download.seconds / plain, download.seconds / twoSteps, resume.seconds);
    const double figures[6] = {lookUp.seconds, fetch.seconds, sum.seconds, twoSteps,
                               download.seconds, resume.seconds};
    for (int i = 0; i < 6; ++i) best[i] = std::min(best[i], figures[i]);
  }
  const double mib = static_cast<double>(size) / (1 << 20);
  // Our transfer alone: the download less a look-up as long as link's.
  const double transfer = best[4] - best[0];
  std::printf("best: curl %.0f MiB/s, ours %.0f MiB/s past its look-up (%.3f x curl); ours %.3f x"
              " (link + curl), %.3f x (link + curl + sha1sum); resume from half %.3f x a whole"
              " download\n",
              mib / best[1], mib / transfer, best[1] / transfer, best[4] / (best[0] + best[1]),
              best[4] / best[3], best[5] / best[4]);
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
  }
  const fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
  const fs::path zendra = self / "zendra";
  if (!fs::exists(zendra)) {
    std::fprintf(stderr, "build the zendra target first: %s\n", zendra.c_str());
    return 1;
  }
  const std::int64_t size = zendra::site::ImageSize(kName, options.sizeClass);
  zendra::site::CatalogueLanguage language{"l-1", "English", {}};
  language.files.push_back(
      {"f-1", kName, zendra::site::ImageSha1(kName, size), size, "2019-11-27"});
  zendra::site::SampleSite site({{{"c-1", "Tools", {{"p-1", "Orbis Studio", {language}}}}}});
  if (!site.Start()) return 1;
  if (!Measure(options, zendra, size, site.BaseUrl(), "loopback")) return 1;
  if (options.roundTripMs > 0) {
    zendra::bench::DelayProxy relay(site.Port(), std::chrono::milliseconds(options.roundTripMs));
    if (!relay.Start(0)) return 1;
    const std::string relayed = "https://127.0.0.1:" + std::to_string(relay.Port()) + "/";
    site.SetLinkBase(relayed);
    const bool measured = Measure(options, zendra, size, relayed,
                                  "relay, " + std::to_string(options.roundTripMs) + " ms round trip");
    site.SetLinkBase({});
    if (!measured) return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  std::printf("largest resident set of any command run: %ld KiB\n", usage.ru_maxrss);
  return 0;
}
