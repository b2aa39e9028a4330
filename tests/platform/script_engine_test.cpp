#include <gtest/gtest.h>

#include <string>

#include "platform/script/duktape_heap.h"
#include "platform/script/duktape_string.h"

namespace zendra {
namespace {

TEST(ScriptEngineTest, EngineStringsBecomeWellFormedUtf16) {
  const struct {
    std::string bytes;
    std::u16string expected;
  } cases[] = {
      {"abc", u"abc"},
      {"\xE4\xB8\xAD", u"\u4E2D"},
      // A pair encoded half by half, as the engine keeps it, and as one sequence.
      {"\xED\xA0\xBD\xED\xB8\x80", u"\U0001F600"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"a\xED\xA0\x80z", u"a\uFFFDz"},
      {"\xED\xB8\x80\xED\xA0\xBD", u"\uFFFD\uFFFD"},
      {"\xE4\xB8", u"\uFFFD\uFFFD"},
      {"\x80x", u"\uFFFDx"},
      {"\xFF", u"\uFFFD"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(DuktapeStringToUtf16(c.bytes), c.expected) << c.bytes;
}

duk_ret_t CallFatal(duk_context* context, void*) {
  duk_fatal(context, "test");
  return 0;
}

duk_ret_t PushAnswer(duk_context* context, void*) {
  duk_push_int(context, 42);
  return 1;
}

TEST(ScriptEngineTest, FatalErrorEndsOnlyTheHeap) {
  DuktapeHeap heap(std::size_t{8} << 20);
  ASSERT_TRUE(heap.IsAlive());
  EXPECT_GT(heap.BytesInUse(), 0u);
  EXPECT_EQ(heap.SafeCall(&PushAnswer, nullptr, 1), DUK_EXEC_SUCCESS);
  EXPECT_EQ(duk_get_int(heap.Context(), -1), 42);
  duk_pop(heap.Context());

  EXPECT_EQ(heap.SafeCall(&CallFatal, nullptr, 0), DUK_EXEC_ERROR);
  EXPECT_FALSE(heap.IsAlive());
  // The abandoned engine's memory went back at once.
  EXPECT_EQ(heap.BytesInUse(), 0u);
  EXPECT_EQ(heap.SafeCall(&PushAnswer, nullptr, 1), DUK_EXEC_ERROR);
}

duk_ret_t EvalSource(duk_context* context, void* source) {
  duk_eval_string(context, static_cast<const char*>(source));
  return 1;
}

// Blocks the engine gives back are counted out again, wherever they were cut from: garbage
// many times the ceiling is collected, and what grows in place keeps its content.
TEST(ScriptEngineTest, FreedBlocksLeaveTheCountAndGrownOnesKeepTheirContent) {
  constexpr std::size_t kCeiling = std::size_t{384} << 10;
  DuktapeHeap heap(kCeiling);
  ASSERT_TRUE(heap.IsAlive());
  const char* churn =
      "var kept = []; for (var i = 0; i < 20000; i++) { var t = 'garbage ' + i + "
      "new Array(50).join('x'); if (i % 1000 == 0) kept.push(i); } kept.join()";
  ASSERT_EQ(heap.SafeCall(&EvalSource, const_cast<char*>(churn), 1), DUK_EXEC_SUCCESS);
  EXPECT_STREQ(duk_get_string(heap.Context(), -1),
               "0,1000,2000,3000,4000,5000,6000,7000,8000,9000,10000,11000,12000,13000,14000,"
               "15000,16000,17000,18000,19000");
  duk_pop(heap.Context());
  EXPECT_LT(heap.BytesInUse(), kCeiling);
}

// A rewound heap stands as it was kept, whatever ran since: blocks cut from the arena or
// taken outside it, the count of bytes in use, the globals. A fatal error leaves nothing to
// rewind to. This fails where the engine keeps state outside the memory it gets from the
// heap: then the version check in duktape_heap.h must not let that version rewind.
TEST(ScriptEngineTest, RewindReturnsTheHeapAsItWasKept) {
  DuktapeHeap heap(std::size_t{8} << 20);
  EXPECT_FALSE(heap.Rewind());
  char declare[] = "var kept = 'as kept'";
  ASSERT_EQ(heap.SafeCall(&EvalSource, declare, 1), DUK_EXEC_SUCCESS);
  duk_pop(heap.Context());
  ASSERT_EQ(heap.Checkpoint(), DuktapeHeap::kRewindVerified);
  if (!DuktapeHeap::kRewindVerified) GTEST_SKIP() << "rewinding not verified with Duktape " << DUK_VERSION;
  const std::size_t keptBytes = heap.BytesInUse();
  char change[] =
      "kept = 'changed'; var added = new Array(100000).join('outside the arena'); "
      "Object.prototype.polluted = 1; added.length";
  char read[] = "typeof added + ' ' + typeof ({}).polluted + ' ' + kept";
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(heap.SafeCall(&EvalSource, change, 1), DUK_EXEC_SUCCESS);
    duk_pop(heap.Context());
    EXPECT_GT(heap.BytesInUse(), keptBytes + 1000000);
    ASSERT_TRUE(heap.Rewind());
    EXPECT_EQ(heap.BytesInUse(), keptBytes);
    ASSERT_EQ(heap.SafeCall(&EvalSource, read, 1), DUK_EXEC_SUCCESS);
    EXPECT_STREQ(duk_get_string(heap.Context(), -1), "undefined undefined as kept");
    duk_pop(heap.Context());
  }
  EXPECT_EQ(heap.SafeCall(&CallFatal, nullptr, 0), DUK_EXEC_ERROR);
  EXPECT_FALSE(heap.Rewind());
  EXPECT_FALSE(heap.Checkpoint());
}

TEST(ScriptEngineTest, TooSmallCeilingMeansNoHeap) {
  DuktapeHeap heap(1024);
  EXPECT_FALSE(heap.IsAlive());
  EXPECT_EQ(heap.SafeCall(&PushAnswer, nullptr, 1), DUK_EXEC_ERROR);
}

}  // namespace
}  // namespace zendra
