#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <string>

#include "tests/support/eventually.h"

namespace zendra::test_support {

// Runs the event loop until `condition` holds; once `bound` has passed, a failure that
// names `what` was waited for.
template <typename Condition>
::testing::AssertionResult EventsUntil(const std::string& what, Condition condition,
                                       std::chrono::milliseconds bound = kWaitBound) {
  QElapsedTimer clock;
  clock.start();
  // Wakes the loop, so that the bound and what other threads change are seen too.
  QTimer tick;
  tick.start(10);
  while (!condition()) {
    if (clock.hasExpired(bound.count())) {
      return ::testing::AssertionFailure()
             << "waited " << bound.count() << " ms for " << what << " in vain";
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zendra::test_support
