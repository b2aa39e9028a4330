#include "platform/script/script_host.h"

#include "platform/script/duktape_script_host.h"
#include "platform/script/script_testing.h"

namespace zendra {

template <>
ComponentFactory<ScriptHost>& CurrentFactory<ScriptHost>() noexcept {
  static ComponentFactory<ScriptHost> factory = MakeDuktapeScriptHost;
  return factory;
}

ObjectRef<ScriptHost> CreateScriptHost() noexcept { return CreateComponent<ScriptHost>(); }

}  // namespace zendra
