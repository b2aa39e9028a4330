#pragma once

#include <functional>
#include <utility>

#include "platform/scoped_override.h"

class QMessageBox;

namespace zendra {

// What RunMessageBox does instead of running the box, when set; empty, the program's
// value, runs it. Tests look at the box without a modal loop.
using MessageBoxInterceptor = std::function<void(QMessageBox&)>;
MessageBoxInterceptor& CurrentMessageBoxInterceptor() noexcept;

class ScopedMessageBoxInterceptor : public ScopedOverride<MessageBoxInterceptor> {
 public:
  explicit ScopedMessageBoxInterceptor(MessageBoxInterceptor interceptor)
      : ScopedOverride(CurrentMessageBoxInterceptor(), std::move(interceptor)) {}
};

}  // namespace zendra
