/*
 * Renders a Table as aligned text, TSV or JSON, and renders a single value the same three ways,
 * with WriteTable and WriteValue choosing the writer by format. Text cells are stripped of
 * controls and elided before widths are measured. TSV cells are escaped by TsvCell. JSON is built
 * as ordered objects, and its dump passes through Dump to escape DEL and C1. In every format a
 * short row gets empty cells, and cells beyond the last column are dropped.
 */
#include "app/cli/table_output.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "app/cli/display_width.h"
#include "app/cli/terminal_text.h"

namespace zendra::cli {
namespace {

constexpr std::string_view kColumnGap = "  ";

// Writes every byte as \xHH with lower-case hex digits, so byte 0x07 becomes \x07.
void AppendHexEscapes(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
}

std::string TsvCell(std::string_view cell) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(cell.data());
  const auto length = static_cast<std::int32_t>(cell.size());
  std::string escaped;
  escaped.reserve(cell.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c = 0;
    // U8_NEXT moves i past one character, or past a whole ill-formed sequence with c set negative.
    // Either way, character holds exactly the bytes just consumed.
    U8_NEXT(bytes, i, length, c);
    const std::string_view character =
        cell.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    switch (c) {
      // Backslash is doubled so that a literal backslash in a cell cannot be read back as the
      // start of an escape.
      case '\\':
        escaped += "\\\\";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\n':
        escaped += "\\n";
        break;
      default:
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {  // malformed (negative) or a control
          // The original bytes are escaped, not the code point. U+0085 arrives as 0xC2 0x85 and is
          // written \xc2\x85, which printf %b turns back into the same bytes.
          AppendHexEscapes(escaped, character);
        } else {
          escaped += character;
        }
    }
  }
  return escaped;
}

// Malformed UTF-8 becomes U+FFFD instead of an exception: cells are site data. The
// library escapes C0 only; DEL and C1 would reach the terminal raw.
std::string Dump(const nlohmann::ordered_json& document) {
  // Indent 2 with ensure_ascii off keeps non-ASCII text as raw UTF-8. The loop below therefore
  // only has to escape DEL and the C1 range.
  const std::string dumped = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string escaped;
  escaped.reserve(dumped.size());
  for (std::size_t i = 0; i < dumped.size(); ++i) {
    const auto byte = static_cast<unsigned char>(dumped[i]);
    // In valid UTF-8, 0xC2 only leads a character, and 0xC2 0x80-0x9F is C1.
    if (byte == 0x7F) {
      escaped += "\\u007f";
    } else if (byte == 0xC2 && i + 1 < dumped.size() &&
               static_cast<unsigned char>(dumped[i + 1]) < 0xA0) {
      static constexpr char kHex[] = "0123456789abcdef";
      const auto second = static_cast<unsigned char>(dumped[++i]);
      escaped += "\\u00";
      escaped += kHex[second >> 4];
      escaped += kHex[second & 0xF];
    } else {
      escaped += dumped[i];
    }
  }
  return escaped;
}

void WriteText(std::ostream& out, const Table& table) {
  if (table.rows.empty()) return;
  std::vector<std::vector<std::string>> lines;
  lines.reserve(table.rows.size() + 1);
  lines.push_back(table.columns);
  lines.insert(lines.end(), table.rows.begin(), table.rows.end());
  // Each line is cut, or padded with empty cells, to the column count. Extra cells are dropped,
  // and the title line shares the rows' alignment.
  for (auto& line : lines) line.resize(table.columns.size());
  WriteAlignedRows(out, std::move(lines));
}

void WriteTsv(std::ostream& out, const Table& table) {
  for (const auto& row : table.rows) {
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      if (c > 0) out << '\t';
      // A missing cell writes nothing, but its tab is still written. Every line therefore has one
      // tab fewer than there are columns.
      if (c < row.size()) out << TsvCell(row[c]);
    }
    out << '\n';
  }
}

void WriteJson(std::ostream& out, const Table& table) {
  auto document = nlohmann::ordered_json::array();
  for (const auto& row : table.rows) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      // A duplicated column title keeps a single key, holding the later column's cell.
      object[table.columns[c]] = c < row.size() ? row[c] : std::string();
    }
    document.push_back(std::move(object));
  }
  out << Dump(document) << '\n';
}

}  // namespace

void WriteAlignedRows(std::ostream& out, std::vector<std::vector<std::string>> rows) {
  std::vector<int> widths;
  for (auto& row : rows) {
    // Rows may differ in length, so widths grows to the longest row. Each cell is cleaned and
    // elided before it is measured, so widths match what is printed.
    if (row.size() > widths.size()) widths.resize(row.size(), 0);
    for (std::size_t c = 0; c < row.size(); ++c) {
      row[c] = Elided(WithoutControls(row[c]), kMaxColumnWidth);
      widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    }
  }
  for (const auto& row : rows) {
    std::string text;
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) text += kColumnGap;
      text += row[c];
      // The last column is not padded: no trailing blanks.
      if (c + 1 < row.size())
        text.append(static_cast<std::size_t>(widths[c] - DisplayWidth(row[c])), ' ');
    }
    out << text << '\n';
  }
}

void WriteTable(std::ostream& out, const Table& table, OutputFormat format) {
  switch (format) {
    case OutputFormat::Text:
      WriteText(out, table);
      return;
    case OutputFormat::Tsv:
      WriteTsv(out, table);
      return;
    case OutputFormat::Json:
      WriteJson(out, table);
      return;
  }
}

void WriteValue(std::ostream& out, const std::string& column, const std::string& value,
                OutputFormat format) {
  switch (format) {
    case OutputFormat::Text:
      // Text keeps the whole value, without the elision that table columns get.
      out << WithoutControls(value) << '\n';
      return;
    case OutputFormat::Tsv:
      out << TsvCell(value) << '\n';
      return;
    case OutputFormat::Json: {
      nlohmann::ordered_json object = nlohmann::ordered_json::object();
      object[column] = value;
      out << Dump(object) << '\n';
      return;
    }
  }
}

}  // namespace zendra::cli
