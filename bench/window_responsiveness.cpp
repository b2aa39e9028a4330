// How free the window's thread stays while the program's own window works: MainWindow with
// its catalogue worker and handlers, run by RunMainWindow against the sample site on
// loopback. A timer on the window's thread, due every 2 ms, records how late each tick
// comes, and the window is asked to repaint every 10 ms, as when another window is dragged
// across it. For each case it prints the longest stall, the 99th percentile of the ticks'
// lateness and the window's repaints a second, with the goals beside them (a stall of at
// most 16 ms, one frame; at least 50 repaints a second); it never fails on them. Beside
// them, what tells a stall of the program's from one of the machine's: how much of the
// longest stall the thread ran, what the kernel saw it doing, and how late a bare thread
// that only sleeps woke meanwhile. Cases: start-up once the window maps (20 ms a request),
// a pick of a 5,000-file list, the file list's check of a 1 GiB image, a 1 GiB download
// through the download dialog, and two requests whose connection dies before the answer.
// Offscreen unless QT_QPA_PLATFORM says otherwise; scripts/bench_window_responsiveness runs
// it on an X display with a window manager. Files go to a fresh folder in /var/tmp, removed
// at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/catalogue/catalogue_worker.h"
#include "app/program_main.h"
#include "app/ui/file_list_checks.h"
#include "app/ui/file_list_downloads.h"
#include "app/ui/main_window.h"
#include "bench/support/repaint_counter.h"
#include "bench/support/scratch_folder.h"
#include "bench/support/sleeper_lateness.h"
#include "bench/support/thread_stall_probe.h"
#include "platform/window/window_testing.h"
#include "site/image_content.h"
#include "site/sample_site.h"

namespace {

using namespace std::chrono_literals;
using zendra::CatalogueList;
using zendra::CatalogueWorker;
using zendra::MainWindow;

constexpr double kStallGoalMs = 16;
constexpr double kRepaintGoalPerSecond = 50;
constexpr const char* kImageName = "zd_bench.iso";
constexpr std::size_t kGibClass = 3;  // site::kImageSizes: just under 1 GiB
constexpr std::size_t kLongList = 5000;
// No case is worth waiting longer for; only a fault gets there.
constexpr qint64 kBoundMs = 60'000;

// The stall probe and the repaint counter over one stretch: from a case's start to its end,
// and a second at least, so that a short case's repaints can be counted too (its
// aftermath, the window settling, is then in the figures).
class Figures {
 public:
  static constexpr qint64 kLeastMs = 1000;

  void Start(MainWindow& window) {
    repaints_.emplace(window);
    sleeper_.emplace();
    probe_.Start();
    clock_.start();
  }
  // Whether the stretch is over, `ended` telling whether the case is; stops it when it is.
  bool Over(bool ended) {
    if (!clock_.isValid()) return false;
    if (ended && caseMs_ < 0) caseMs_ = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
    if (caseMs_ < 0 || clock_.elapsed() < kLeastMs) return false;
    seconds_ = static_cast<double>(clock_.nsecsElapsed()) / 1e9;
    probe_.Stop();
    paints_ = repaints_->Paints();
    repaints_.reset();
    sleeperMs_ = sleeper_->LongestMs();
    sleeperAtStallMs_ = sleeper_->LongestMs(probe_.LongestFrom(), probe_.LongestTo());
    sleeper_.reset();
    longestStates_ = probe_.LongestStates();
    return true;
  }

  void Report(benchmark::State& state) const {
    const double longest = probe_.LongestMs();
    const double perSecond = seconds_ > 0 ? paints_ / seconds_ : 0;
    state.counters["case_ms"] = caseMs_;
    state.counters["stall_max_ms"] = longest;
    state.counters["stall_p99_ms"] = probe_.PercentileMs(0.99);
    state.counters["repaints_per_s"] = perSecond;
    // Where the longest stall ended and how much of it the window's thread ran; how late a
    // thread that only sleeps woke meanwhile and during that stall: the machine's share.
    state.counters["stall_max_at_ms"] = probe_.LongestAtMs();
    state.counters["stall_max_cpu_ms"] = probe_.LongestCpuMs();
    state.counters["sleeper_max_ms"] = sleeperMs_;
    state.counters["sleeper_at_stall_ms"] = sleeperAtStallMs_;
    const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    state.SetLabel(std::string("stall<=16ms ") + verdict(longest <= kStallGoalMs) +
                   ", repaints>=50/s " + verdict(perSecond >= kRepaintGoalPerSecond) +
                   "; longest stall: " + longestStates_);
  }

