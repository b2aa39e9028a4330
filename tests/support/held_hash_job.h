#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/verify/file_hasher.h"
#include "tests/support/eventually.h"

namespace zendra {

// A hashing job the test holds up, as a hung network mount holds a read, and lets go of
// later. Should the code under test wait for it, the job gives up after a minute on its
// own, so that the test fails instead of hanging.
class HeldHashJob {
 public:
  verify::FileHasher::Job Job() const {
    return [state = state_](verify::HashControl&) {
      std::unique_lock lock(state->mutex);
      state->started = true;
      state->changed.notify_all();
      state->changed.wait_for(lock, std::chrono::minutes(1), [&] { return state->letGo; });
      state->done = true;
      state->changed.notify_all();
      return verify::HashResult{verify::HashStatus::Cancelled, {}, 0, {}};
    };
  }
  bool Done() const {
    std::lock_guard lock(state_->mutex);
    return state_->done;
  }
  // Each wait fails the test when it runs out.
  void AwaitStart() const {
    std::unique_lock lock(state_->mutex);
    if (!state_->changed.wait_for(lock, test_support::kWaitBound, [&] { return state_->started; }))
      ADD_FAILURE() << "the held hashing job never started";
  }
  void LetGoAndAwait() const {
    std::unique_lock lock(state_->mutex);
    state_->letGo = true;
    state_->changed.notify_all();
    if (!state_->changed.wait_for(lock, test_support::kWaitBound, [&] { return state_->done; }))
      ADD_FAILURE() << "the held hashing job did not end once let go";
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool letGo = false;
    bool done = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace zendra
