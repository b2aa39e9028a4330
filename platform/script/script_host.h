#pragma once

#include "platform/automation/component_factory.h"
#include "platform/automation/object_ref.h"
#include "platform/automation/variant.h"
#include "platform/types.h"

namespace zendra {

// The JavaScript script host component. Global variables persist between calls.
class ScriptHost : public AutomationObject {
 public:
  // Accepts "JavaScript".
  virtual bool SetLanguage(const Text& language) noexcept = 0;
  // Runs global code; its result is ignored.
  virtual bool AddCode(const Text& code) noexcept = 0;
  // Evaluates global code (statement lists and var declarations allowed) and gives its
  // completion value; undefined, null and a script error give the empty Variant.
  virtual Variant Eval(const Text& code) noexcept = 0;
  // Sets the global variable `name` to the text as a string value. A long text (a whole
  // answer) so reaches the engine as data, without being escaped into and compiled as
  // source, which costs several times its size.
  virtual bool SetGlobalText(const Text& name, const Text& text) noexcept = 0;
  // Keeps the host's whole state as it stands (its globals, its code, the built-ins) for
  // Rewind; false when it cannot be kept.
  virtual bool Checkpoint() noexcept = 0;
  // Puts the host back as it stood at its last checkpoint, with nothing left of what ran
  // since, as a new host given the same code would stand: far cheaper than making one.
  // False, changing nothing, when there is no checkpoint to return to.
  virtual bool Rewind() noexcept = 0;
};

// Marks global code that every new host runs (a library) as worth compiling once per
// process; any other code is compiled each time, so nothing of an answer outlives its host.
void KeepCompiledForNewHosts(const Text& code);

template <>
ScriptHost& NullObject<ScriptHost>() noexcept;

// A new ScriptHost; an empty reference when creation fails.
ObjectRef<ScriptHost> CreateScriptHost() noexcept;

}  // namespace zendra
