/*
 * Exercises JsonObject, which holds one JSON document in its own script host and reads values out
 * by dotted and indexed paths: as code-page-936 text, as numbers, or as JSON. The tests pin down
 * several behaviours: how numbers render, which inputs Parse refuses (including any input that
 * would run as script), and how each Parse leaves no global or prototype change from earlier work.
 * They also cover what a JsonObject does when no host can be made, and how the automation
 * initialisation count stays balanced across copies. Copies share one host; GetObject builds a new
 * one.
 */
#include "json/json_object.h"

#include <gtest/gtest.h>

#include "platform/automation/automation_testing.h"
#include "platform/codepage/code_page.h"
#include "platform/script/duktape_heap.h"
#include "platform/script/script_host.h"
#include "platform/script/script_testing.h"

namespace zendra {
namespace {

// Runs code straight in the document's host, reaching globals that no path can reach.
Variant Eval(const JsonObject& json, const Text& code) { return json.GetScriptHost()->Eval(code); }

TEST(JsonObjectTest, ReadsTextsByPath) {
  JsonObject json;
  ASSERT_TRUE(json.Parse(
      R"({"result":{"FileName":"zd_server_2019_x64_dvd.iso","size":4781506560,"half":1.5,)"
      R"("third":0.3333333333333333,"huge":1e21,"none":null,"list":[1,2],"name":"\u4e2d\u6587",)"
      R"("flag":true}})"));
  // Reads of numbers keep 13 significant digits and C-style exponents: third becomes
  // 0.3333333333333, and huge becomes 1e+21. Null, a missing member and a missing parent all read
  // as "". An array read as plain text is comma-joined ("1,2") but as JSON stays "[1,2]". The
  // whole document as JSON keeps all 17 digits of third.
  const struct {
    Text path;
    bool asJson;
    Text expected;
  } cases[] = {
      {"result.FileName", false, "zd_server_2019_x64_dvd.iso"},
      {"result.size", false, "4781506560"},
      {"result.half", false, "1.5"},
      {"result.third", false, "0.3333333333333"},
      {"result.huge", false, "1e+21"},
      {"result.none", false, ""},
      {"result.missing", false, ""},
      {"missing.deeper", false, ""},
      {"result.list", false, "1,2"},
      {"result.list", true, "[1,2]"},
      {"result.list[1]", false, "2"},
      {"result.name", false, Cp936FromUtf8("中文")},
      {"result.name", true, Cp936FromUtf8("\"中文\"")},
      {"result.missing", true, ""},
      {"result", true,
       R"({"FileName":"zd_server_2019_x64_dvd.iso","size":4781506560,"half":1.5,)"
       R"("third":0.3333333333333333,"huge":1e+21,"none":null,"list":[1,2],)" +
           Cp936FromUtf8(R"("name":"中文","flag":true})")},
  };
  for (const auto& c : cases) EXPECT_EQ(json.GetText(c.path, c.asJson), c.expected) << c.path;
  EXPECT_EQ(json.GetNumber("result.size"), 4781506560.0);
  // GetNumber yields 0 both for a non-numeric text and for a missing member, so a zero result does
  // not tell these cases apart from a real 0.
  EXPECT_EQ(json.GetNumber("result.FileName"), 0.0);
  EXPECT_EQ(json.GetNumber("result.missing"), 0.0);
}

TEST(JsonObjectTest, NamesBeyondCodePage936ReadWhole) {
  JsonObject json;
  // The document arrives as code-page bytes holding four-byte forms, an escaped surrogate pair and
  // a raw emoji. Each must come back whole as its own bytes.
  ASSERT_TRUE(json.Parse(Cp936FromUtf8(
      R"({"result":{"FileName":"Zendra_Español_x64.iso","lang":"한국어","pair":"\ud83d\ude00","raw":"😀"}})")));
  const struct {
    Text path, expected;
  } cases[] = {
      {"result.FileName", Cp936FromUtf8("Zendra_Español_x64.iso")},
      {"result.lang", Cp936FromUtf8("한국어")},
      {"result.pair", Cp936FromUtf8("😀")},
      {"result.raw", Cp936FromUtf8("😀")},
  };
  for (const auto& c : cases) EXPECT_EQ(json.GetText(c.path), c.expected) << c.path;
}

TEST(JsonObjectTest, IndexPathsOnAnArrayDocument) {
  JsonObject json;
  ASSERT_TRUE(json.Parse("[0.25, \"x\"]"));
  // "[0]" is appended without a dot; the type test puts one in and fails, so the number
  // comes back in the automation layer's text form.
  EXPECT_EQ(json.GetText("[0]"), "0.25");
  EXPECT_EQ(json.GetText("[1]"), "x");
  // As in ValueTypes, an index-only path gets TypeOther, even though the element itself is a
  // number.
  EXPECT_EQ(json.GetValueType("[0]"), TypeOther);
}

// Only a complete JSON document of a non-null type is accepted. Single quotes, bare names,
// trailing commas, undefined, empty text, a literal null and nesting 50000 deep are all refused.
TEST(JsonObjectTest, ParseAcceptsJsonTextOnly) {
  const struct {
    Text text;
    bool parsed;
    JsonValueType type;
  } cases[] = {
      {"", false, TypeNull},
      {"null", false, TypeNull},
      {R"({"result":{"FileName":"a")", false, TypeNull},
      {"{a:1}", false, TypeNull},
      {"[1,]", false, TypeNull},
      {"'text'", false, TypeNull},
      {"undefined", false, TypeNull},
      {"[]", true, TypeArray},
      {"0", true, TypeNumber},
      {"{}", true, TypeObject},
      {" \r\n {\"a\" : [true]} \n", true, TypeObject},
      {"false", true, TypeBoolean},
      // A JSON string is a string document, not script to run.
      {R"("undefinedName")", true, TypeString},
      {Text(50000, '[') + Text(50000, ']'), false, TypeNull},
  };
  // One object serves every row, so the last row also shows that a failure after a successful
  // Parse resets the type to TypeNull.
  JsonObject json;
  for (const auto& c : cases) {
    EXPECT_EQ(json.Parse(c.text), c.parsed) << c.text.substr(0, 40);
    EXPECT_EQ(json.GetValueType(), c.type) << c.text.substr(0, 40);
  }
}

// Each answer goes to a new JsonObject, and `typeof ran` must stay "undefined". Evaluating any
// part of an answer as script would have created the global `ran`. The rows cover broken quoting
// that could end a string literal early, and well-formed strings whose content is script.
TEST(JsonObjectTest, AnswerThatIsScriptNeverRuns) {
  const struct {
    Text answer;
    bool parsed;
  } cases[] = {
      {"(function(){ran=1;return {}})()", false},
      {"{\"a\":(ran=1)}", false},
      {"\");ran=1;//", false},
      {"');ran=1;('", false},
      {"\\\");ran=1;//", false},
      {"\"\n\");ran=1;//", false},
      // A stray lead byte in front of a quote must not swallow its escape.
      {"\x81\");ran=1;//", false},
      {"\x81\\\");ran=1;//", false},
      // Well-formed JSON strings whose content is script: data, never run.
      {"\");ran=1;(\"", true},
      {"\"this.ran = 1\"", true},
  };
  for (const auto& c : cases) {
    JsonObject json;
    EXPECT_EQ(json.Parse(c.answer), c.parsed) << c.answer;
    EXPECT_EQ(Eval(json, "typeof ran"), Variant(Text("undefined"))) << c.answer;
  }
  JsonObject json;
  ASSERT_TRUE(json.Parse(R"("this.ran = 1")"));
  EXPECT_EQ(json.GetValueType(), TypeString);
  // A path can reach properties of the string value itself. Length 12 shows the whole text
  // "this.ran = 1" was kept as data.
  EXPECT_EQ(json.GetText("length"), "12");
}

// A missing member is TypeNull, but a member under a missing parent is TypeOther, as is an index
// on an object. The empty path names the document itself.
TEST(JsonObjectTest, ValueTypes) {
  JsonObject json;
  ASSERT_TRUE(json.Parse(R"({"s":"x","n":1,"b":true,"o":{},"a":[1],"z":null,"e":""})"));
  const struct {
    Text path;
    JsonValueType type;
  } cases[] = {
      {"s", TypeString},        {"e", TypeString},    {"n", TypeNumber},  {"b", TypeBoolean},
      {"o", TypeObject},        {"a", TypeArray},     {"z", TypeNull},    {"missing", TypeNull},
      {"missing.x", TypeOther}, {"a[0]", TypeNumber}, {"[0]", TypeOther}, {"", TypeObject},
  };
  for (const auto& c : cases) EXPECT_EQ(json.GetValueType(c.path), c.type) << c.path;
  EXPECT_EQ(json.GetValueType(), TypeObject);
  ASSERT_TRUE(json.Parse("[{}]"));
  EXPECT_EQ(json.GetValueType(), TypeArray);
  // A failed Parse leaves TypeNull, not the earlier document's type.
  EXPECT_FALSE(json.Parse("nonsense"));
  EXPECT_EQ(json.GetValueType(), TypeNull);
}

// An engine that cannot be put back as it stood (held elsewhere too, or an engine version
// whose rewinding was not verified) gives way to a new one, as clean as a rewound one.
TEST(JsonObjectTest, EachParseStartsFromANewEngine) {
  JsonObject json;
  ASSERT_TRUE(json.Parse(R"({"first":1})"));
  const ObjectRef<ScriptHost> firstHost = json.GetScriptHost();
  // This pollutes the engine three ways: a global variable, an enumerable Object.prototype member,
  // and a broken JSON.parse.
  Eval(json, "var leftover = 1; Object.prototype.injected = 'x'; JSON.parse = null");
  // Parse succeeds although JSON.parse was nulled, because it runs in a different engine.
  ASSERT_TRUE(json.Parse(R"({"second":2})"));
  EXPECT_FALSE(json.GetScriptHost() == firstHost);
  EXPECT_EQ(UseCount(firstHost), 1);  // only this test still holds the old engine
  EXPECT_EQ(json.GetText("first"), "");
  EXPECT_EQ(json.GetText("second"), "2");
  EXPECT_EQ(json.GetText("injected"), "");
  EXPECT_EQ(Eval(json, "typeof leftover"), Variant(Text("undefined")));
}

// Held by nobody else, the engine is used again; nothing of a document, nor of a script
// run beside it, reaches the next one.
TEST(JsonObjectTest, NothingOfOneDocumentReachesTheNext) {
  JsonObject json;
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(json.Parse(R"({"first":1,"list":[1,2]})"));
    EXPECT_EQ(json.GetCount("list"), 2);
    Eval(json, "var leftover = 1; Object.prototype.injected = 'x'; JSON.parse = null");
    // Only a raw pointer is kept, so json stays the sole holder and its engine can be rewound and
    // reused, unlike the previous test.
    const ScriptHost* engine = json.GetScriptHost().Get();
    ASSERT_TRUE(json.Parse(R"({"second":2})"));
    // Where rewinding was not verified, a new engine takes its place instead.
    if (DuktapeHeap::kRewindVerified) {
      EXPECT_EQ(json.GetScriptHost().Get(), engine);
    }
    EXPECT_EQ(json.GetText("first"), "");
    EXPECT_EQ(json.GetText("second"), "2");
    EXPECT_EQ(json.GetText("injected"), "");
    // The whole document is only the second one, with nothing of the first or of the injected
    // member.
    EXPECT_EQ(json.ToJsonText(), R"({"second":2})");
    EXPECT_EQ(Eval(json, "typeof leftover"), Variant(Text("undefined")));
  }
}

TEST(JsonObjectTest, HostlessObjectGivesEmptyResults) {
  const int before = AutomationInitCount();
  {
    // The factory yields an empty reference, so JsonObject never gets a host. Every read then
    // gives "", 0, false or TypeOther (not TypeNull as after a failed Parse), writes do nothing,
    // and GetMemberNames still empties the caller's array.
    ScopedFactory<ScriptHost> failing([] { return ObjectRef<ScriptHost>(); });
    JsonObject json;
    EXPECT_TRUE(json.GetScriptHost().IsEmpty());
    EXPECT_FALSE(json.Parse("{\"a\":1}"));
    EXPECT_TRUE(json.GetScriptHost().IsEmpty());
    EXPECT_EQ(json.GetText("a"), "");
    EXPECT_EQ(json.GetText("a", true), "");
    EXPECT_EQ(json.GetValueType(), TypeOther);
    EXPECT_EQ(json.GetValueType("a"), TypeOther);
    EXPECT_EQ(json.GetNumber("a"), 0.0);
    EXPECT_EQ(json.ToJsonText(), "");
    EXPECT_EQ(json.GetCount(), 0);
    EXPECT_FALSE(json.HasMember("a"));
    TextArray names{"old"};
    EXPECT_EQ(json.GetMemberNames(names), 0);
    EXPECT_TRUE(names.empty());
    json.SetValue("a", "1");
    json.RemoveElementByPath("a[0]");
    EXPECT_TRUE(json.GetObject("a").GetScriptHost().IsEmpty());
  }
  // A hostless object leaves the count as it found it once it ends.
  EXPECT_EQ(AutomationInitCount(), before);
}

TEST(JsonObjectTest, InitialisationCountStaysBalanced) {
  const int before = AutomationInitCount();
  {
    JsonObject json;
    EXPECT_EQ(AutomationInitCount(), before + 1);
    json.Parse("{\"a\":{\"b\":[1,2]}}");
    json.Parse("{\"a\":{\"b\":[1,2]}}");
    // Parsing again does not add to the count.
    EXPECT_EQ(AutomationInitCount(), before + 1);
    JsonObject copy = json;
    JsonObject part = json.GetObject("a");
    JsonObject element = json.GetElementObject(0, Text("a.b"));
    json.RemoveElementByPath("a.b[0]");
    // Each of the four live JsonObjects (json, copy, part, element) accounts for one;
    // RemoveElementByPath and the later assignment add none.
    EXPECT_EQ(AutomationInitCount(), before + 4);
    part = copy;
    EXPECT_EQ(AutomationInitCount(), before + 4);
  }
  EXPECT_EQ(AutomationInitCount(), before);
}

TEST(JsonObjectTest, CopiesShareOneDocument) {
  JsonObject json;
  {
    JsonObject copy = json;
    // A write through the copy lands in the shared host, so the original reads it.
    copy.SetValue("shared", "yes");
    EXPECT_EQ(copy.GetScriptHost(), json.GetScriptHost());
  }
  // The copy's end leaves the original's engine working.
  EXPECT_EQ(json.GetText("shared"), "yes");
  JsonObject other;
  // Assignment shares the host too: SetNumber on `other` shows up in json.
  other = json;
  other.SetNumber("n", 2);
  EXPECT_EQ(json.GetText("n"), "2");
}

TEST(JsonObjectTest, TextsEndAtAZeroCharacter) {
  JsonObject json;
  ASSERT_TRUE(json.Parse(R"({"name":"safe.iso\u0000tail","list":["a\u0000b"]})"));
  // GetText stops at the first U+0000, in members and in array elements alike.
  EXPECT_EQ(json.GetText("name"), "safe.iso");
  EXPECT_EQ(json.GetText("list[0]"), "a");
}

TEST(JsonObjectTest, LongAnswerIsReadAsData) {
  // A text far longer than any source the engine would want to compile.
  const Text name(8u << 20, 'n');
  JsonObject json;
  ASSERT_TRUE(json.Parse(R"({"name":")" + name + R"("})"));
  EXPECT_EQ(json.GetText("name"), name);
  // At this size a raw control byte inside a string is still refused, so the long text goes
  // through full JSON checking.
  EXPECT_FALSE(json.Parse(R"({"name":")" + name + "\x01\"}"));
}

}  // namespace
}  // namespace zendra
