/*
 * Writes the file list's rows as a checklist for sha1sum or aria2c, leaving out rows the tool
 * could not use. For each row the digest is parsed, the name turned into the one a download saves
 * under and, for aria2, the link checked. The first thing a row lacks is named on err and the row
 * is skipped, while the rows after it are still written.
 */
#include "app/cli/checklist_output.h"

#include <algorithm>

#include "app/catalogue/file_row.h"
#include "app/cli/command_context.h"
#include "app/download/catalogue_cells.h"
#include "app/download/file_name.h"
#include "app/verify/sha1_text.h"

namespace zendra::cli {
namespace {

// Only ASCII capitals change, by the ASCII distance of 32; every other byte, including those of
// UTF-8 sequences, passes unchanged.
std::string LowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return text;
}

// A link aria2 takes as one URI: a tab would start another, a line break an option.
bool IsOneWordWebLink(const std::string& link) {
  if (!download::IsWebLink(link)) return false;
  return std::none_of(link.begin(), link.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // A space, every control byte including tab and line feed, and DEL each break the link.
    return byte <= 0x20 || byte == 0x7f;
  });
}

// aria2 trims the blanks around an option's value, so it would save another name.
bool HasBlanksAtItsEnds(const std::string& name) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  return !name.empty() && (blank(name.front()) || blank(name.back()));
}

}  // namespace

std::optional<ChecklistFormat> ChecklistNamed(std::string_view name) {
  if (name == "sha1sum") return ChecklistFormat::Sha1sum;
  if (name == "aria2") return ChecklistFormat::Aria2;
  return std::nullopt;
}

std::string_view ChecklistName(ChecklistFormat format) {
  return format == ChecklistFormat::Sha1sum ? "sha1sum" : "aria2";
}

void WriteChecklist(std::ostream& out, std::ostream& err,
                    const std::vector<std::vector<std::string>>& rows, ChecklistFormat format) {
  // Rows are numbered from 1 in messages, so the first row is "row 1".
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const auto& cells = rows[row];
    // Each row must hold a cell at every FileColumn index read here.
    const auto sha1 = verify::ParseSha1(cells[ColumnIndex(FileColumn::Sha1)]);
    const std::string name = download::SafeFileName(cells[ColumnIndex(FileColumn::FileName)]);
    const std::string& link = cells[ColumnIndex(FileColumn::Link)];
    std::string missing;
    if (!sha1) {
      missing = "no SHA1 digest";
    } else if (name.empty()) {
      missing = "no name a file can have";
    } else if (format == ChecklistFormat::Aria2 && !IsOneWordWebLink(link)) {
      missing = "no http or https link without spaces";
    } else if (format == ChecklistFormat::Aria2 && HasBlanksAtItsEnds(name)) {
      missing = "a name with blanks at its ends, which aria2 would drop";
    }
    if (!missing.empty()) {
      WriteMessage(err, "row " + std::to_string(row + 1) + " left out: " + missing);
      continue;
    }
    if (format == ChecklistFormat::Sha1sum) {
      // sha1sum -c reads "-" as standard input.
      out << LowerCase(*sha1) << "  " << (name == "-" ? "./-" : name) << '\n';
    } else {
      // The out= and checksum= lines are indented under their link, which is how aria2's input
      // file attaches options to a URI.
      out << link << "\n  out=" << name << "\n  checksum=sha-1=" << LowerCase(*sha1) << '\n';
    }
  }
}

}  // namespace zendra::cli
