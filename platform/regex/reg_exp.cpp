/*
 * Supplies the null objects handed out in place of real regex objects, and the factory that makes
 * new RegExp components. Each null object answers every call with the empty value of its result
 * kind, and NullRegExp's setters return false so that a change is refused. Each null type has one
 * shared instance, made on first use. The factory starts as MakePcre2RegExp and is the variable
 * that regex_testing.h exposes to tests.
 */
#include "platform/regex/reg_exp.h"

#include "platform/regex/pcre2_reg_exp.h"
#include "platform/regex/regex_testing.h"

namespace zendra {
namespace {

class NullSubMatches final : public SubMatchCollection {
 public:
  std::int32_t Count() noexcept override { return 0; }
  std::optional<Text> Item(std::int32_t) noexcept override { return std::nullopt; }
};

class NullMatch final : public Match {
 public:
  Text Value() noexcept override { return Text(); }
  std::int32_t FirstIndex() noexcept override { return 0; }
  ObjectRef<SubMatchCollection> SubMatches() noexcept override { return {}; }
};

class NullMatches final : public MatchCollection {
 public:
  std::int32_t Count() noexcept override { return 0; }
  ObjectRef<Match> Item(std::int32_t) noexcept override { return {}; }
};

class NullRegExp final : public RegExp {
 public:
  bool IgnoreCase() noexcept override { return false; }
  bool SetIgnoreCase(bool) noexcept override { return false; }
  bool Multiline() noexcept override { return false; }
  bool SetMultiline(bool) noexcept override { return false; }
  bool Global() noexcept override { return false; }
  bool SetGlobal(bool) noexcept override { return false; }
  Text Pattern() noexcept override { return Text(); }
  bool SetPattern(const Text&) noexcept override { return false; }
  ObjectRef<MatchCollection> Execute(const Text&) noexcept override { return {}; }
  Text Replace(const Text&, const Text&) noexcept override { return Text(); }
};

// A function-local static, so each null type is made once, on first use, and then shared.
template <class Null>
Null& The() noexcept {
  static Null null;
  return null;
}

}  // namespace

template <>
SubMatchCollection& NullObject<SubMatchCollection>() noexcept {
  return The<NullSubMatches>();
}
template <>
Match& NullObject<Match>() noexcept {
  return The<NullMatch>();
}
template <>
MatchCollection& NullObject<MatchCollection>() noexcept {
  return The<NullMatches>();
}
template <>
RegExp& NullObject<RegExp>() noexcept {
  return The<NullRegExp>();
}

template <>
ComponentFactory<RegExp>& CurrentFactory<RegExp>() noexcept {
  // Starts as the PCRE2 engine; tests can put another factory in this variable.
  static ComponentFactory<RegExp> factory = MakePcre2RegExp;
  return factory;
}

ObjectRef<RegExp> CreateRegExp() noexcept { return CreateComponent<RegExp>(); }

}  // namespace zendra
