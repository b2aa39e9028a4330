/*
 * Pins down how Variant converts to text, number and bool, how it carries object references, and
 * how calls behave through empty ObjectRef handles. On an empty handle, calls do nothing and
 * return false, empty or zero. Where a conversion refuses, the tables expect nullopt rather than a
 * default.
 */
#include "platform/automation/variant.h"

#include <gtest/gtest.h>

#include "platform/automation/automation_testing.h"
#include "platform/http/http_request.h"
#include "platform/regex/reg_exp.h"
#include "platform/script/script_host.h"

namespace zendra {
namespace {

// true prints as "-1". Negative zero prints as "0". One third keeps 16 significant digits. 1e21
// switches to exponent form. Bytes stop at their first zero byte, so {'A', 0, 'B'} gives "A".
TEST(VariantTest, ConvertsToText) {
  const struct {
    Variant value;
    std::optional<Text> text;
  } cases[] = {
      {Variant(), Text()},
      {Variant(-5), Text("-5")},
      {Variant(1.5), Text("1.5")},
      {Variant(1.0 / 3), Text("0.3333333333333333")},
      {Variant(1e21), Text("1e+21")},
      {Variant(-0.0), Text("0")},
      {Variant(true), Text("-1")},
      {Variant(false), Text("0")},
      {Variant(Text("abc")), Text("abc")},
      {Variant(Bytes{'A', 0, 'B'}), Text("A")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.TryText(), c.text);
}

// Text parses only as a whole decimal number, with surrounding spaces allowed. Empty text,
// trailing letters, a hex prefix, "nan" and Bytes all refuse instead of giving 0.
TEST(VariantTest, ConvertsToNumber) {
  const struct {
    Variant value;
    std::optional<double> number;
  } cases[] = {
      {Variant(), 0.0},
      {Variant(7), 7.0},
      {Variant(true), -1.0},
      {Variant(Text(" 12.5 ")), 12.5},
      {Variant(Text("-3e2")), -300.0},
      {Variant(Text("")), std::nullopt},
      {Variant(Text("12ab")), std::nullopt},
      {Variant(Text("0x10")), std::nullopt},
      {Variant(Text("nan")), std::nullopt},
      {Variant(Bytes{'1'}), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.TryNumber(), c.number);
}

TEST(VariantTest, ConvertsToBool) {
  EXPECT_EQ(Variant(Text("True")).TryBool(), true);
  EXPECT_EQ(Variant(Text("false")).TryBool(), false);
  EXPECT_EQ(Variant(Text("0")).TryBool(), false);
  // Any nonzero number, even a fraction, counts as true.
  EXPECT_EQ(Variant(2.5).TryBool(), true);
  EXPECT_EQ(Variant(Text("maybe")).TryBool(), std::nullopt);
  // When TryBool refuses, AsBool falls back to false.
  EXPECT_FALSE(Variant(Text("maybe")).AsBool());
}

// An AutomationObject with nothing added, so references can be tested without any real behaviour.
struct Thing : AutomationObject {};

TEST(VariantTest, CarriesObjects) {
  ObjectRef<Thing> thing(std::make_shared<Thing>());
  const Variant value(thing);
  EXPECT_EQ(value.GetKind(), Variant::Kind::Object);
  EXPECT_EQ(value.AsObject<Thing>(), thing);
  // An object has no text form, so TryText refuses it.
  EXPECT_EQ(value.TryText(), std::nullopt);
  // A Variant built from an empty reference is empty, not an object Variant.
  EXPECT_TRUE(Variant(ObjectRef<Thing>()).IsEmpty());
}

TEST(ObjectRefTest, EmptyReferencesGiveEmptyValues) {
  const ObjectRef<HttpRequest> request;
  // None of these calls reaches an object. Each returns its type's empty or failing value, so
  // callers can skip checking the handle.
  EXPECT_FALSE(request->Open("GET", "http://127.0.0.1/", false));
  EXPECT_FALSE(request->SetRequestHeader("Cookie", "a=1"));
  EXPECT_FALSE(request->Send(BytesOf("id=1")));
  EXPECT_EQ(request->ResponseBody(), Bytes());
  EXPECT_EQ(request->GetAllResponseHeaders(), "");
  EXPECT_EQ(request->Status(), 0);
  EXPECT_EQ(request->LastSendFailure(), SendFailure::None);

  const ObjectRef<RegExp> engine;
  EXPECT_FALSE(engine->SetPattern("a"));
  EXPECT_EQ(engine->Pattern(), "");
  EXPECT_TRUE(engine->Execute("a").IsEmpty());
  // A chain through empty results stays empty.
  EXPECT_EQ(engine->Execute("a")->Item(0)->SubMatches()->Item(0), std::nullopt);
  EXPECT_EQ(engine->Execute("a")->Item(0)->Value(), "");
  EXPECT_EQ(engine->Replace("a", "b"), "");

  const ObjectRef<ScriptHost> host;
  EXPECT_FALSE(host->SetLanguage("JavaScript"));
  EXPECT_FALSE(host->AddCode("var a = 1"));
  EXPECT_TRUE(host->Eval("1").IsEmpty());
}

TEST(ObjectRefTest, CopiesShareAndClearsDrop) {
  ObjectRef<Thing> thing(std::make_shared<Thing>());
  ObjectRef<Thing> copy = thing;
  // The copy shares the one object, so two handles own it.
  EXPECT_EQ(UseCount(copy), 2);
  // Clear drops only this handle's share; the original keeps the object alive.
  copy.Clear();
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_EQ(UseCount(thing), 1);
}

}  // namespace
}  // namespace zendra
