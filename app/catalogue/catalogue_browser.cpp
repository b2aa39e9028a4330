#include "app/catalogue/catalogue_browser.h"

#include <utility>

#include "app/catalogue/file_link_copy.h"
#include "app/catalogue/fixed_values.h"
#include "json/json_object.h"
#include "web/decode_response_text.h"
#include "web/web_request.h"

namespace zendra {
namespace {

// The view shows a busy state while a handler's queries run.
class BusyScope {
 public:
  explicit BusyScope(CatalogueView& view) : view_(view) { view_.SetBusy(true); }
  ~BusyScope() { view_.SetBusy(false); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  CatalogueView& view_;
};

// The id that belongs to the picked item, when there is one: a list of names longer
// than its list of ids leaves items without an id, and picking one does nothing.
const Text* IdOfPick(std::int32_t index, const TextArray& ids) {
  if (index < 0 || index >= static_cast<std::int32_t>(ids.size())) return nullptr;
  return &ids[static_cast<std::size_t>(index)];
}

}  // namespace

CatalogueBrowser::CatalogueBrowser(Text baseUrl, CatalogueView& view)
    : baseUrl_(std::move(baseUrl)), view_(view) {}

CatalogueBrowser::Answer CatalogueBrowser::Query(const Text& path, const Text& body) {
  // The base URL ends in a slash and every path begins with one.
  const Text url = baseUrl_.substr(0, baseUrl_.size() - 1) + path;
  // Our own request object, so that a failure can be told apart afterwards.
  const ObjectRef<HttpRequest> request = CreateHttpRequest();
  Answer answer;
  if (request.IsEmpty()) return answer;
  const Bytes bytes = WebRequest(url, {.method = 1,
                                       .body = body,
                                       .cookies = &state_.SiteCookies,
                                       .headers = UserAgentLine(),
                                       .status = &answer.outcome.status,
                                       .requestObject = request});
  answer.outcome.failure = request->LastSendFailure();
  answer.outcome.proxyStatus = request->LastProxyStatus();
  answer.text = DecodeResponseText(bytes);
  return answer;
}

bool CatalogueBrowser::AnswersAList(const Answer& answer, std::int32_t items) {
  if (items > 0) return true;
  // No items: an empty list when the site answered it, not when it failed or sent
  // something that is no JSON document (an error page).
  if (answer.outcome.failure != SendFailure::None || answer.outcome.status != 200) return false;
  JsonObject document;
  return document.Parse(answer.text);
}

std::vector<CatalogueItem> CatalogueBrowser::Items(CatalogueList list) const {
  const TextArray& names = listItems_[static_cast<std::size_t>(list)];
  const TextArray& ids = list == CatalogueList::Categories ? state_.CategoryIds
                         : list == CatalogueList::Products ? state_.ProductIds
                                                           : state_.LanguageIds;
  std::vector<CatalogueItem> items;
  for (std::size_t i = 0; i < names.size() && i < ids.size(); ++i)
    items.push_back({names[i], ids[i]});
  return items;
}

void CatalogueBrowser::Fill(CatalogueList list, TextArray items) {
  view_.FillList(list, items);
  listItems_[static_cast<std::size_t>(list)] = std::move(items);
}

void CatalogueBrowser::EmptyFiles() {
  view_.EmptyFileList();
  rows_.clear();
  fileList_ = FileListOutcome();
  view_.SetLink(Text());
}

std::optional<QueryOutcome> CatalogueBrowser::LoadBelow(CatalogueList list, std::int32_t index,
                                                        LanguageCascade cascade) {
  switch (list) {
    case CatalogueList::Categories:
      if (const Text* id = IdOfPick(index, state_.CategoryIds)) return LoadProducts(*id);
      break;
    case CatalogueList::Products:
      if (const Text* id = IdOfPick(index, state_.ProductIds)) return LoadLanguages(*id, cascade);
      break;
    case CatalogueList::Languages:
      if (const Text* id = IdOfPick(index, state_.LanguageIds)) return LoadFiles(*id).list;
      break;
  }
  return std::nullopt;
}

void CatalogueBrowser::OnMainWindowCreated() {
  BusyScope busy(view_);
  // Painted while the first request sets up its connection, so that neither waits for
  // the other.
  view_.Repaint();
  LoadHomePage();
  LoadProducts();
  LoadLanguages();
}

void CatalogueBrowser::OnCategorySelected(std::int32_t index) {
  BusyScope busy(view_);
  LoadBelow(CatalogueList::Categories, index);
}

void CatalogueBrowser::OnProductSelected(std::int32_t index) {
  BusyScope busy(view_);
  LoadBelow(CatalogueList::Products, index);
}

void CatalogueBrowser::OnLanguageSelected(std::int32_t index) {
  if (state_.LanguageIds.empty()) return;
  BusyScope busy(view_);
  LoadBelow(CatalogueList::Languages, index);
}

void CatalogueBrowser::OnFileDoubleClicked(std::int32_t row) { CopyFileLink(rows_, row, view_); }

}  // namespace zendra
