// Names and links that code page 936 has no code for reach the lists, the file list and
// the clipboard whole: program text is GB18030.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>

#include "platform/window/controls.h"
#include "platform/window/window_testing.h"
#include "tests/app/catalogue_fixture.h"

namespace zendra {
namespace {

class NamesBeyondCodePageTest : public CatalogueTest {
 protected:
  // The fixture is built on WorldCatalogue(), so start-up fills the combos with the non-ASCII
  // names checked below.
  NamesBeyondCodePageTest() : CatalogueTest(WorldCatalogue()) {}
};

TEST_F(NamesBeyondCodePageTest, ListsFilesAndTheCopiedLinkKeepEveryCharacter) {
  StartUp();
  EXPECT_EQ(ComboTexts(window_.categoryCombo()), std::vector<std::string>{"Español"});
  EXPECT_EQ(ComboTexts(window_.languageCombo()),
            (std::vector<std::string>{"Español", "한국어", "ไทย"}));
  int shown = 0;
  // Each message box opened while copying is counted rather than waited on; the total is checked
  // after the loop.
  ScopedMessageBoxInterceptor intercept([&](QMessageBox&) { ++shown; });
  const struct {
    int language;
    std::string fileName;
  } cases[] = {
      {0, "Zendra_Español_x64.iso"},
      {1, "Zendra_한국어_x64.iso"},
      {2, "Zendra_ไทย_x64_😀.iso"},
  };
  for (const auto& c : cases) {
    // Picking a language refreshes the file list, which must then hold exactly that language's one
    // file, named in full.
    Pick(window_.languageCombo(), c.language);
    QTreeWidget& files = window_.fileList();
    ASSERT_EQ(files.topLevelItemCount(), 1) << c.fileName;
    EXPECT_EQ(files.topLevelItem(0)->text(1).toStdString(), c.fileName);
    files.setCurrentItem(files.topLevelItem(0), 1);
    // Emitting the double-click signal with the selected row drives the copy; the link must reach
    // the clipboard and the link box unaltered.
    emit window_.fileListDoubleClicked(GetCurrentSelection(files));
    const std::string link = site_.BaseUrl() + "download/" + c.fileName;
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), link);
    EXPECT_EQ(window_.linkEdit().text().toStdString(), link);
  }
  // One box per copied link: three cases, three boxes.
  EXPECT_EQ(shown, 3);
}

}  // namespace
}  // namespace zendra
