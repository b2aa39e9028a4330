#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "platform/automation/variant.h"
#include "platform/codepage/code_page.h"
#include "platform/script/duktape_heap.h"
#include "platform/script/duktape_script_host.h"

namespace zendra {
namespace {

ObjectRef<ScriptHost> NewJavaScriptHost(std::size_t ceiling = kScriptMemoryCeiling) {
  ObjectRef<ScriptHost> host = MakeDuktapeScriptHostWithCeiling(ceiling);
  EXPECT_TRUE(host->SetLanguage(Text("JavaScript")));
  return host;
}

Variant Eval(const ObjectRef<ScriptHost>& host, const Text& code) { return host->Eval(code); }

// A statement is compiled once; a later host evaluating it again loads what was compiled.
// Each table runs in two hosts, so that both ways are held to the same results.
constexpr int kRounds = 2;

TEST(ScriptHostTest, EvalGivesTheCompletionValue) {
  const struct {
    Text code;
    Variant expected;
  } cases[] = {
      {"1+1", Variant(2.0)},
      {"4781506560", Variant(4781506560.0)},
      {"'abc'", Variant(Text("abc"))},
      {"true", Variant(true)},
      {"var x = 5; x * 2", Variant(10.0)},
      {"var s = 0; for (var i = 0; i < 4; i++) { s = s + i; }", Variant(6.0)},
      {"if (1) { 'then' } else { 'else' }", Variant(Text("then"))},
      {"undefined", Variant()},
      {"null", Variant()},
      {"var unused = 1", Variant()},
      // Other values come back as the script's own string conversion.
      {"[1, 2]", Variant(Text("1,2"))},
      {"({})", Variant(Text("[object Object]"))},
      {"({toString: function () { return 'mine'; }})", Variant(Text("mine"))},
      {"'a\\u0000b'", Variant(Text("a\0b", 3))},
      {"String.fromCharCode(0x4e2d, 0x6587)", Variant(Cp936FromUtf8("中文"))},
      // Characters beyond code page 936 come through whole, a surrogate pair as one
      // character; a lone surrogate, which no text can hold, becomes U+FFFD.
      {"'\\ud83d\\ude00'", Variant(Cp936FromUtf8("\U0001F600"))},
      {"'x\\ud800y'", Variant(Cp936FromUtf8("x\uFFFDy"))},
      {"'\\udc00'", Variant(Cp936FromUtf8("\uFFFD"))},
      {"String.fromCharCode(9216)", Variant(Cp936FromUtf8("\u2400"))},
      {"'Espa\\u00f1ol'", Variant(Cp936FromUtf8("Español"))},
  };
  for (int round = 0; round < kRounds; ++round) {
    const auto host = NewJavaScriptHost();
    for (const auto& c : cases) EXPECT_EQ(Eval(host, c.code), c.expected) << c.code << round;
  }
}

TEST(ScriptHostTest, TextCrossesInCodePage936) {
  const auto host = NewJavaScriptHost();
  const Text name = Cp936FromUtf8("名字");
  Eval(host, "var word = '" + name + "'");
  EXPECT_EQ(Eval(host, "word.length"), Variant(2.0));
  EXPECT_EQ(Eval(host, "word.charCodeAt(0)"), Variant(double{0x540D}));
  EXPECT_EQ(Eval(host, "word"), Variant(name));
}

TEST(ScriptHostTest, ErrorsGiveTheEmptyValue) {
  const Text failing[] = {
      "1 +",
      "throw 1",
      "undefinedName",
      "null.member",
      "({toString: function () { throw new Error('no'); }})",
      "(function f() { return 1 + f(); })()",
      "'\\",
  };
  for (int round = 0; round < kRounds; ++round) {
    const auto host = NewJavaScriptHost();
    for (const Text& code : failing) EXPECT_TRUE(Eval(host, code).IsEmpty()) << code << round;
    // The host goes on working after each of them.
    EXPECT_EQ(Eval(host, "2*3"), Variant(6.0));
  }
}

TEST(ScriptHostTest, DeclarationsPersistBetweenCalls) {
  for (int round = 0; round < kRounds; ++round) {
    const auto host = NewJavaScriptHost();
    EXPECT_TRUE(host->AddCode(Text("function twice(n) { return 2 * n; } var base = 4")));
    Eval(host, "var more = base + 1");
    Eval(host, "implicit = 3");
    EXPECT_EQ(Eval(host, "twice(more) + implicit"), Variant(13.0)) << round;
    EXPECT_EQ(Eval(host, "this.more + this.implicit"), Variant(8.0)) << round;
    EXPECT_FALSE(host->AddCode(Text("function (")));
    EXPECT_FALSE(host->AddCode(Text("throw new Error('x')")));

    // Each host has its own globals.
    const auto other = NewJavaScriptHost();
    EXPECT_EQ(Eval(other, "typeof base"), Variant(Text("undefined"))) << round;
    EXPECT_EQ(Eval(other, "typeof more"), Variant(Text("undefined"))) << round;
  }
}

// Heaps are made ahead and taken apart on a worker thread: however hosts come and go, from
// one thread or two, each new one starts empty, and none shares a heap with another.
TEST(ScriptHostTest, EveryNewHostStartsEmptyWhileHeapsAreMadeAhead) {
  const auto churn = [](int thread) {
    std::optional<ObjectRef<ScriptHost>> previous;
    for (int i = 0; i < 40; ++i) {
      const auto host =
          NewJavaScriptHost(i % 7 == 0 ? std::size_t{64} << 20 : kScriptMemoryCeiling);
      EXPECT_EQ(Eval(host, "typeof mark"), Variant(Text("undefined"))) << thread << " " << i;
      Eval(host, "var mark = " + std::to_string(i));
      if (previous) {
        EXPECT_EQ(Eval(*previous, "mark"), Variant(double(i - 1)));
      }
      previous = host;
    }
  };
  std::thread other(churn, 1);
  churn(0);
  other.join();
}

TEST(ScriptHostTest, LongScriptsLoadedFromBytecodeBehaveTheSame) {
  // Long enough to be compiled once and loaded by every later host.
  const Text padding = "/*" + Text(2048, '.') + "*/\n";
  const Text library =
      padding + "function triple(n) { return 3 * n; } var seed = triple(2); counter = 1;";
  const Text throwing = padding + "var partial = 1; throw new Error('at run time');";
  const Text broken = padding + "function (";
  for (int round = 0; round < 3; ++round) {
    const auto host = NewJavaScriptHost();
    EXPECT_TRUE(host->AddCode(library)) << round;
    EXPECT_EQ(Eval(host, "triple(seed) + counter"), Variant(19.0)) << round;
    EXPECT_FALSE(host->AddCode(throwing)) << round;
    EXPECT_EQ(Eval(host, "partial"), Variant(1.0)) << round;
    EXPECT_FALSE(host->AddCode(broken)) << round;
    EXPECT_EQ(Eval(host, "seed"), Variant(6.0)) << round;
  }
}

TEST(ScriptHostTest, OnlyJavaScriptIsSpoken) {
  const auto host = MakeDuktapeScriptHost();
  ASSERT_FALSE(host.IsEmpty());
  // Nothing runs before a language is chosen.
  EXPECT_TRUE(Eval(host, "1").IsEmpty());
  EXPECT_FALSE(host->AddCode(Text("var a = 1")));
  EXPECT_FALSE(host->SetLanguage(Text("VBScript")));
  EXPECT_FALSE(host->SetLanguage(Text("")));
  EXPECT_TRUE(host->SetLanguage(Text("javascript")));
  EXPECT_EQ(Eval(host, "1"), Variant(1.0));
}

TEST(ScriptHostTest, MemoryCeilingEndsTheScriptNotTheProcess) {
  const auto host = NewJavaScriptHost(std::size_t{16} << 20);
  const Text greedy =
      "(function () { var a = []; for (var i = 0;; i++) a.push('a moderately long text ' + i); "
      "})()";
  EXPECT_TRUE(Eval(host, greedy).IsEmpty());
  EXPECT_FALSE(host->AddCode(greedy));
  const Text longString = "var s = 'x'; for (;;) s = s + s; s.length";
  EXPECT_TRUE(Eval(host, longString).IsEmpty());
  // What the failed scripts held is collectable; the host still works.
  EXPECT_EQ(Eval(host, "new Array(1000).join('y').length"), Variant(999.0));
}

// What a rewound host runs behaves as in a new host given the same code, however the
// script before it changed the built-ins.
TEST(ScriptHostTest, RewoundHostStandsAsKept) {
  const auto host = NewJavaScriptHost();
  EXPECT_FALSE(host->Rewind());
  ASSERT_TRUE(host->AddCode("var kept = {a: 1}; function twice(x) { return 2 * x }"));
  ASSERT_EQ(host->Checkpoint(), DuktapeHeap::kRewindVerified);
  if (!DuktapeHeap::kRewindVerified) GTEST_SKIP() << "rewinding not verified with Duktape " << DUK_VERSION;
  const Text spoil =
      "kept.a = 5; var added = 1; JSON.parse = null; Array.prototype.join = null; "
      "String.prototype.polluted = 'yes'; twice = null; Math.PI = 3";
  const struct {
    Text code;
    Variant value;
  } reads[] = {
      {"kept.a", Variant(1.0)},
      {"typeof added", Variant(Text("undefined"))},
      {"JSON.parse('[7]')[0]", Variant(7.0)},
      {"[1, 2].join('-')", Variant(Text("1-2"))},
      {"typeof ''.polluted", Variant(Text("undefined"))},
      {"twice(21)", Variant(42.0)},
  };
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(host->AddCode(spoil));
    ASSERT_TRUE(host->Rewind());
    for (const auto& read : reads) EXPECT_EQ(Eval(host, read.code), read.value) << read.code;
  }
}

TEST(ScriptHostTest, DeepNestingFailsCleanly) {
  const auto host = NewJavaScriptHost();
  const Text deepSource = Text(100000, '[') + Text(100000, ']');
  EXPECT_TRUE(Eval(host, deepSource).IsEmpty());
  const Text deepJson = "JSON.parse('" + Text(100000, '[') + Text(100000, ']') + "')";
  EXPECT_TRUE(Eval(host, deepJson).IsEmpty());
  EXPECT_EQ(Eval(host, "1"), Variant(1.0));
}

}  // namespace
}  // namespace zendra
