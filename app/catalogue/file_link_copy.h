#pragma once

#include <cstdint>
#include <vector>

#include "app/catalogue/catalogue_view.h"
#include "app/catalogue/file_row.h"

namespace zendra {

// The double-click on the file list: the selected row's link (row -1 for none) goes to the
// link box and the clipboard, and a message confirms the copy when the clipboard took it.
void CopyFileLink(const std::vector<FileRow>& rows, std::int32_t row, CatalogueView& view);

}  // namespace zendra
