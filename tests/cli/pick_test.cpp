/*
 * Tests ResolvePick, which maps a user's value to an index into a list of PickItem (name, id). A
 * bare value is tried as name, id and 1-based position, while a pos:, id: or name: prefix
 * restricts it to that one kind. On failure the index is empty and the error says why. An unknown
 * value lists every item in a table, and an ambiguous one lists only its candidates, each with the
 * forms that name it alone. Lists are given directly, so no site is involved.
 */
#include "app/cli/pick.h"

#include <gtest/gtest.h>

namespace zendra::cli {
namespace {

// The name "办公" repeats at positions 2 and 4. Item 3 is named "2", which clashes with position 2.
// Item 5 has the id "办公2", which reads like a name with a number.
const std::vector<PickItem> kItems{
    {"系统", "c-1"}, {"办公", "c-2"}, {"2", "c-3"}, {"办公", "c-4"}, {"游戏", "办公2"},
};

// "3" resolves by position, since no item has that name or id. "pos:05" shows that a leading zero
// still reads as position 5.
TEST(Pick, NameIdOrPosition) {
  const std::vector<std::pair<std::string, std::size_t>> cases{
      {"系统", 0},
      {"c-1", 0},
      {"1", 0},    // one item by all three ways
      {"c-2", 1},  // a repeated name is still reached by its id
      {"5", 4},
      {"办公2", 4},
      {"游戏", 4},
      {"c-3", 2},
      {"3", 2},
      // Each kind said alone: the position 2 and the name "2" no longer meet.
      {"pos:2", 1},
      {"name:2", 2},
      {"id:c-3", 2},
      {"pos:05", 4},
      {"id:办公2", 4},
      {"name:游戏", 4},
  };
  for (const auto& [value, index] : cases) {
    const Pick pick = ResolvePick("category", value, kItems);
    EXPECT_EQ(pick.index, index) << value;
    EXPECT_EQ(pick.error, "") << value;
  }
}

// These values miss for different reasons. "0" and "6" fall outside positions 1 to 5. "系" is only
// part of a name, and "c-1 " keeps its trailing space. "+1" carries a sign, and the long number
// matches nothing rather than wrapping. With a prefix, "id:1" misses even though position 1
// exists. "Pos:1" is not a prefix, so it is taken whole.
TEST(Pick, UnknownValuesListTheChoices) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"0", "unknown category \"0\"; choose one of:"},
      {"6", "unknown category \"6\"; choose one of:"},
      {"系", "unknown category \"系\"; choose one of:"},
      {"c-1 ", "unknown category \"c-1 \"; choose one of:"},
      {"", "unknown category \"\"; choose one of:"},
      {"+1", "unknown category \"+1\"; choose one of:"},
      {"99999999999999999999999", "unknown category \"99999999999999999999999\"; choose one of:"},
      // A prefix asks for its kind only.
      {"pos:0", "unknown category \"pos:0\"; choose one of:"},
      {"pos:c-1", "unknown category \"pos:c-1\"; choose one of:"},
      {"pos:", "unknown category \"pos:\"; choose one of:"},
      {"id:1", "unknown category \"id:1\"; choose one of:"},
      {"id:系统", "unknown category \"id:系统\"; choose one of:"},
      {"name:c-1", "unknown category \"name:c-1\"; choose one of:"},
      {"name:1", "unknown category \"name:1\"; choose one of:"},
      {"Pos:1", "unknown category \"Pos:1\"; choose one of:"},
  };
  for (const auto& [value, start] : cases) {
    const Pick pick = ResolvePick("category", value, kItems);
    EXPECT_FALSE(pick.index) << value;
    EXPECT_EQ(pick.error.rfind(start, 0), 0u) << pick.error;
    // The table has position, id and name columns, padded apart. Only the first and last rows are
    // checked.
    EXPECT_NE(pick.error.find("  1   c-1    系统\n"), std::string::npos) << pick.error;
    EXPECT_NE(pick.error.find("  5   办公2  游戏\n"), std::string::npos) << pick.error;
  }
}

// Only the items the value names, each with the forms that say it alone.
TEST(Pick, AmbiguousValuesShowHowToSayEachCandidate) {
  // "办公" meets items 2 and 4 by name. "2" meets item 2 by position and item 3 by name.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"办公",
       "ambiguous category \"办公\"; say which with pos:N, id:X or name:TEXT:\n"
       "  pos:2  id:c-2  name:办公\n"
       "  pos:4  id:c-4  name:办公\n"},
      {"name:办公",
       "ambiguous category \"name:办公\"; say which with pos:N, id:X or name:TEXT:\n"
       "  pos:2  id:c-2  name:办公\n"
       "  pos:4  id:c-4  name:办公\n"},
      // The name "2" of the third item and the position 2.
      {"2",
       "ambiguous category \"2\"; say which with pos:N, id:X or name:TEXT:\n"
       "  pos:2  id:c-2  name:办公\n"
       "  pos:3  id:c-3  name:2\n"},
  };
  for (const auto& [value, error] : cases) {
    const Pick pick = ResolvePick("category", value, kItems);
    EXPECT_FALSE(pick.index) << value;
    EXPECT_EQ(pick.error, error);
  }
  // Ids and names from the site, and the value itself, without controls.
  const std::vector<PickItem> odd{{"a\x1b[2J", "\x07"}, {"a\x1b[2J", "x"}};
  // Control bytes in a name, an id and the value itself all print as "?". Here the id "\x07"
  // becomes "?".
  EXPECT_EQ(ResolvePick("product", "a\x1b[2J", odd).error,
            "ambiguous product \"a?[2J\"; say which with pos:N, id:X or name:TEXT:\n"
            "  pos:1  id:?  name:a?[2J\n"
            "  pos:2  id:x  name:a?[2J\n");
}

TEST(Pick, FilesAreNamedOrNumbered) {
  // File rows have empty ids.
  const std::vector<PickItem> files{{"a.iso", ""}, {"b.iso", ""}};
  EXPECT_EQ(ResolvePick("file", "b.iso", files).index, 1u);
  EXPECT_EQ(ResolvePick("file", "1", files).index, 0u);
  const Pick missing = ResolvePick("file", "c.iso", files);
  // The file table has only two columns, and its "ID" column holds the position.
  EXPECT_EQ(missing.error,
            "unknown file \"c.iso\"; choose one of:\n  ID  name\n  1   a.iso\n  2   b.iso\n");
  // An empty list gets its own message instead of an empty table.
  EXPECT_EQ(ResolvePick("file", "1", {}).error, "no file to choose from for \"1\"\n");

  // Files named like each other's row numbers.
  const std::vector<PickItem> numbered{{"2", ""}, {"1", ""}};
  EXPECT_EQ(ResolvePick("file", "pos:1", numbered).index, 0u);
  EXPECT_EQ(ResolvePick("file", "name:1", numbered).index, 1u);
  EXPECT_EQ(ResolvePick("file", "1", numbered).error,
            "ambiguous file \"1\"; say which with pos:N or name:TEXT:\n"
            "  pos:1  name:2\n"
            "  pos:2  name:1\n");
  // Since file ids are empty, an id: value matches nothing, even when position 1 exists.
  EXPECT_FALSE(ResolvePick("file", "id:1", numbered).index);  // rows have no id
}

}  // namespace
}  // namespace zendra::cli
