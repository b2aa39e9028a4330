#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/types.h"

namespace zendra {

// The file list's columns, in the order the list shows them.
enum class FileColumn { Position, FileName, Sha1, Size, PostDate, Link };

struct FileColumnDefinition {
  FileColumn column;
  std::string_view title;  // UTF-8: the window's header and the command line's column title
  int width;               // pixels, as the window's form was drawn
};

inline constexpr std::array<FileColumnDefinition, 6> kFileColumns{{
    {FileColumn::Position, "ID", 30},
    {FileColumn::FileName, "文件名", 200},
    {FileColumn::Sha1, "SHA1", 200},
    {FileColumn::Size, "文件大小", 60},
    {FileColumn::PostDate, "发布时间", 80},
    {FileColumn::Link, "下载链接", 300},
}};

constexpr std::size_t ColumnIndex(FileColumn column) { return static_cast<std::size_t>(column); }

constexpr bool InColumnOrder() {
  for (std::size_t i = 0; i < kFileColumns.size(); ++i)
    if (ColumnIndex(kFileColumns[i].column) != i) return false;
  return true;
}
static_assert(InColumnOrder(), "each column stands at its own index");

constexpr const FileColumnDefinition& DefinitionOf(FileColumn column) {
  return kFileColumns[ColumnIndex(column)];
}

// One file of the list as its details were read: the cells of its row, column by column.
struct FileRow {
  std::array<Text, kFileColumns.size()> cells;

  const Text& Cell(FileColumn column) const { return cells[ColumnIndex(column)]; }
  Text& Cell(FileColumn column) { return cells[ColumnIndex(column)]; }
};

}  // namespace zendra
