/*
 * Checks the two script texts that the JSON support loads into a Duktape host. One is a fallback
 * that supplies JSON and Date.prototype.toJSON when the engine lacks them. The other is a library
 * that adds a member-count function and the toJSONString and parseJSON methods. HostWithLibrary
 * builds every host the same way: an optional damaging snippet, then the fallback, then the
 * library. The main check runs the same expressions in a host whose JSON was removed and in one
 * that keeps the engine's own, and requires equal results.
 */
#include "json/json_library_script.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/script/duktape_script_host.h"

namespace zendra {
namespace {

Variant Eval(const ObjectRef<ScriptHost>& host, const Text& code) { return host->Eval(code); }

// A host with the fallback and the library loaded; `before` runs first, to take things away
// from the engine.
ObjectRef<ScriptHost> HostWithLibrary(const Text& before = Text()) {
  ObjectRef<ScriptHost> host = MakeDuktapeScriptHost();
  host->SetLanguage(Text("JavaScript"));
  // An empty `before` skips the extra AddCode, so the host keeps the engine's own JSON, which the
  // next-but-one test expects to survive both scripts.
  if (!before.empty()) {
    EXPECT_TRUE(host->AddCode(before));
  }
  // The fallback must go in before the library, because the library's methods call JSON.stringify
  // and JSON.parse.
  EXPECT_TRUE(host->AddCode(JsonFallbackScript()));
  EXPECT_TRUE(host->AddCode(JsonLibraryScript()));
  return host;
}

TEST(JsonLibraryScriptTest, TextHoldsTheCountAndTheAdditions) {
  const Text& script = JsonLibraryScript();
  // rfind with position 0 matches only at the very start, so the script must begin with the count
  // function. The count starts at -2 to cancel the two enumerable methods the library puts on
  // Object.prototype: {a, b} enumerates a, b, toJSONString and parseJSON, giving 4 - 2 = 2.
  EXPECT_EQ(script.rfind("function get__count(c){var i=-2;for(v in c)i++;return i}", 0), 0u);
  // The methods are installed only while toJSONString is absent, so loading the library twice
  // leaves the first pair in place.
  EXPECT_NE(script.find("if(!Object.prototype.toJSONString){Object.prototype.toJSONString="
                        "function(filter){return JSON.stringify(this,filter)};Object.prototype."
                        "parseJSON=function(filter){return JSON.parse(this,filter)}}"),
            Text::npos);
  // Both script texts must be pure ASCII, with every char's unsigned value below 0x80.
  for (const Text* text : {&script, &JsonFallbackScript()}) {
    EXPECT_TRUE(std::all_of(text->begin(), text->end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
  }
}

// What the fallback fills in is what the test looks for; the engine has all of it.
TEST(JsonLibraryScriptTest, EngineTestSeesEachGapTheFallbackFills) {
  // Each gap takes away one thing EngineHasJsonExpression looks for: JSON itself (undefined, null
  // or a number), its parse, its stringify, or Date's toJSON.
  const Text gaps[] = {"JSON = undefined",  "JSON = null",        "JSON = 1",
                       "delete JSON.parse", "JSON.stringify = 1", "delete Date.prototype.toJSON"};
  for (const Text& gap : gaps) {
    // Each gap gets a new host, so the damage from one gap cannot hide the next. The three
    // expectations are: true on a whole engine, false after the gap, and true once the fallback
    // has run.
    ObjectRef<ScriptHost> host = MakeDuktapeScriptHost();
    host->SetLanguage(Text("JavaScript"));
    EXPECT_EQ(Eval(host, EngineHasJsonExpression()), Variant(true));
    EXPECT_TRUE(host->AddCode(gap));
    EXPECT_EQ(Eval(host, EngineHasJsonExpression()), Variant(false)) << gap;
    EXPECT_TRUE(host->AddCode(JsonFallbackScript()));
    EXPECT_EQ(Eval(host, EngineHasJsonExpression()), Variant(true)) << gap;
  }
}

TEST(JsonLibraryScriptTest, KeepsNativeJsonAndAddsEnumerableMethods) {
  // The native functions are captured before either script loads, so identity afterwards shows
  // neither script replaced them.
  const auto host =
      HostWithLibrary("var nativeStringify = JSON.stringify, nativeParse = JSON.parse");
  EXPECT_EQ(Eval(host, "JSON.stringify === nativeStringify && JSON.parse === nativeParse"),
            Variant(true));
  // Enumerating an empty literal lists both added methods, which proves they are enumerable
  // through the prototype. An array counts the same way: 3 indices + 2 methods - 2 = 3.
  const struct {
    Text code;
    Variant expected;
  } cases[] = {
      {"var names = []; for (var k in {}) names.push(k); names.join()",
       Variant(Text("toJSONString,parseJSON"))},
      {"get__count({a: 1, b: 2})", Variant(2.0)},
      {"get__count([1, 2, 3])", Variant(3.0)},
      {"get__count({})", Variant(0.0)},
      {"v", Variant(Text("parseJSON"))},  // the count's loop variable stays behind, global
      {"({a: [1]}).toJSONString()", Variant(Text("{\"a\":[1]}"))},
      {"'[1,2]'.parseJSON()[1]", Variant(2.0)},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(host, c.code), c.expected) << c.code;
}

// The fallback serves engines without JSON: it must agree with a native implementation.
TEST(JsonLibraryScriptTest, FallbackAgreesWithNativeJson) {
  const auto native = HostWithLibrary();
  // Removing JSON and Date's toJSON before the fallback loads makes every JSON call in this host
  // run the fallback's code.
  const auto fallback = HostWithLibrary("JSON = undefined; delete Date.prototype.toJSON");
  // These asserts stop the test if the fallback did not fill the gaps; otherwise every comparison
  // could pass on errors alike in both hosts.
  ASSERT_EQ(Eval(fallback, "typeof JSON.stringify + typeof JSON.parse"),
            Variant(Text("functionfunction")));
  ASSERT_EQ(Eval(fallback, "typeof Date.prototype.toJSON"), Variant(Text("function")));
  // The cases cover escaping, dropped undefined and function members, -0, large and non-finite
  // numbers, numeric and string indents, key-list and function replacers, boxed primitives, toJSON
  // with its key, a cycle, a reviver that deletes a key, a __proto__ member, and malformed texts.
  // Throwing cases must give equal Eval results in both hosts.
  const Text expressions[] = {
      R"js(JSON.stringify({a: [1, 'x', null, true, false], b: {c: 'q"\\\n\r\t\b\f\u0001\u001f'},
           d: undefined, e: function () {}, f: -0, g: 1e21, h: NaN, i: -Infinity, j: 0.1})js",
      R"js(JSON.stringify([undefined, function () {}, {}, []]))js",
      R"js(JSON.stringify('s') + JSON.stringify(5) + JSON.stringify(null))js",
      R"js(JSON.stringify(undefined))js",
      R"js(JSON.stringify({a: 1, b: [1, {c: []}], d: {}}, null, 2))js",
      R"js(JSON.stringify({a: [1]}, null, '--'))js",
      R"js(JSON.stringify({a: 1, b: 2, c: 3}, ['a', 'c']))js",
      R"js(JSON.stringify({a: 1, b: 'x'}, function (k, v) { return typeof v === 'number' ? v * 2 : v; }))js",
      R"js(JSON.stringify([new String('s'), new Number(2), new Boolean(false)]))js",
      R"js(JSON.stringify({t: {toJSON: function (key) { return 'T' + key; }}}))js",
      R"js(var cyclic = {}; cyclic.self = cyclic; JSON.stringify(cyclic))js",
      R"js(JSON.stringify(JSON.parse(' {"a" : [1, -2.5e3, "\\u4e2d\\n\\"\\/", true, false, null, {}], "b":""} ')))js",
      R"js(JSON.parse('"x"') + JSON.parse(' 0 ') + JSON.parse('[1e2]')[0])js",
      R"js(JSON.stringify(JSON.parse('{"a":1,"b":[2],"c":3}', function (k, v) {
           return k === 'c' ? undefined : typeof v === 'number' ? v + 1 : v; })))js",
      R"js(JSON.stringify(JSON.parse('{"__proto__": {"x": 1}}')))js",
      R"js(JSON.parse('[1,]'))js",
      R"js(JSON.parse('{a:1}'))js",
      R"js(JSON.parse('01'))js",
      R"js(JSON.parse('"\t"'))js",
      R"js(JSON.parse('"\\x41"'))js",
      R"js(JSON.parse(''))js",
      R"js(JSON.parse('1 2'))js",
      R"js(JSON.parse('[1'))js",
      R"js(JSON.parse('(function () { return 1; })()'))js",
      R"js(JSON.parse('tru'))js",
  };
  for (const Text& code : expressions) EXPECT_EQ(Eval(fallback, code), Eval(native, code)) << code;
  // Date is checked against a fixed text rather than the native host. The standard ISO form
  // carries milliseconds (".000Z"), and this text has none.
  EXPECT_EQ(Eval(fallback, "JSON.stringify(new Date(0))"),
            Variant(Text("\"1970-01-01T00:00:00Z\"")));
}

}  // namespace
}  // namespace zendra
