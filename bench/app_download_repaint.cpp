// How the window fares while the download dialog fetches a 1 GiB image from the sample site
// on loopback at full speed: a widget asks for a repaint every 10 ms (as a window being
// dragged does) and the bench prints repaints per second, the longest gap between two, the
// download's speed, and the process's resident memory before and during it, sampled on
// the window's thread (the download holds a few blocks, never the file; the site runs in
// this process too). Then how long Cancel takes to close the dialog and to stop the worker,
// whose part must stay, at full speed and with a slow site; and closing the window while a
// download runs. Files go to a fresh folder in /var/tmp, removed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/download/image_download.h"
#include "app/ui/download_dialog.h"
#include "bench/support/repaint_canvas.h"
#include "bench/support/scratch_folder.h"
#include "site/image_content.h"
#include "site/sample_site.h"

namespace {

namespace fs = std::filesystem;
using zendra::download::DownloadResult;
using zendra::download::DownloadStatus;

constexpr const char* kName = "zd_bench.iso";
// No figure is worth waiting longer for; only a fault gets there.
constexpr qint64 kBoundMs = 60'000;

// The sample site with one image of about 1 GiB, and a folder to fetch it into.
struct Setting {
  zendra::bench::ScratchFolder folder{"zendra-download-repaint"};
  zendra::site::SampleSite site{zendra::site::OneImageCatalogue(kName, 3)};
  zendra::download::DownloadJob job;
  bool ok = false;

