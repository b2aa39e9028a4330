// Sizes the C library would write in its own words ("inf", "-0") show as the script
// language writes them.
#include "tests/app/catalogue_fixture.h"
#include "tests/support/file_size_answers.h"

namespace zendra {
namespace {

class OddNumbersTest : public CatalogueTest {};

TEST_F(OddNumbersTest, SizeCellsReadAsTheScriptLanguageWritesThem) {
  site_.SetResponder(AnswerFileSizes({"1e400", "-0.0", "-1e400"}));
  StartUp();
  const auto rows = Rows(window_.fileList());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][3], "Infinity");
  EXPECT_EQ(rows[1][3], "0");
  EXPECT_EQ(rows[2][3], "-Infinity");
}

}  // namespace
}  // namespace zendra
