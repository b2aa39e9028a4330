/*
 * One process-wide interceptor, made on first call, empty until a test sets it.
 */
#include "platform/window/window_testing.h"

namespace zendra {

MessageBoxInterceptor& CurrentMessageBoxInterceptor() noexcept {
  static MessageBoxInterceptor interceptor;
  return interceptor;
}

}  // namespace zendra
