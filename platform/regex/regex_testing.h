/*
 * Exposes the RegExp factory variable so tests can replace it.
 */
#pragma once

#include "platform/automation/automation_testing.h"
#include "platform/regex/reg_exp.h"

namespace zendra {

template <>
ComponentFactory<RegExp>& CurrentFactory<RegExp>() noexcept;

}  // namespace zendra
