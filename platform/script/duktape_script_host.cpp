#include "platform/script/duktape_script_host.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "platform/ascii.h"
#include "platform/codepage/code_page.h"
#include "platform/script/duktape_bytecode_cache.h"
#include "platform/script/duktape_heap.h"
#include "platform/script/duktape_heap_worker.h"
#include "platform/script/duktape_statement_cache.h"
#include "platform/script/duktape_string.h"

namespace zendra {
namespace {

struct ScriptJob {
  const std::string* source;
  bool wantResult;
  const Bytes* bytecode;  // the source compiled earlier, to load instead of compiling
  bool dumpBytecode;      // leave the compiled code on the stack for the cache
};

// Pushes the job's code as a function: loaded when it was compiled before, otherwise
// compiled, with its dump below it when the job asks for one.
void PushFunction(duk_context* context, const ScriptJob& job, duk_uint_t flags) {
  if (job.bytecode) {
    void* buffer = duk_push_fixed_buffer(context, job.bytecode->size());
    std::memcpy(buffer, job.bytecode->data(), job.bytecode->size());
    duk_load_function(context);
    return;
  }
  duk_compile_lstring(context, flags, job.source->data(), job.source->size());
  if (job.dumpBytecode) {
    duk_dup(context, -1);
    duk_dump_function(context);
    duk_insert(context, -2);
  }
}

// Runs inside the engine's protected call, so only the engine's API is used here and no
// local needs a destructor (a fatal error jumps over this frame).
duk_ret_t RunScript(duk_context* context, void* udata) {
  const auto* job = static_cast<const ScriptJob*>(udata);
  if (!job->wantResult) {
    // Global code, as a program: its declarations become globals.
    PushFunction(context, *job, 0);
    duk_call(context, 0);
    duk_pop(context);
    return job->dumpBytecode ? 1 : 0;
  }
  // Eval code in the global scope: statement lists and var declarations are allowed and
  // the completion value is the result.
  PushFunction(context, *job, DUK_COMPILE_EVAL);
  duk_push_global_object(context);
  duk_call_method(context, 0);
  switch (duk_get_type(context, -1)) {
    case DUK_TYPE_UNDEFINED:
    case DUK_TYPE_NULL:
    case DUK_TYPE_BOOLEAN:
    case DUK_TYPE_NUMBER:
    case DUK_TYPE_STRING:
      break;
    default:
      // The script's own string conversion, run while errors are still caught.
      duk_to_string(context, -1);
      break;
  }
  return job->dumpBytecode ? 2 : 1;
}

struct GlobalTextJob {
  const std::string* name;
  const std::string* value;
};

duk_ret_t PutGlobalText(duk_context* context, void* udata) {
  const auto* job = static_cast<const GlobalTextJob*>(udata);
  duk_push_global_object(context);
  duk_push_lstring(context, job->value->data(), job->value->size());
  duk_put_prop_lstring(context, -2, job->name->data(), job->name->size());
  duk_pop(context);
  return 0;
}

class DuktapeScriptHost final : public ScriptHost {
 public:
  explicit DuktapeScriptHost(std::size_t memoryCeiling) noexcept
      : heap_(NewDuktapeHeap(memoryCeiling)) {}
  ~DuktapeScriptHost() override { RetireDuktapeHeap(std::move(heap_)); }
  DuktapeScriptHost(const DuktapeScriptHost&) = delete;
  DuktapeScriptHost& operator=(const DuktapeScriptHost&) = delete;

  bool IsAlive() const noexcept { return heap_ && heap_->IsAlive(); }

  bool SetLanguage(const Text& language) noexcept override {
    if (!EqualsIgnoringAsciiCase(language, "JavaScript")) return false;
    languageSet_ = true;
    return true;
  }

  bool AddCode(const Text& code) noexcept override try {
    if (!languageSet_) return false;
    const std::string source = Utf8FromCp936(code);
    auto& cache = DuktapeBytecodeCache::Instance();
    const bool cacheable = cache.IsAdmitted(source);
    const std::shared_ptr<const Bytes> bytecode = cacheable ? cache.Find(source) : nullptr;
    ScriptJob job{&source, false, bytecode.get(), cacheable && !bytecode};
    // Without a dump nothing is kept: on failure the error is dropped too.
    const duk_idx_t kept = job.dumpBytecode ? 1 : 0;
    const bool succeeded = heap_->SafeCall(&RunScript, &job, kept) == DUK_EXEC_SUCCESS;
    if (kept == 0 || !heap_->IsAlive()) return succeeded;
    if (succeeded) Keep(cache, source, -1);
    duk_pop(heap_->Context());
    return succeeded;
  } catch (...) {
    return false;
  }

