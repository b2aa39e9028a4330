#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace zendra {

// Base of every component reachable through the automation layer, so that a
// Variant can carry any of them.
class AutomationObject {
 public:
  virtual ~AutomationObject() = default;
};

// The component an empty reference stands for: every member gives the empty value of its
// kind. Each component interface defines its own beside it.
template <class T>
T& NullObject() noexcept;

// A shared, nullable reference to a component. Copying shares the object; an empty
// reference stands for a failed creation. Members are called through ->, which reaches the
// null object when the reference is empty; components never throw (their members are
// noexcept), so every failed call yields the empty value of its result kind.
template <class T>
class ObjectRef {
 public:
  ObjectRef() noexcept = default;
  ObjectRef(std::nullptr_t) noexcept {}
  explicit ObjectRef(std::shared_ptr<T> object) noexcept : object_(std::move(object)) {}

  template <class U>
    requires std::is_convertible_v<U*, T*>
  ObjectRef(const ObjectRef<U>& other) noexcept : object_(other.Shared()) {}

  bool IsEmpty() const noexcept { return object_ == nullptr; }
  explicit operator bool() const noexcept { return object_ != nullptr; }
  void Clear() noexcept { object_.reset(); }

  const std::shared_ptr<T>& Shared() const noexcept { return object_; }
  T* Get() const noexcept { return object_.get(); }
  T* operator->() const noexcept { return object_ ? object_.get() : &NullObject<T>(); }

  friend bool operator==(const ObjectRef& a, const ObjectRef& b) noexcept {
    return a.object_ == b.object_;
  }

 private:
  std::shared_ptr<T> object_;
};

// A new Implementation behind a reference to Interface; an empty reference when it cannot
// be made.
template <class Interface, class Implementation, class... Args>
ObjectRef<Interface> MakeComponent(Args&&... args) noexcept {
  try {
    return ObjectRef<Interface>(std::make_shared<Implementation>(std::forward<Args>(args)...));
  } catch (...) {
    return ObjectRef<Interface>();
  }
}

}  // namespace zendra
