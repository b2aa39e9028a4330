#pragma once

#include <functional>
#include <utility>

#include "platform/automation/object_ref.h"

namespace zendra {

template <class Component>
using ComponentFactory = std::function<ObjectRef<Component>()>;

// The factory in force for a component; each component defines its own beside it.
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

// Replaces a component's factory for the lifetime of this object.
template <class Component>
class ScopedFactory {
 public:
  explicit ScopedFactory(ComponentFactory<Component> factory)
      : previous_(std::exchange(CurrentFactory<Component>(), std::move(factory))) {}
  ~ScopedFactory() { CurrentFactory<Component>() = std::move(previous_); }
  ScopedFactory(const ScopedFactory&) = delete;
  ScopedFactory& operator=(const ScopedFactory&) = delete;

 private:
  ComponentFactory<Component> previous_;
};

}  // namespace zendra
