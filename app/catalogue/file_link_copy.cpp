/*
 * Puts the link of the double-clicked row into the link box and onto the clipboard, and shows a
 * message only when the clipboard took it.
 */
#include "app/catalogue/file_link_copy.h"

#include "platform/codepage/code_page.h"

namespace zendra {

void CopyFileLink(const std::vector<FileRow>& rows, std::int32_t row, CatalogueView& view) {
  static const Text message = Cp936FromUtf8("下载链接复制到剪切板成功！");
  static const Text title = Cp936FromUtf8("提示：");
  // A row of -1 or past the end gives the empty link, which clears the link box.
  const bool isRow = row >= 0 && row < static_cast<std::int32_t>(rows.size());
  const Text link = isRow ? rows[static_cast<std::size_t>(row)].Cell(FileColumn::Link) : Text();
  view.SetLink(link);
  if (view.CopyToClipboard(link)) view.ShowMessage(message, title);
}

}  // namespace zendra
