/*
 * Keeps a per-thread counter that CoInitialize raises and CoUninitialize lowers, read back by
 * tests.
 */
#include "platform/automation/com_init.h"

#include "platform/automation/automation_testing.h"

namespace zendra {
namespace {
thread_local int initCount = 0;
}

void CoInitialize() noexcept { ++initCount; }

void CoUninitialize() noexcept { --initCount; }

int AutomationInitCount() noexcept { return initCount; }

}  // namespace zendra
