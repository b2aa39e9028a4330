#pragma once

#include <functional>

#include "platform/automation/automation_testing.h"
#include "platform/http/http_request.h"
#include "platform/http/http_testing.h"

namespace zendra::testing {

// While it lives, every HTTP request component made is the program's own, with `beforeSend`
// called on the requesting thread just before each request goes out.
class ScopedBeforeSend {
 public:
  explicit ScopedBeforeSend(std::function<void()> beforeSend);

 private:
  ScopedFactory<HttpRequest> factory_;
};

}  // namespace zendra::testing