  Variant Eval(const Text& code) noexcept override try {
    if (!languageSet_) return Variant();
    const std::string source = Utf8FromCp936(code);
    auto& cache = DuktapeStatementCache::Instance();
    const bool cacheable = DuktapeStatementCache::Keeps(source);
    const std::shared_ptr<const Bytes> bytecode = cacheable ? cache.Find(source) : nullptr;
    ScriptJob job{&source, true, bytecode.get(), cacheable && !bytecode};
    // With a dump, the compiled code lies below the result.
    const duk_idx_t kept = job.dumpBytecode ? 2 : 1;
    const duk_int_t result = heap_->SafeCall(&RunScript, &job, kept);
    if (!heap_->IsAlive()) return Variant();
    duk_context* context = heap_->Context();
    Variant value;
    if (result == DUK_EXEC_SUCCESS) {
      try {
        value = ReadValue(context);
      } catch (const std::bad_alloc&) {
        value = Variant();
      }
      if (kept == 2) Keep(cache, source, -2);
    }
    duk_pop_n(context, kept);
    return value;
  } catch (...) {
    return Variant();
  }

  bool SetGlobalText(const Text& name, const Text& text) noexcept override try {
    if (!languageSet_) return false;
    const std::string nameUtf8 = Utf8FromCp936(name);
    const std::string value = Utf8FromCp936(text);
    // An empty conversion of a non-empty text means the conversion failed.
    if (nameUtf8.empty() || (value.empty() && !text.empty())) return false;
    GlobalTextJob job{&nameUtf8, &value};
    return heap_->SafeCall(&PutGlobalText, &job, 0) == DUK_EXEC_SUCCESS;
  } catch (...) {
    return false;
  }

  bool Checkpoint() noexcept override { return languageSet_ && heap_->Checkpoint(); }

  bool Rewind() noexcept override { return heap_->Rewind(); }

 private:
  static Variant ReadValue(duk_context* context) {
    switch (duk_get_type(context, -1)) {
      case DUK_TYPE_BOOLEAN:
        return Variant(duk_get_boolean(context, -1) != 0);
      case DUK_TYPE_NUMBER:
        return Variant(static_cast<double>(duk_get_number(context, -1)));
      case DUK_TYPE_STRING: {
        duk_size_t length = 0;
        const char* bytes = duk_get_lstring(context, -1, &length);
        return Variant(Utf16ToCp936(DuktapeStringToUtf16(std::string_view(bytes, length))));
      }
      default:
        return Variant();
    }
  }

  // Hands the compiled code's dump at `index` to the cache, for the next hosts.
  template <class Cache>
  void Keep(Cache& cache, const std::string& source, duk_idx_t index) const noexcept {
    duk_size_t size = 0;
    const auto* data =
        static_cast<const std::uint8_t*>(duk_get_buffer(heap_->Context(), index, &size));
    if (!data || size == 0) return;
    try {
      cache.Store(source, Bytes(data, data + size));
    } catch (...) {
      // Not cached: the next host compiles again.
    }
  }

  // Never empty once the host counts as alive.
  std::unique_ptr<DuktapeHeap> heap_;
  bool languageSet_ = false;
};

}  // namespace

void KeepCompiledForNewHosts(const Text& code) {
  try {
    DuktapeBytecodeCache::Instance().Admit(Utf8FromCp936(code));
  } catch (const std::bad_alloc&) {
    // Not admitted: every host compiles it.
  }
}

ObjectRef<ScriptHost> MakeDuktapeScriptHost() noexcept {
  return MakeDuktapeScriptHostWithCeiling(kScriptMemoryCeiling);
}

ObjectRef<ScriptHost> MakeDuktapeScriptHostWithCeiling(std::size_t memoryCeiling) noexcept {
  const auto host = MakeComponent<DuktapeScriptHost, DuktapeScriptHost>(memoryCeiling);
  return host && host.Get()->IsAlive() ? ObjectRef<ScriptHost>(host) : ObjectRef<ScriptHost>();
}

}  // namespace zendra