  Setting() {
    if (folder.Path().empty() || !site.Start()) return;
    const auto& file = site.Content().categories[0].products[0].languages[0].files[0];
    job.url = site.BaseUrl() + "download/" + kName;
    job.sha1 = file.sha1;
    job.size = static_cast<std::uint64_t>(file.size);
    job.path = (folder.Path() / kName).string();
    ok = true;
  }
  std::string Part() const { return zendra::download::PartPath(job.path); }
  void Clear() const {
    std::error_code error;
    fs::remove(job.path, error);
    fs::remove(Part(), error);
  }
};

double MiB(double bytes) { return bytes / (1 << 20); }

double Milliseconds(const QElapsedTimer& clock) {
  return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// VmRSS of this process, in KiB.
long ResidentKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

std::uintmax_t SizeOf(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

// Whether this process holds `path` open: the download closes its part as it returns, once
// the bytes it held are written, so this is the moment its worker stopped.
bool OpenHere(const std::string& path) {
  std::error_code error;
  for (fs::directory_iterator entry("/proc/self/fd", error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code gone;  // a descriptor closed since the listing
    if (fs::read_symlink(entry->path(), gone) == path) return true;
  }
  return false;
}

// Runs the window's events until `ready`, a few times a millisecond; false after kBoundMs.
template <typename Ready>
bool ServeUntil(Ready ready) {
  QElapsedTimer clock;
  clock.start();
  while (!ready()) {
    if (clock.elapsed() > kBoundMs) return false;
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

void RepaintWhileDownloading(benchmark::State& state) {
  const Setting setting;
  if (!setting.ok) {
    state.SkipWithError("no scratch folder or the sample site did not start");
    return;
  }
  for (auto _ : state) {
    setting.Clear();
    zendra::bench::RepaintCanvas window;

    // Once 64 MiB are in, what the download needs is in place: from then on it stays flat.
    const long before = ResidentKib();
    long early = 0;
    long peak = before;
    long last = before;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &window, [&] {
      last = ResidentKib();
      peak = std::max(peak, last);
      if (!early && SizeOf(setting.Part()) >= std::uintmax_t{64} << 20) early = last;
    });
    sample.start(20);

    std::optional<DownloadResult> result;
    QElapsedTimer clock;
    clock.start();
    window.repaints.Restart();
    (new zendra::DownloadDialog(
         setting.job, [&result](const DownloadResult& done) { result = done; }, &window))
        ->show();
    while (!result) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    if (result->status != DownloadStatus::Complete) {
      state.SkipWithError(("the download did not complete: " + result->reason).c_str());
      break;
    }
    state.SetLabel("Complete");
    state.counters["repaints_per_s"] = window.repaints.Paints() / seconds;
    state.counters["longest_gap_ms"] = static_cast<double>(window.repaints.LongestGapMs());
    state.counters["download_MiB_per_s"] = MiB(static_cast<double>(setting.job.size)) / seconds;
    state.counters["rss_before_MiB"] = MiB(before * 1024.0);
    state.counters["rss_at_64MiB_MiB"] = MiB(early * 1024.0);
    state.counters["rss_peak_MiB"] = MiB(peak * 1024.0);
    state.counters["rss_last_MiB"] = MiB(last * 1024.0);
  }
  setting.Clear();
}
BENCHMARK(RepaintWhileDownloading)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A dialog downloading on `window`, 200 ms after the first bytes reached the part (the
// worker hands them on within 50 ms): well into the stream, with blocks on their way to
// the disk. Null when none came.
zendra::DownloadDialog* StartDownload(const Setting& setting, QWidget& window) {
  setting.Clear();
  auto* dialog = new zendra::DownloadDialog(setting.job, {}, &window);
  dialog->show();
  if (!ServeUntil([&] { return SizeOf(setting.Part()) > 0; })) return nullptr;
  QElapsedTimer since;
  since.start();
  ServeUntil([&] { return since.elapsed() >= 200; });
  return dialog;
}

// From the click on Cancel to the dialog gone and to the worker stopped, and what the part
// kept; the site sends state.range(0) bytes a second, 0 as fast as it can.
void CancelWhileDownloading(benchmark::State& state) {
  Setting setting;
  if (!setting.ok) {
    state.SkipWithError("no scratch folder or the sample site did not start");
    return;
  }
  setting.site.SetImageFaults({.bytesPerSecond = state.range(0)});
  std::vector<double> goneMs;
  std::vector<double> stoppedMs;
  std::uintmax_t leastKept = UINTMAX_MAX;
  for (auto _ : state) {
    QWidget window;
    window.resize(890, 400);
    window.show();
    QPointer<zendra::DownloadDialog> dialog = StartDownload(setting, window);
    if (!dialog) {
      state.SkipWithError("no bytes came");
      break;
    }
    QElapsedTimer clock;
    clock.start();
    dialog->findChild<QPushButton*>()->click();
    double gone = -1;
    double stopped = -1;
    const bool ended = ServeUntil([&] {
      if (gone < 0 && !dialog) gone = Milliseconds(clock);
      if (stopped < 0 && !OpenHere(setting.Part())) stopped = Milliseconds(clock);
      return gone >= 0 && stopped >= 0;
    });
    if (!ended) {
      state.SkipWithError("the dialog or its worker did not stop");
      break;
    }
    goneMs.push_back(gone);
    stoppedMs.push_back(stopped);
    leastKept = std::min(leastKept, SizeOf(setting.Part()));
    if (leastKept == 0 || fs::exists(setting.job.path)) {
      state.SkipWithError("the cancelled download left no part, or an image");
      break;
    }
  }
  setting.Clear();
  if (goneMs.empty()) return;
  state.counters["gone_ms_max"] = *std::max_element(goneMs.begin(), goneMs.end());
  state.counters["gone_ms_median"] = Median(goneMs);
  state.counters["stopped_ms_max"] = *std::max_element(stoppedMs.begin(), stoppedMs.end());
  state.counters["stopped_ms_median"] = Median(stoppedMs);
  state.counters["kept_MiB_min"] = MiB(static_cast<double>(leastKept));
}
BENCHMARK(CancelWhileDownloading)
    ->ArgName("bytes_per_s")
    ->Arg(0)
    ->Arg(4 << 20)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// From closing the window to it gone, and to the worker stopped, while a download runs at
// full speed.
void CloseWhileDownloading(benchmark::State& state) {
  const Setting setting;
  if (!setting.ok) {
    state.SkipWithError("no scratch folder or the sample site did not start");
    return;
  }
  double goneMs = 0;
  double stoppedMs = 0;
  for (auto _ : state) {
    auto* window = new QWidget;
    window->resize(890, 400);
    window->show();
    if (!StartDownload(setting, *window)) {
      delete window;
      state.SkipWithError("no bytes came");
      break;
    }
    QElapsedTimer clock;
    clock.start();
    window->close();
    delete window;
    goneMs = std::max(goneMs, Milliseconds(clock));
    if (!ServeUntil([&] { return !OpenHere(setting.Part()); })) {
      state.SkipWithError("the worker did not stop");
      break;
    }
    stoppedMs = std::max(stoppedMs, Milliseconds(clock));
  }
  setting.Clear();
  state.counters["gone_ms_max"] = goneMs;
  state.counters["stopped_ms_max"] = stoppedMs;
}
BENCHMARK(CloseWhileDownloading)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
