#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/catalogue/catalogue_view.h"
#include "app/catalogue/file_row.h"
#include "app/catalogue/query_outcome.h"
#include "platform/types.h"

namespace zendra {

// The catalogue carried from one query to the next. Item k of a list (from 0) belongs
// to element k of its id array.
struct CatalogueState {
  Text SiteCookies;
  TextArray CategoryIds;
  TextArray ProductIds;
  TextArray ProductNames;
  Text CurrentProductId;
  TextArray LanguageIds;
  TextArray LanguageNames;
  TextArray FileIds;
};

// An item of one of the three lists that a pick can take: its text as the list shows it
// and the id that belongs to it.
struct CatalogueItem {
  Text name;
  Text id;
};

// The catalogue site as a cascade of lists: loads the home page and the lists below it,
// answers the user's picks, and shows everything through its view. Requests block the
// caller until the answer is in; every failure leaves the lists as the answers give them,
// and each load says how its query ended.
class CatalogueBrowser {
 public:
  // baseUrl: the HTTPS address of the catalogue's home page, ending in a slash.
  CatalogueBrowser(Text baseUrl, CatalogueView& view);
  CatalogueBrowser(const CatalogueBrowser&) = delete;
  CatalogueBrowser& operator=(const CatalogueBrowser&) = delete;

  const CatalogueState& State() const noexcept { return state_; }
  const Text& BaseUrl() const noexcept { return baseUrl_; }
  // The items of a list that have an id, in the list's order.
  std::vector<CatalogueItem> Items(CatalogueList list) const;
  // The file list's rows as they were read, row k shown as row k of the view.
  const std::vector<FileRow>& Rows() const noexcept { return rows_; }
  const QueryOutcome& LastHomePage() const noexcept { return homePage_; }
  const FileListOutcome& LastFileList() const noexcept { return fileList_; }

  // Loads the home page, starts the running cookie text and fills the category list
  // with its first item selected.
  QueryOutcome LoadHomePage();
  // The products of a category; without an id, of the first category.
  QueryOutcome LoadProducts(const std::optional<Text>& categoryId = std::nullopt);
  // Whether LoadLanguages goes on to the files of the first language, as the window's
  // cascade does, or stops at the language list (a command that needs no files).
  enum class LanguageCascade { WithFiles, ListOnly };
  // The languages of a product, then the files of its first language; without an id,
  // of the first product. Says how the language query ended.
  QueryOutcome LoadLanguages(const std::optional<Text>& productId = std::nullopt,
                             LanguageCascade cascade = LanguageCascade::WithFiles);
  // The files of the current product in one language, one row per file; without an id,
  // in the first language.
  FileListOutcome LoadFiles(const std::optional<Text>& languageId = std::nullopt);
  // What picking item `index` of `list` asks for: the products of a category, the
  // languages of a product (with the cascade given), the files of a language. Nothing
  // for an item without an id.
  std::optional<QueryOutcome> LoadBelow(CatalogueList list, std::int32_t index,
                                        LanguageCascade cascade = LanguageCascade::WithFiles);

  // Start-up once the view is shown: the home page and the first of every list.
  void OnMainWindowCreated();
  // The user's own picks, with the index of the picked item, and the double-click on
  // the file list, with the selected row (-1 for none).
  void OnCategorySelected(std::int32_t index);
  void OnProductSelected(std::int32_t index);
  void OnLanguageSelected(std::int32_t index);
  void OnFileDoubleClicked(std::int32_t row);

 private:
  struct Answer {
    Text text;
    QueryOutcome outcome;
  };
  Answer Query(const Text& path, const Text& body);
  // Whether an answer that yielded `items` items held the catalogue's list.
  static bool AnswersAList(const Answer& answer, std::int32_t items);
  Text RequestHomePage(Text* cookies, Text& returnedCookies);
  // Fills a list of the view and keeps its items for picks.
  void Fill(CatalogueList list, TextArray items);
  void EmptyFiles();

  Text baseUrl_;
  CatalogueView& view_;
  CatalogueState state_;
  // The items of the three lists as they were filled.
  std::array<TextArray, 3> listItems_;
  std::vector<FileRow> rows_;
  QueryOutcome homePage_;
  FileListOutcome fileList_;
};

}  // namespace zendra
