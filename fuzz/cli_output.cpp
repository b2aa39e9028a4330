// The command line's output of arbitrary site texts: a table in each format, one value, a
// pick's error and a message. Every output must be valid UTF-8 without control characters
// but its own line feeds (and tsv's tabs); tsv and json must give back every cell, text
// must keep its columns within their width.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/command_context.h"
#include "app/cli/display_width.h"
#include "app/cli/pick.h"
#include "app/cli/progress_line.h"
#include "app/cli/table_output.h"
#include "tests/cli/output_checks.h"

namespace {

using zendra::cli::ControlFault;
using zendra::cli::OutputFormat;
using zendra::cli::Table;

// Any failed condition aborts, so the fuzzer records the input as a crash.
void Check(bool condition) {
  if (!condition) std::abort();
}

// ICU's U8_NEXT sets c negative on a malformed or truncated sequence, so the text is rejected at
// its first bad sequence; an empty text counts as valid.
bool IsValidUtf8(const std::string& text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

// The tsv escapes undone: \\, \t, \r, \n and \xHH.
std::string TsvDecoded(const std::string& cell) {
  // Any byte other than a backslash is copied as it stands; only a backslash starts an escape.
  std::string decoded;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] != '\\') {
      decoded += cell[i];
      continue;
    }
    // A backslash may not be the cell's last byte.
    Check(i + 1 < cell.size());
    const char kind = cell[++i];
    if (kind == '\\') {
      decoded += '\\';
    } else if (kind == 't') {
      decoded += '\t';
    } else if (kind == 'r') {
      decoded += '\r';
    } else if (kind == 'n') {
      decoded += '\n';
    } else {
      // Any other escape must be x followed by two hex digits: for "\x1F", i rests on the x, the
      // two digits give 31, and i moves onto the last digit before the loop's step.
      Check(kind == 'x' && i + 2 < cell.size());
      decoded += static_cast<char>(std::stoi(cell.substr(i + 1, 2), nullptr, 16));
      i += 2;
    }
  }
  return decoded;
}

std::string Written(const Table& table, OutputFormat format) {
  std::ostringstream out;
  zendra::cli::WriteTable(out, table, format);
  return out.str();
}

void CheckText(const Table& table) {
  const std::string text = Written(table, OutputFormat::Text);
  Check(ControlFault(text, "\n").empty());
  const auto lines = zendra::cli::Lines(text);
  // Text output has a header line plus one line per row, and nothing at all for an empty table: 3
  // rows give 4 lines.
  Check(lines.size() == (table.rows.empty() ? 0 : table.rows.size() + 1));
  // Each column may take at most kMaxColumnWidth plus 2 of spacing, so 3 columns bound a line at 3
  // times (kMaxColumnWidth + 2).
  const int widest = static_cast<int>(table.columns.size()) * (zendra::cli::kMaxColumnWidth + 2);
  for (const auto& line : lines) Check(zendra::cli::DisplayWidth(line) <= widest);
}

void CheckTsv(const Table& table) {
  const std::string tsv = Written(table, OutputFormat::Tsv);
  // Tsv may keep tabs and line feeds but no other control character.
  Check(ControlFault(tsv, "\t\n").empty());
  const auto lines = zendra::cli::Lines(tsv);
  // Tsv has no header line: exactly one line per row.
  Check(lines.size() == table.rows.size());
  for (std::size_t r = 0; r < lines.size(); ++r) {
    const auto cells = zendra::cli::Cells(lines[r]);
    Check(cells.size() == table.columns.size());
    // Every decoded cell must equal the original, so the escaping loses nothing.
    for (std::size_t c = 0; c < cells.size(); ++c) Check(TsvDecoded(cells[c]) == table.rows[r][c]);
  }
}

void CheckJson(const Table& table) {
  const std::string json = Written(table, OutputFormat::Json);
  Check(ControlFault(json, "\n").empty());
  // Exceptions are off, so bad JSON yields a discarded value, which is not an array and fails the
  // check below.
  const auto document = nlohmann::json::parse(json, nullptr, false);
  Check(document.is_array() && document.size() == table.rows.size());
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      // A repeated title keeps one value; a malformed text gets U+FFFD.
      const std::string& cell = table.rows[r][c];
      if (!IsValidUtf8(cell) || !IsValidUtf8(table.columns[c])) continue;
      bool repeated = false;
      // Only the last of a run of equal titles is compared: with columns "a", "b", "a", column 0
      // is skipped and column 2 is checked.
      for (std::size_t other = c + 1; other < table.columns.size(); ++other) {
        repeated = repeated || table.columns[other] == table.columns[c];
      }
      if (repeated) continue;
      const auto member = document[r].find(table.columns[c]);
      Check(member != document[r].end() && *member == cell);
    }
  }
}

void CheckValue(const std::string& value) {
  for (const OutputFormat format : {OutputFormat::Text, OutputFormat::Tsv, OutputFormat::Json}) {
    std::ostringstream out;
    // A fixed multibyte label goes through all three formats beside the fuzzed value.
    zendra::cli::WriteValue(out, "下载链接", value, format);
    Check(ControlFault(out.str(), "\n").empty());
  }
}

void CheckMessages(FuzzedDataProvider& data, const Table& table) {
  std::vector<zendra::cli::PickItem> items;
  // Each row's first and last cells become a pick item; with one column both are the same cell.
  for (const auto& row : table.rows) items.push_back({row.front(), row.back()});
  const std::string value = data.ConsumeRandomLengthString(64);
  const zendra::cli::Pick pick = zendra::cli::ResolvePick("category", value, items);
  // Exactly one of an index or an error must come back.
  Check(pick.index.has_value() != !pick.error.empty());
  Check(ControlFault(pick.error, "\n").empty());

  std::ostringstream err;
  // The raw value and the error are joined, so fuzzed bytes reach WriteMessage unfiltered.
  zendra::cli::WriteMessage(err, value + pick.error);
  Check(ControlFault(err.str(), "\n").empty());

  std::ostringstream terminal;
  {
    zendra::cli::ProgressLine progress(terminal, true);
    progress.ShowText(value);
  }
  const std::string shown = zendra::cli::WithoutProgressControls(terminal.str());
  // Once the progress line's own controls are taken out, no control character is allowed, not even
  // a line feed.
  Check(ControlFault(shown, "").empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  Table table;
  // Between 1 and 6 columns and 0 to 8 rows; rows use front() and back(), which need at least one
  // column.
  const std::size_t columns = data.ConsumeIntegralInRange<std::size_t>(1, 6);
  const std::size_t rows = data.ConsumeIntegralInRange<std::size_t>(0, 8);
  for (std::size_t c = 0; c < columns; ++c)
    table.columns.push_back(data.ConsumeRandomLengthString(16));
  for (std::size_t r = 0; r < rows; ++r) {
    std::vector<std::string> row;
    // Cells take up to 300 bytes, far past the 16 of a title, so cells can exceed the column
    // width.
    for (std::size_t c = 0; c < columns; ++c) row.push_back(data.ConsumeRandomLengthString(300));
    table.rows.push_back(std::move(row));
  }
  CheckText(table);
  CheckTsv(table);
  CheckJson(table);
  for (const auto& row : table.rows) CheckValue(row.back());
  CheckMessages(data, table);
  return 0;
}
