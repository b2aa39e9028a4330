/*
 * Loads the product and language lists of the cascade. Each query's ids and names are cut out of
 * the answer, the view's list is refilled with its first item selected, and the languages go on to
 * the files unless the caller stops at the list. LoadProducts needs the category ids that
 * LoadHomePage fills, and LoadLanguages sets the current product that LoadFiles asks with.
 */
#include "app/catalogue/catalogue_browser.h"
#include "platform/codepage/code_page.h"
#include "text/extract_between.h"

namespace zendra {
namespace {

const Text& NoDataItem() {
  static const Text text = Cp936FromUtf8("没有数据！");
  return text;
}

}  // namespace

QueryOutcome CatalogueBrowser::LoadProducts(const std::optional<Text>& categoryId) {
  // Without categories there is nothing to ask for; the lists stay as they are.
  if (!categoryId && state_.CategoryIds.empty()) return {};
  const Text id = categoryId ? *categoryId : state_.CategoryIds.front();

  Answer answer = Query("/Category/Index", "id=" + id);
  const std::int32_t count = ExtractBetween(answer.text, "\"id\":\"", "\",\"", state_.ProductIds);
  ExtractBetween(answer.text, "\"name\":\"", "\"}", state_.ProductNames);
  answer.outcome.catalogue = AnswersAList(answer, count);

  Fill(CatalogueList::Products, state_.ProductNames);
  view_.SelectItem(CatalogueList::Products, 0);
  return answer.outcome;
}

QueryOutcome CatalogueBrowser::LoadLanguages(const std::optional<Text>& productId,
                                             LanguageCascade cascade) {
  if (!productId && state_.ProductIds.empty()) return {};
  // Set before the query, so that LoadFiles asks for this product's files even when the language
  // query fails.
  state_.CurrentProductId = productId ? *productId : state_.ProductIds.front();

  Answer answer = Query("/Category/GetLang", "id=" + state_.CurrentProductId);
  const std::int32_t count =
      ExtractBetween(answer.text, "\"id\":\"", "\",\"lang\":\"", state_.LanguageIds);
  ExtractBetween(answer.text, "\",\"lang\":\"", "\"}", state_.LanguageNames);
  answer.outcome.catalogue = AnswersAList(answer, count);

  // With no language ids, the one placeholder item has no id, so picking it loads nothing. The
  // files are emptied here because LoadFiles returns early without ids and would leave the last
  // product's rows.
  if (count == 0) {
    Fill(CatalogueList::Languages, {NoDataItem()});
    EmptyFiles();
  } else {
    // One item per id; an id without a name shows an empty item.
    TextArray items(static_cast<std::size_t>(count));
    for (std::size_t j = 0; j < items.size() && j < state_.LanguageNames.size(); ++j)
      items[j] = state_.LanguageNames[j];
    Fill(CatalogueList::Languages, std::move(items));
  }
  view_.SelectItem(CatalogueList::Languages, 0);
  if (cascade == LanguageCascade::WithFiles) LoadFiles();
  return answer.outcome;
}

}  // namespace zendra
