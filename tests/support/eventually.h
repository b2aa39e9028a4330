#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace zendra::test_support {

// Far beyond what a loaded machine or a sanitizer build takes, well inside the runner's
// limit: a fault ends the test with a message instead of holding the run.
inline constexpr std::chrono::seconds kWaitBound{60};

// Looks at `condition` until it holds; once `bound` has passed, a failure that names
// `what` was waited for. For what a test cannot be told of as an event: a file growing,
// another thread's counter.
template <typename Condition>
::testing::AssertionResult Eventually(const std::string& what, Condition condition,
                                      std::chrono::milliseconds bound = kWaitBound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return ::testing::AssertionFailure()
             << "waited " << bound.count() << " ms for " << what << " in vain";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zendra::test_support
