#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zendra::cli {

enum class OutputFormat { Text, Tsv, Json };

// What one subcommand prints: column titles and rows of cells, all UTF-8.
struct Table {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

// The widest a column of the text format grows, in terminal columns: one huge name must
// not pad every other row to its width.
constexpr int kMaxColumnWidth = 100;

// Every format writes valid UTF-8 whatever the cells hold, and no control character but
// its own line feeds (and tsv's tabs).
// text: a title line and the rows in columns aligned for a terminal (CJK characters
// take two columns), a cell wider than kMaxColumnWidth cut with "…"; control characters
// show as "?"; nothing at all for a table without rows.
// tsv: the rows only, cells separated by tabs, each cell whole; backslash, tab, CR and LF
// are written as \\, \t, \r and \n and every other byte of a control character or of
// malformed UTF-8 as \xHH (two lower-case hex digits), so one line is always one row and
// the bytes come back with bash's printf %b.
// json: one array with an object per row, keyed by the column titles; every text whole,
// control characters as \u escapes.
void WriteTable(std::ostream& out, const Table& table, OutputFormat format);

// Rows aligned as the text format aligns them, without a title line.
void WriteAlignedRows(std::ostream& out, std::vector<std::vector<std::string>> rows);

// One value: text and tsv print it on its own line (text without controls but whole),
// json as {"column": value}.
void WriteValue(std::ostream& out, const std::string& column, const std::string& value,
                OutputFormat format);

}  // namespace zendra::cli