 private:
  zendra::bench::ThreadStallProbe probe_;
  std::optional<zendra::bench::RepaintCounter> repaints_;
  std::optional<zendra::bench::SleeperLateness> sleeper_;
  QElapsedTimer clock_;
  double caseMs_ = -1;
  double seconds_ = 0;
  int paints_ = 0;
  double sleeperMs_ = 0;
  double sleeperAtStallMs_ = 0;
  std::string longestStates_;
};

// One step of a case, taken on the window's thread once `ready` holds.
struct Step {
  std::function<bool(MainWindow&)> ready;
  std::function<void(MainWindow&)> take;
};

MainWindow* ProgramWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<MainWindow*>(widget)) return window;
  }
  return nullptr;
}

bool Mapped(MainWindow& window) {
  return window.windowHandle() != nullptr && window.windowHandle()->isExposed();
}

// Runs the program's window on `catalogue` as the program does (RunMainWindow, its own
// event loop, no loop nested in it) and takes the steps in turn, looking every 5 ms; closes
// the window after the last. Returns what went wrong, empty when nothing did.
std::string RunWindow(CatalogueWorker& catalogue, const std::vector<Step>& steps) {
  std::string failure;
  std::size_t next = 0;
  QElapsedTimer waiting;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    MainWindow* window = ProgramWindow();
    if (window == nullptr) return;
    if (!waiting.isValid()) waiting.start();
    if (next < steps.size() && steps[next].ready(*window)) {
      steps[next].take(*window);
      ++next;
      waiting.start();
    }
    if (next < steps.size() && waiting.elapsed() > kBoundMs) {
      failure = "step " + std::to_string(next + 1) + " waited over 60 s";
    } else if (next < steps.size()) {
      return;
    }
    driver.stop();
    window->close();
  });
  driver.start(5);
  zendra::RunMainWindow(catalogue);
  return failure;
}

// The window's message boxes, which a user would close, are read and put away instead.
class MessageBoxes {
 public:
  MessageBoxes()
      : interceptor_([this](QMessageBox& box) {
          ++count_;
          last_ = box.text().toStdString();
          lastIcon_ = box.icon();
        }) {}
  int Count() const { return count_; }
  const std::string& Last() const { return last_; }
  // The verdict box of a match shows a picture of its own instead of a standard icon.
  bool LastIsMatch() const { return count_ > 0 && lastIcon_ == QMessageBox::NoIcon; }

 private:
  int count_ = 0;
  std::string last_;
  QMessageBox::Icon lastIcon_ = QMessageBox::NoIcon;
  zendra::ScopedMessageBoxInterceptor interceptor_;
};

// Starts the site unless it runs, and the catalogue's first requests as the program does
// before its window is built; then runs `steps` on the window. false (and the state told
// why) when anything failed.
bool Run(benchmark::State& state, zendra::site::SampleSite& site,
         const std::function<std::vector<Step>(CatalogueWorker&)>& steps) {
  if (!site.IsRunning() && !site.Start()) {
    state.SkipWithError("the sample site did not start");
    return false;
  }
  CatalogueWorker catalogue(site.BaseUrl());
  catalogue.StartUp();
  const std::string failure = RunWindow(catalogue, steps(catalogue));
  if (!failure.empty()) state.SkipWithError(failure.c_str());
  return failure.empty();
}

// The catalogue's start-up has been shown, with `rows` rows in the file list.
std::function<bool(MainWindow&)> StartedUp(const CatalogueWorker& catalogue, std::size_t rows) {
  return [&catalogue, rows](MainWindow&) {
    return !catalogue.Busy() && catalogue.Rows().size() == rows;
  };
}

