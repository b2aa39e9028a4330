#pragma once

#include <utility>

#include "platform/automation/component_factory.h"
#include "platform/scoped_override.h"

namespace zendra {

// How many initialisations of the automation layer on this thread are not yet matched by an
// uninitialisation.
int AutomationInitCount() noexcept;

// How many references share a component (0 when empty), to see releases.
template <class T>
long UseCount(const ObjectRef<T>& reference) noexcept {
  return reference.Shared().use_count();
}

// Replaces a component's factory for the lifetime of this object, so that a test can hand
// in a recording fake or a failing one. Each component's *_testing.h names its factory.
template <class Component>
class ScopedFactory : public ScopedOverride<ComponentFactory<Component>> {
 public:
  explicit ScopedFactory(ComponentFactory<Component> factory)
      : ScopedOverride<ComponentFactory<Component>>(CurrentFactory<Component>(),
                                                    std::move(factory)) {}
};

}  // namespace zendra
