#include "app/catalogue/catalogue_browser.h"
#include "json/json_object.h"
#include "text/extract_between.h"
#include "text/literal_search.h"
#include "text/text_primitives.h"

namespace zendra {
namespace {

// A link goes to the clipboard and from there maybe into a terminal: a line feed in it
// would run its second line, escape sequences would drive the terminal. It is cleaned
// where it is read, so the list, the edit box and every copy hold the same text. The C0
// controls and DEL are single bytes; the C1 controls (U+0080 to U+009F) are the four-byte
// characters 81 30 81 30 to 81 30 84 31.
bool IsControlCharacter(std::string_view character) {
  if (character.size() == 1) {
    const auto byte = static_cast<unsigned char>(character.front());
    return byte < 0x20 || byte == 0x7F;
  }
  return character.size() == 4 && character >= "\x81\x30\x81\x30" &&
         character <= "\x81\x30\x84\x31";
}

Text WithoutControlCharacters(std::string_view text) {
  Text kept;
  kept.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view character = text.substr(i, CharacterBytes(text, i));
    if (!IsControlCharacter(character)) kept += character;
    i += character.size();
  }
  return kept;
}

}  // namespace

FileListOutcome CatalogueBrowser::LoadFiles(const std::optional<Text>& languageId) {
  JsonObject details;
  if (!languageId && state_.LanguageIds.empty()) return {};
  const Text id = languageId ? *languageId : state_.LanguageIds.front();

  Answer list =
      Query("/Category/GetList", "id=" + state_.CurrentProductId + "&lang=" + id + "&filter=true");
  const std::int32_t count = ExtractBetween(list.text, "\"id\":\"", "\",\"name", state_.FileIds);
  list.outcome.catalogue = AnswersAList(list, count);

  EmptyFiles();
  fileList_.list = list.outcome;
  fileList_.files = state_.FileIds.size();

  for (std::int32_t i = 0; i < count; ++i) {
    const Answer answer = Query("/Category/GetProduct", "id=" + state_.FileIds[i]);
    // The first answer that is not a document ends the list; the rows so far stay.
    if (!details.Parse(answer.text)) {
      fileList_.details = answer.outcome;
      break;
    }
    FileRow file;
    file.Cell(FileColumn::Position) = ToText(i + 1);
    file.Cell(FileColumn::FileName) = details.GetText("result.FileName");
    file.Cell(FileColumn::Link) = WithoutControlCharacters(details.GetText("result.DownLoad"));
    file.Cell(FileColumn::PostDate) = details.GetText("result.PostDateString");
    file.Cell(FileColumn::Sha1) = details.GetText("result.SHA1");
    file.Cell(FileColumn::Size) = details.GetText("result.size");

    const std::int32_t row = view_.AddRow();
    for (std::size_t column = 0; column < file.cells.size(); ++column)
      view_.SetCell(row, static_cast<std::int32_t>(column), file.cells[column]);
    rows_.push_back(std::move(file));
    fileList_.rows = rows_.size();
    // Rows appear as their details arrive; user input waits until the query ends.
    view_.Repaint();
  }
  if (fileList_.BrokenOff()) view_.ShowFileListBrokenOff(BrokenOffReason(fileList_));
  return fileList_;
}

}  // namespace zendra
