// Sizes the C library would write in its own words ("inf", "-0") show as the script
// language writes them.
#include "tests/app/catalogue_fixture.h"

namespace zendra {
namespace {

class OddNumbersTest : public CatalogueTest {};

TEST_F(OddNumbersTest, SizeCellsReadAsTheScriptLanguageWritesThem) {
  site_.SetResponder([](const LoggedRequest& request) -> std::optional<site::Reply> {
    if (request.path != "/Category/GetProduct") return std::nullopt;
    const std::string size = request.body == "id=f-1"   ? "1e400"
                             : request.body == "id=f-2" ? "-0.0"
                                                        : "-1e400";
    return site::Reply{.body = R"({"result":{"FileName":"a.iso","size":)" + size + "}}"};
  });
  StartUp();
  const auto rows = Rows(window_.fileList());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][3], "Infinity");
  EXPECT_EQ(rows[1][3], "0");
  EXPECT_EQ(rows[2][3], "-Infinity");
}

}  // namespace
}  // namespace zendra