std::function<bool(MainWindow&)> Idle(const CatalogueWorker& catalogue) {
  return [&catalogue](MainWindow&) { return !catalogue.Busy(); };
}

// The last step: waits for the figures' stretch to be over, the case having `ended`.
Step Finish(Figures& figures, std::function<bool()> ended) {
  return {[&figures, ended](MainWindow&) { return figures.Over(ended()); }, [](MainWindow&) {}};
}

// The user picks product `index`, as its list's activation does.
void PickProduct(MainWindow& window, CatalogueWorker& catalogue, int index) {
  window.productCombo().setCurrentIndex(index);
  catalogue.Pick(CatalogueList::Products, index);
}

// From the window's mapping to the end of start-up, every request 20 ms late: what the
// window does while the catalogue fills in.
void StartUp(benchmark::State& state) {
  zendra::site::SampleSite site;
  site.SetLatency(20ms);
  for (auto _ : state) {
    Figures figures;
    MessageBoxes boxes;
    const bool ran = Run(state, site, [&](CatalogueWorker& catalogue) {
      return std::vector<Step>{
          {Mapped, [&](MainWindow& window) { figures.Start(window); }},
          Finish(figures, [&] { return !catalogue.Busy(); }),
      };
    });
    if (!ran) return;
    figures.Report(state);
  }
}
BENCHMARK(StartUp)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bundled catalogue with a second product of `files` files, so that start-up stays
// short and the pick of that product brings the long list.
zendra::site::Catalogue SecondProductWithFiles(std::size_t files) {
  zendra::site::Catalogue catalogue = zendra::site::BundledCatalogue();
  zendra::site::SetFirstFileCount(catalogue, files);
  auto& products = catalogue.categories.front().products;
  std::swap(products[0], products[1]);
  return catalogue;
}

// A pick whose file list has 5,000 rows, one details request each, from the pick to the
// last row shown.
void PickOfLongList(benchmark::State& state) {
  zendra::site::SampleSite site(SecondProductWithFiles(kLongList));
  for (auto _ : state) {
    Figures figures;
    MessageBoxes boxes;
    std::size_t rows = 0;
    const bool ran = Run(state, site, [&](CatalogueWorker& catalogue) {
      const std::size_t firstRows =
          site.Content().categories[0].products[0].languages[0].files.size();
      return std::vector<Step>{
          {StartedUp(catalogue, firstRows),
           [&](MainWindow& window) {
             figures.Start(window);
             PickProduct(window, catalogue, 1);
           }},
          Finish(figures,
                 [&] {
                   rows = catalogue.Rows().size();
                   return !catalogue.Busy();
                 }),
      };
    });
    if (!ran) return;
    if (rows != kLongList) {
      state.SkipWithError(("the list shows " + std::to_string(rows) + " rows").c_str());
      return;
    }
    figures.Report(state);
  }
}
BENCHMARK(PickOfLongList)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writes the sample site's image of the one-image catalogue to `path`, as a finished
// download leaves it; false when it could not.
bool WriteImage(const zendra::site::Catalogue& catalogue, const std::string& path) {
  const auto& file = catalogue.categories[0].products[0].languages[0].files[0];
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  std::vector<unsigned char> block(std::size_t{1} << 20);
  bool written = true;
  for (std::int64_t offset = 0; written && offset < file.size;) {
    const auto length = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), file.size - offset));
    zendra::site::ImageBytes(file.fileName, file.size, offset, length, block.data());
    written = std::fwrite(block.data(), 1, length, out) == length;
    offset += static_cast<std::int64_t>(length);
  }
  return std::fclose(out) == 0 && written;
}

