#pragma once

#include <cstdint>
#include <optional>

#include "platform/automation/component_factory.h"
#include "platform/automation/object_ref.h"
#include "platform/types.h"

namespace zendra {

// The groups of one match; a group that took no part in the match gives nothing.
class SubMatchCollection : public AutomationObject {
 public:
  virtual std::int32_t Count() noexcept = 0;
  virtual std::optional<Text> Item(std::int32_t index) noexcept = 0;  // from 0
};

class Match : public AutomationObject {
 public:
  virtual Text Value() noexcept = 0;
  virtual std::int32_t FirstIndex() noexcept = 0;  // from 0, in UTF-16 units of the subject
  virtual ObjectRef<SubMatchCollection> SubMatches() noexcept = 0;
};

class MatchCollection : public AutomationObject {
 public:
  virtual std::int32_t Count() noexcept = 0;
  virtual ObjectRef<Match> Item(std::int32_t index) noexcept = 0;  // from 0
};

// The regular-expression engine component. Patterns mean what they mean to a
// JavaScript RegExp. Failures give the empty value of the result kind.
class RegExp : public AutomationObject {
 public:
  virtual bool IgnoreCase() noexcept = 0;
  virtual bool SetIgnoreCase(bool value) noexcept = 0;
  virtual bool Multiline() noexcept = 0;
  virtual bool SetMultiline(bool value) noexcept = 0;
  virtual bool Global() noexcept = 0;
  virtual bool SetGlobal(bool value) noexcept = 0;
  virtual Text Pattern() noexcept = 0;
  virtual bool SetPattern(const Text& pattern) noexcept = 0;
  virtual ObjectRef<MatchCollection> Execute(const Text& subject) noexcept = 0;
  // JavaScript replacement syntax: $1 to $99, $&, $`, $', $$.
  virtual Text Replace(const Text& subject, const Text& replacement) noexcept = 0;
};

template <>
SubMatchCollection& NullObject<SubMatchCollection>() noexcept;
template <>
Match& NullObject<Match>() noexcept;
template <>
MatchCollection& NullObject<MatchCollection>() noexcept;
template <>
RegExp& NullObject<RegExp>() noexcept;

// A new RegExp; an empty reference when creation fails.
ObjectRef<RegExp> CreateRegExp() noexcept;

}  // namespace zendra
