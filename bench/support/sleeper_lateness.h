#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zendra::bench {

// A bare thread that sleeps 2 ms at a time and records how late it wakes: what the
// machine's load alone does to a thread that has nothing to do, beside which a stall of
// the window's thread can be judged.
class SleeperLateness {
 public:
  using Clock = std::chrono::steady_clock;

  SleeperLateness() : thread_([this] { Run(); }) {}
  ~SleeperLateness() {
    stopping_ = true;
    thread_.join();
  }
  SleeperLateness(const SleeperLateness&) = delete;
  SleeperLateness& operator=(const SleeperLateness&) = delete;

  // The longest lateness of the wakes due between `from` and `to`; all of them without.
  double LongestMs(Clock::time_point from = Clock::time_point::min(),
                   Clock::time_point to = Clock::time_point::max()) const {
    const std::lock_guard lock(mutex_);
    double longest = 0;
    for (const auto& [due, lateMs] : wakes_) {
      if (due >= from && due <= to) longest = std::max(longest, lateMs);
    }
    return longest;
  }

 private:
  static constexpr std::chrono::milliseconds kSleep{2};

  void Run() {
    while (!stopping_) {
      const Clock::time_point due = Clock::now() + kSleep;
      std::this_thread::sleep_until(due);
      const double lateMs = std::chrono::duration<double, std::milli>(Clock::now() - due).count();
      const std::lock_guard lock(mutex_);
      wakes_.emplace_back(due, lateMs);
    }
  }

  mutable std::mutex mutex_;
  std::vector<std::pair<Clock::time_point, double>> wakes_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;  // last: starts once the rest is in place
};

}  // namespace zendra::bench
