#pragma once

#include <memory>

#include "platform/types.h"

namespace zendra {

// Opens the TCP connection to a site in the background while the program builds its
// window, so that the first request to that address finds it standing instead of paying
// the connect's round trip. Nothing is sent on it before that request takes it; a request
// that comes while the connect is still under way waits for it rather than connecting
// twice. A connection that has gone stale or was never taken is simply closed.
// When a proxy carries the site's requests (the caller's named one or the environment's),
// the connection goes to the proxy instead: the site's name is not looked up and nothing
// goes to it directly. One at a time per process; the window's thread owns it.
class Preconnect {
 public:
  // Starts connecting to the URL's host and port (http and https only), or to its proxy.
  explicit Preconnect(const Text& url, const Text& namedProxy = Text());
  // Returns at once, even while the site does not answer.
  ~Preconnect();
  Preconnect(const Preconnect&) = delete;
  Preconnect& operator=(const Preconnect&) = delete;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace zendra
