/*
 * Supplies the ScriptHost component's null object and its default factory, and creates hosts
 * through the shared component template.
 */
#include "platform/script/script_host.h"

#include "platform/script/duktape_script_host.h"
#include "platform/script/script_testing.h"

namespace zendra {
namespace {

// Every operation fails: each bool method returns false, and Eval gives the empty Variant.
class NullScriptHost final : public ScriptHost {
 public:
  bool SetLanguage(const Text&) noexcept override { return false; }
  bool AddCode(const Text&) noexcept override { return false; }
  Variant Eval(const Text&) noexcept override { return Variant(); }
  bool SetGlobalText(const Text&, const Text&) noexcept override { return false; }
  bool Checkpoint() noexcept override { return false; }
  bool Rewind() noexcept override { return false; }
};

}  // namespace

template <>
ScriptHost& NullObject<ScriptHost>() noexcept {
  // A function-local static, so there is one instance per process, built on first use.
  static NullScriptHost null;
  return null;
}

template <>
ComponentFactory<ScriptHost>& CurrentFactory<ScriptHost>() noexcept {
  // The factory starts as MakeDuktapeScriptHost. It is returned as a non-const reference, so it
  // can be replaced.
  static ComponentFactory<ScriptHost> factory = MakeDuktapeScriptHost;
  return factory;
}

ObjectRef<ScriptHost> CreateScriptHost() noexcept { return CreateComponent<ScriptHost>(); }

}  // namespace zendra
