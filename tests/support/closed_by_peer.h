#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace zendra::test_support {

// Whether a loopback connection to `port` has been closed by the other side and not yet
// here (CLOSE_WAIT): the close has arrived, whatever the client makes of it later.
inline bool ClosedByPeer(int port) {
  std::ifstream table("/proc/net/tcp");
  char remote[16];
  std::snprintf(remote, sizeof remote, ":%04X", port);
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string slot, local, peer, state;
    fields >> slot >> local >> peer >> state;
    constexpr const char* kCloseWait = "08";
    if (peer.ends_with(remote) && state == kCloseWait) return true;
  }
  return false;
}

}  // namespace zendra::test_support
