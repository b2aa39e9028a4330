#include "platform/regex/reg_exp.h"

#include "platform/regex/pcre2_reg_exp.h"
#include "platform/regex/regex_testing.h"

namespace zendra {

template <>
ComponentFactory<RegExp>& CurrentFactory<RegExp>() noexcept {
  static ComponentFactory<RegExp> factory = MakePcre2RegExp;
  return factory;
}

ObjectRef<RegExp> CreateRegExp() noexcept { return CreateComponent<RegExp>(); }

}  // namespace zendra