// The file list's check of a local 1 GiB image against its row, from the start to the
// verdict.
void ImageCheck(benchmark::State& state) {
  zendra::site::SampleSite site(zendra::site::OneImageCatalogue(kImageName, kGibClass));
  const zendra::bench::ScratchFolder folder("zendra-window-responsiveness");
  const std::string path = (folder.Path() / kImageName).string();
  if (folder.Path().empty() || !WriteImage(site.Content(), path)) {
    state.SkipWithError("could not write the image to check");
    return;
  }
  for (auto _ : state) {
    Figures figures;
    MessageBoxes boxes;
    const bool ran = Run(state, site, [&](CatalogueWorker& catalogue) {
      return std::vector<Step>{
          {StartedUp(catalogue, 1),
           [&](MainWindow& window) {
             figures.Start(window);
             window.fileList().findChild<zendra::FileListChecks*>()->CheckFile(
                 {0}, QString::fromStdString(path));
           }},
          Finish(figures, [&] { return boxes.Count() > 0; }),
      };
    });
    if (!ran) return;
    if (!boxes.LastIsMatch()) {
      state.SkipWithError(("the check did not match: " + boxes.Last()).c_str());
      return;
    }
    figures.Report(state);
  }
}
BENCHMARK(ImageCheck)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 1 GiB image's download through the file list's download dialog, at loopback's full
// speed, from the start to the verdict.
void ImageDownload(benchmark::State& state) {
  zendra::site::SampleSite site(zendra::site::OneImageCatalogue(kImageName, kGibClass));
  for (auto _ : state) {
    const zendra::bench::ScratchFolder folder("zendra-window-responsiveness");
    if (folder.Path().empty()) {
      state.SkipWithError("no scratch folder");
      return;
    }
    Figures figures;
    MessageBoxes boxes;
    const bool ran = Run(state, site, [&](CatalogueWorker& catalogue) {
      return std::vector<Step>{
          {StartedUp(catalogue, 1),
           [&](MainWindow& window) {
             figures.Start(window);
             window.fileList().findChild<zendra::FileListDownloads*>()->DownloadInto(
                 0, QString::fromStdString(folder.Path().string()));
           }},
          Finish(figures, [&] { return boxes.Count() > 0; }),
      };
    });
    if (!ran) return;
    if (!boxes.LastIsMatch()) {
      state.SkipWithError(("the download did not match: " + boxes.Last()).c_str());
      return;
    }
    figures.Report(state);
  }
}
BENCHMARK(ImageDownload)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// After start-up, a pick whose requests the site holds for 5 s and then drops unanswered;
// from the pick to the window showing how it ended.
void AnswerlessDrop(benchmark::State& state) {
  zendra::site::SampleSite site;
  for (auto _ : state) {
    site.SetLatency(0ms);
    site.SetSilent(false);
    Figures figures;
    MessageBoxes boxes;
    const bool ran = Run(state, site, [&](CatalogueWorker& catalogue) {
      return std::vector<Step>{
          {Idle(catalogue),
           [&](MainWindow& window) {
             site.SetLatency(5s);
             site.SetSilent(true);
             figures.Start(window);
             PickProduct(window, catalogue, 1);
           }},
          Finish(figures, [&] { return !catalogue.Busy(); }),
      };
    });
    if (!ran) return;
    figures.Report(state);
  }
}
BENCHMARK(AnswerlessDrop)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// After start-up, the site sends its close notice on the kept connection and would answer
// nothing more on it; from the pick, which finds that connection dead, to the window
// showing how it ended.
void ClosedKeptConnection(benchmark::State& state) {
  zendra::site::SampleSite site;
  for (auto _ : state) {
    Figures figures;
    MessageBoxes boxes;
    int faulted = 0;
    const bool ran = Run(state, site, [&](CatalogueWorker& catalogue) {
      return std::vector<Step>{
          {Idle(catalogue),
           [&](MainWindow& window) {
             faulted = site.FaultIdleConnections(zendra::site::IdleFault::CloseNotice);
             figures.Start(window);
             PickProduct(window, catalogue, 1);
           }},
          Finish(figures, [&] { return !catalogue.Busy(); }),
      };
    });
    if (!ran) return;
    if (faulted == 0) {
      state.SkipWithError("the site had no idle connection to close");
      return;
    }
    figures.Report(state);
  }
}
BENCHMARK(ClosedKeptConnection)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
