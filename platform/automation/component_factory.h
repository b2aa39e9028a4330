#pragma once

#include <functional>

#include "platform/automation/object_ref.h"

namespace zendra {

template <class Component>
using ComponentFactory = std::function<ObjectRef<Component>()>;

// The factory in force for a component, defined beside the component; tests replace it
// through ScopedFactory (platform/automation/automation_testing.h).
template <class Component>
ComponentFactory<Component>& CurrentFactory() noexcept;

// Creates a component through the factory in force. An empty reference stands for a failed
// creation, whatever the factory did.
template <class Component>
ObjectRef<Component> CreateComponent() noexcept {
  try {
    const auto& factory = CurrentFactory<Component>();
    return factory ? factory() : ObjectRef<Component>();
  } catch (...) {
    return ObjectRef<Component>();
  }
}

}  // namespace zendra
