#include "app/cli/cli_view.h"

namespace zendra::cli {

void CliView::FillList(CatalogueList, const TextArray&) {}

void CliView::SelectItem(CatalogueList, std::int32_t) {}

void CliView::EmptyFileList() {
  rows_ = 0;
  // The ids of the files have arrived; their details follow one by one.
  if (rowProgress_) rowProgress_(0);
}

std::int32_t CliView::AddRow() { return static_cast<std::int32_t>(rows_++); }

void CliView::SetCell(std::int32_t, std::int32_t, const Text&) {}

void CliView::ShowFileListBrokenOff(const Text&) {}

void CliView::SetLink(const Text&) {}

bool CliView::CopyToClipboard(const Text&) { return false; }

void CliView::ShowMessage(const Text&, const Text&) {}

void CliView::Repaint() {
  if (rowProgress_) rowProgress_(rows_);
}

void CliView::SetBusy(bool) {}

}  // namespace zendra::cli
