#include "tests/download/watched_calls.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

namespace zendra::download::watched {
namespace {

struct State {
  std::mutex mutex;
  std::condition_variable changed;
  int holdFd = -1;
  std::uint64_t holdFrom = 0;
  bool holding = false;
  bool released = false;
};

State& Watched() {
  static State* state = new State;  // never destroyed: threads may call in at exit
  return *state;
}

void MaybeHold(int fd, std::uint64_t offset) {
  State& state = Watched();
  std::unique_lock lock(state.mutex);
  if (state.holdFd != fd || offset < state.holdFrom) return;
  state.holdFd = -1;
  state.holding = true;
  state.changed.notify_all();
  // Bounded, so that a test that never lets go still ends.
  state.changed.wait_for(lock, std::chrono::minutes(1), [&] { return state.released; });
  state.holding = false;
}

}  // namespace

ReadHold::ReadHold(int fd, std::uint64_t offset) {
  State& state = Watched();
  std::lock_guard lock(state.mutex);
  state.holdFd = fd;
  state.holdFrom = offset;
  state.released = false;
}

bool ReadHold::AwaitHeld(std::chrono::milliseconds bound) const {
  State& state = Watched();
  std::unique_lock lock(state.mutex);
  return state.changed.wait_for(lock, bound, [&] { return state.holding; });
}

void ReadHold::Release() {
  State& state = Watched();
  {
    std::lock_guard lock(state.mutex);
    state.holdFd = -1;
    state.released = true;
  }
  state.changed.notify_all();
}

}  // namespace zendra::download::watched

namespace watched = zendra::download::watched;

// The system call itself, not the C library's wrapper, which this stands in for.
extern "C" ssize_t pread(int fd, void* buffer, size_t length, off_t offset) {
  watched::MaybeHold(fd, static_cast<std::uint64_t>(offset));
  return ::syscall(SYS_pread64, fd, buffer, length, offset);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t length, off64_t offset) {
  return pread(fd, buffer, length, offset);
}
