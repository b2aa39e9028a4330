#pragma once

#include <cstdint>
#include <functional>

#include "app/catalogue/catalogue_view.h"

namespace zendra::cli {

// The window's place on a terminal: the command prints the catalogue's lists and rows
// once its queries are done, so nothing is shown meanwhile except, when asked for, the
// progress of the file rows.
class CliView final : public CatalogueView {
 public:
  // Called when the file list is emptied for new rows and after each row, with the rows
  // so far.
  using RowProgress = std::function<void(std::size_t rows)>;

  void SetRowProgress(RowProgress progress) { rowProgress_ = std::move(progress); }

  void FillList(CatalogueList list, const TextArray& items) override;
  void SelectItem(CatalogueList list, std::int32_t index) override;
  void EmptyFileList() override;
  std::int32_t AddRow() override;
  void SetCell(std::int32_t row, std::int32_t column, const Text& text) override;
  // The command says it once it has printed the rows.
  void ShowFileListBrokenOff(const Text& reason) override;
  void SetLink(const Text& link) override;
  // A terminal has no clipboard of its own; nothing asks for one here.
  bool CopyToClipboard(const Text& text) override;
  void ShowMessage(const Text& text, const Text& title) override;
  void Repaint() override;
  void SetBusy(bool busy) override;

 private:
  std::size_t rows_ = 0;
  RowProgress rowProgress_;
};

}  // namespace zendra::cli
