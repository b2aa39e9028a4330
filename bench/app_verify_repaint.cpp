// How often the window repaints while a local file is checked: a widget asks for a repaint
// every 10 ms (a window being dragged or resized asks about that often) while the check's
// dialog hashes a file on its worker thread. Prints repaints per second, the longest gap
// between two repaints and the hashing speed. The file is made once in /var/tmp
// (ZENDRA_REPAINT_FILE names another; its size is ZENDRA_REPAINT_MIB, 1024 by default).
// Then how long Cancel and closing the window take while the file holds the worker up.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "app/ui/file_check_dialog.h"
#include "bench/support/repaint_canvas.h"
#include "platform/window/window_testing.h"

namespace {

std::string BenchFile(std::uint64_t& bytes) {
  const char* named = std::getenv("ZENDRA_REPAINT_FILE");
  const char* mib = std::getenv("ZENDRA_REPAINT_MIB");
  const std::string path = named ? named : "/var/tmp/zendra-repaint-bench.bin";
  bytes = (mib ? std::strtoull(mib, nullptr, 10) : 1024) << 20;
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && static_cast<std::uint64_t>(status.st_size) == bytes) {
    return path;
  }
  if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
    std::mt19937_64 random(7);
    std::vector<std::uint64_t> block(1 << 17);
    for (std::uint64_t written = 0; written < bytes; written += 1 << 20) {
      for (auto& word : block) word = random();
      std::fwrite(block.data(), 1, 1 << 20, out);
    }
    std::fclose(out);
  }
  return path;
}

void RepaintWhileHashing(benchmark::State& state) {
  std::uint64_t bytes = 0;
  const std::string path = BenchFile(bytes);
  for (auto _ : state) {
    zendra::bench::RepaintCanvas window;

    bool done = false;
    zendra::ScopedMessageBoxInterceptor quiet([](QMessageBox&) {});
    QElapsedTimer clock;
    clock.start();
    window.repaints.Restart();
    auto* dialog = new zendra::FileCheckDialog(
        QString::fromStdString(path), {{std::string(40, '0'), 1}},
        [&done](const zendra::verify::Verdict&) { done = true; }, &window);
    dialog->show();
    while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    state.counters["repaints_per_s"] = window.repaints.Paints() / seconds;
    state.counters["longest_gap_ms"] = static_cast<double>(window.repaints.LongestGapMs());
    state.counters["hash_MiB_per_s"] = static_cast<double>(bytes >> 20) / seconds;
  }
}
BENCHMARK(RepaintWhileHashing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A read that does not come back until the benchmark lets it, as on a hung network mount.
zendra::verify::FileHasher::Job HeldRead(std::shared_future<void> letGo) {
  return [letGo](zendra::verify::HashControl&) {
    letGo.wait();
    return zendra::verify::HashResult{zendra::verify::HashStatus::Cancelled, {}, 0, {}};
  };
}

double Milliseconds(const QElapsedTimer& clock) {
  return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// From the click on Cancel to the dialog gone, and from closing the window to it gone,
// while the worker stays held in its read.
void CancelAndCloseWhileTheFileHoldsTheWorker(benchmark::State& state) {
  std::promise<void> letGo;
  const std::shared_future<void> released = letGo.get_future().share();
  const std::vector<zendra::verify::Expected> expected{{std::string(40, '0'), 1}};
  double cancelMs = 0;
  double closeMs = 0;
  for (auto _ : state) {
    QWidget window;
    window.resize(890, 400);
    window.show();
    QPointer<zendra::FileCheckDialog> dialog = new zendra::FileCheckDialog(
        QStringLiteral("held.iso"), expected, {}, &window, HeldRead(released));
    dialog->show();
    QApplication::processEvents();
    auto* cancel = dialog->findChild<QPushButton*>();
    QElapsedTimer clock;
    clock.start();
    cancel->click();
    while (dialog) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    cancelMs = std::max(cancelMs, Milliseconds(clock));

    auto* closing = new QWidget;
    closing->resize(890, 400);
    closing->show();
    (new zendra::FileCheckDialog(QStringLiteral("held.iso"), expected, {}, closing,
                                 HeldRead(released)))
        ->show();
    QApplication::processEvents();
    clock.start();
    closing->close();
    delete closing;
    closeMs = std::max(closeMs, Milliseconds(clock));
  }
  letGo.set_value();
  state.counters["cancel_ms_max"] = cancelMs;
  state.counters["close_ms_max"] = closeMs;
}
BENCHMARK(CancelAndCloseWhileTheFileHoldsTheWorker)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
