#pragma once

#include <time.h>
#include <unistd.h>

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zendra::bench {

// A timer on the thread that makes it (the window's), due every 2 ms: how late each tick
// comes is how long the thread was kept from its events, input and painting among them.
// Of the longest stall it also keeps when it was, how much of it the thread spent on the
// processor, and what the kernel said the thread was doing while its tick was overdue,
// looked at every millisecond from a thread of the probe's own: "R" is running or waiting
// for a processor (running: as much as the processor time says), "S:<wait channel>"
// asleep in the kernel, waiting for something (a lock, the display server, a disk).
class ThreadStallProbe : public QObject {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kIntervalMs = 2;

  ThreadStallProbe() {
    ticker_.setTimerType(Qt::PreciseTimer);
    ticker_.setInterval(kIntervalMs);
    connect(&ticker_, &QTimer::timeout, this, [this] { Tick(); });
  }
  ~ThreadStallProbe() override { Stop(); }
  ThreadStallProbe(const ThreadStallProbe&) = delete;
  ThreadStallProbe& operator=(const ThreadStallProbe&) = delete;

  void Start() {
    Stop();
    latenessMs_.clear();
    longestMs_ = 0;
    longestCpuMs_ = 0;
    start_ = longestFrom_ = longestTo_ = last_ = Clock::now();
    lastTick_ = last_.time_since_epoch().count();
    lastCpuNs_ = ThreadCpuNs();
    {
      const std::lock_guard lock(statesMutex_);
      overdueStates_.clear();
      longestStates_.clear();
    }
    watching_ = true;
    watcher_ = std::thread([this, tid = ::gettid()] { Watch(tid); });
    ticker_.start();
  }
  void Stop() {
    ticker_.stop();
    watching_ = false;
    if (watcher_.joinable()) watcher_.join();
  }

  double LongestMs() const { return longestMs_; }
  double LongestCpuMs() const { return longestCpuMs_; }
  // From the tick before the longest stall to the late one.
  Clock::time_point LongestFrom() const { return longestFrom_; }
  Clock::time_point LongestTo() const { return longestTo_; }
  double LongestAtMs() const { return Milliseconds(longestTo_ - start_); }
  // What the thread was seen doing in the longest stall, the most seen first, with the
  // milliseconds seen: "R 30, S:futex_wait_queue 4".
  std::string LongestStates() const {
    std::vector<std::pair<int, std::string>> seen;
    {
      const std::lock_guard lock(statesMutex_);
      for (const auto& [state, count] : longestStates_) seen.emplace_back(count, state);
    }
    std::sort(seen.rbegin(), seen.rend());
    std::string text;
    for (const auto& [count, state] : seen) {
      text += (text.empty() ? "" : ", ") + state + " " + std::to_string(count);
    }
    return text.empty() ? "none seen" : text;
  }
  // The lateness that share `p` (0 to 1) of the ticks came within.
  double PercentileMs(double p) const {
    if (latenessMs_.empty()) return 0;
    std::vector<double> sorted = latenessMs_;
    const auto rank = static_cast<std::size_t>(
        std::max(0.0, std::ceil(p * static_cast<double>(sorted.size())) - 1));
    const auto at = sorted.begin() + static_cast<std::ptrdiff_t>(std::min(rank, sorted.size() - 1));
    std::nth_element(sorted.begin(), at, sorted.end());
    return *at;
  }

 private:
  static double Milliseconds(Clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
  }
  static long long ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  }

  void Tick() {
    const Clock::time_point now = Clock::now();
    const long long cpu = ThreadCpuNs();
    const double lateMs = std::max(0.0, Milliseconds(now - last_) - kIntervalMs);
    latenessMs_.push_back(lateMs);
    const std::lock_guard lock(statesMutex_);
    if (lateMs > longestMs_) {
      longestMs_ = lateMs;
      longestCpuMs_ = static_cast<double>(cpu - lastCpuNs_) / 1e6;
      longestFrom_ = last_;
      longestTo_ = now;
      longestStates_ = overdueStates_;
    }
    overdueStates_.clear();
    last_ = now;
    lastTick_ = now.time_since_epoch().count();
    lastCpuNs_ = cpu;
  }

  // The kernel's word for what thread `tid` of this process does: its state letter, and
  // where it sleeps when it does.
  static std::string StateOf(pid_t tid) {
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    std::string stat;
    std::getline(std::ifstream(task + "/stat"), stat);
    const auto end = stat.rfind(')');
    if (end == std::string::npos || end + 2 >= stat.size()) return "?";
    const std::string state(1, stat[end + 2]);
    if (state == "R") return state;
    std::string channel;
    std::getline(std::ifstream(task + "/wchan"), channel);
    return state + ":" + channel;
  }

  void Watch(pid_t tid) {
    constexpr auto kOverdue = std::chrono::milliseconds(kIntervalMs + 2);
    while (watching_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const Clock::time_point last{Clock::duration(lastTick_.load())};
      if (Clock::now() - last < kOverdue) continue;
      const std::string state = StateOf(tid);
      const std::lock_guard lock(statesMutex_);
      ++overdueStates_[state];
    }
  }

  QTimer ticker_;
  Clock::time_point start_;
  Clock::time_point last_;
  long long lastCpuNs_ = 0;
  std::vector<double> latenessMs_;
  double longestMs_ = 0;
  double longestCpuMs_ = 0;
  Clock::time_point longestFrom_;
  Clock::time_point longestTo_;

  std::atomic<Clock::rep> lastTick_{0};
  std::atomic<bool> watching_{false};
  mutable std::mutex statesMutex_;
  std::map<std::string, int> overdueStates_;  // since the last tick
  std::map<std::string, int> longestStates_;
  std::thread watcher_;
};

}  // namespace zendra::bench
