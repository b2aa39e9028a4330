/*
 * Declares the ScriptHost factory accessor for code that swaps the default factory.
 */
#pragma once

#include "platform/automation/automation_testing.h"
#include "platform/script/script_host.h"

namespace zendra {

template <>
ComponentFactory<ScriptHost>& CurrentFactory<ScriptHost>() noexcept;

}  // namespace zendra
