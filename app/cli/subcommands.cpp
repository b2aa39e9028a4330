/*
 * Holds the subcommand table and the run functions behind it, which walk the catalogue cascade as
 * the window does: load the home page, pick a category, load its products, pick a product, load
 * its languages, pick a language, load its files. PickProduct calls PickCategory first, and
 * PickLanguage calls PickProduct, so a command calls only the deepest step it needs. Every step
 * reads and reloads the browser's lists in the shared CommandContext and records the picked names
 * in a Position for later messages. Callers stop on any nonzero status, so kExitSuccess must stay
 * zero. The commands then print a list, print one file cell, download a row or check a local
 * file's SHA1.
 */
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/catalogue/file_row.h"
#include "app/catalogue/query_outcome.h"
#include "app/cli/arguments.h"
#include "app/cli/checklist_output.h"
#include "app/cli/command_context.h"
#include "app/cli/download_command.h"
#include "app/cli/pick.h"
#include "app/cli/progress_line.h"
#include "app/cli/subcommand.h"
#include "app/cli/table_output.h"
#include "app/cli/terminal_text.h"
#include "app/download/file_name.h"
#include "app/verify/file_sha1.h"
#include "app/verify/sha1_text.h"
#include "app/verify/verdict.h"
#include "platform/codepage/code_page.h"

namespace zendra::cli {
namespace {

// Column titles: the labels of the window's three lists; the file list's are the
// catalogue's own.
constexpr const char* kPositionColumn = "ID";
// The file columns are found by ColumnIndex, so the cells of FileRows are read in kFileColumns
// order.
constexpr const char* kIdColumn = "id";
constexpr const char* kCategoryColumn = "软件类目";
constexpr const char* kProductColumn = "软件名称";
constexpr const char* kLanguageColumn = "语言版本";
constexpr std::size_t kNameColumn = ColumnIndex(FileColumn::FileName);
constexpr std::size_t kSha1Column = ColumnIndex(FileColumn::Sha1);

// Titles come in kFileColumns order, matching the cell order that kNameColumn and kSha1Column
// assume.
std::vector<std::string> FileColumnTitles() {
  std::vector<std::string> titles;
  for (const FileColumnDefinition& column : kFileColumns) titles.emplace_back(column.title);
  return titles;
}

// The items a pick can name: those of the list that have an id, as the window's
// handlers do nothing for an item without one.
std::vector<PickItem> Pickable(const CommandContext& context, CatalogueList list) {
  // Names and ids are turned from CP936 into UTF-8, so that they compare against values typed on
  // the command line.
  std::vector<PickItem> items;
  for (const CatalogueItem& item : context.browser.Items(list))
    items.push_back({Utf8FromCp936(item.name), Utf8FromCp936(item.id)});
  return items;
}

// One row per browser row, in the browser's order, so a row's index is also its position in pick
// messages.
std::vector<std::vector<std::string>> FileRows(const CommandContext& context) {
  std::vector<std::vector<std::string>> rows;
  for (const FileRow& file : context.browser.Rows()) {
    std::vector<std::string>& row = rows.emplace_back();
    for (const Text& cell : file.cells) row.push_back(Utf8FromCp936(cell));
  }
  return rows;
}

// The items picked on the way down the cascade, by name.
struct Position {
  std::string category;
  std::string product;
  std::string language;
};

// Each step returns kExitSuccess to go on, or the status the subcommand ends with.
int PickFrom(CommandContext& context, const std::vector<PickItem>& items,
             const std::optional<std::string>& value, const std::string& what,
             const std::string& emptyMessage, std::size_t& index) {
  // As at the window's start-up, a missing value takes the first item. An empty list is reported
  // as a catalogue failure, not a usage error.
  if (!value) {
    // The window's start-up takes the first item.
    if (items.empty()) return context.Fail(kExitNoCatalogue, emptyMessage);
    index = 0;
    return kExitSuccess;
  }
  const Pick pick = ResolvePick(what, *value, items);
  if (!pick.index) {
    // With no items, the caller's own message replaces ResolvePick's generic "no ... to choose
    // from" text, and the status blames the site.
    if (items.empty()) return context.Fail(kExitNoCatalogue, emptyMessage);
    return context.Fail(kExitUsage, pick.error);
  }
  index = *pick.index;
  return kExitSuccess;
}

// Picks the item of `list` that value names, or the first one.
int PickItemOf(CommandContext& context, CatalogueList list, const std::optional<std::string>& value,
               const std::string& what, const std::string& emptyMessage, std::size_t& index,
               std::string& picked) {
  // A pick cannot fail on an empty list, so PickFrom's index always points into items when it
  // returns success.
  const std::vector<PickItem> items = Pickable(context, list);
  if (const int status = PickFrom(context, items, value, what, emptyMessage, index)) {
    return status;
  }
  picked = items[index].name;
  return kExitSuccess;
}

// Loads the list below a picked item, as the window does for the user's pick. A query
// that failed ends the command: its message then. A list the site answered empty is left
// to the next pick or the output.
std::optional<std::string> LoadBelowPick(CommandContext& context, CatalogueList list,
                                         std::size_t index, const std::string& what,
                                         const std::string& picked, const std::string& below) {
  // The index is the item's place in the same Items(list) that Pickable read, so the browser loads
  // below the item that was picked.
  const auto outcome = context.browser.LoadBelow(list, static_cast<std::int32_t>(index),
                                                 CatalogueBrowser::LanguageCascade::ListOnly);
  // An empty answer is not a failure here: the next PickFrom reports it with its own empty
  // message, or the listing prints no rows.
  if (!outcome || !outcome->Failed()) return std::nullopt;
  // For example: cannot read the products of category "X": followed by the query's failure reason.
  return "cannot read the " + below + " of " + what + " " + Quoted(picked) + ": " +
         FailureReason(*outcome);
}

// The same words as the window's note on an empty catalogue.
std::string HomePageFailure(const CommandContext& context) {
  // The URL is converted and stripped of control characters before it goes into a message shown on
  // the terminal.
  return "no catalogue from " + WithoutControls(Utf8FromCp936(context.browser.BaseUrl())) + ": " +
         FailureReason(context.browser.LastHomePage());
}

// The steps down the cascade: each picks an item as the user named it and has the
// browser load the list below it, as the window does for a pick.
int OpenCatalogue(CommandContext& context) {
  // The home page must load before any list is read, because the category list comes from it.
  if (context.browser.LoadHomePage().Failed()) {
    return context.Fail(kExitNoCatalogue, HomePageFailure(context));
  }
  return kExitSuccess;
}

int PickCategory(CommandContext& context, const Invocation& invocation, Position& at) {
  if (const int status = OpenCatalogue(context)) return status;
  std::size_t index = 0;
  // With no --category, the first category is taken, so products works without any option.
  if (const int status = PickItemOf(context, CatalogueList::Categories, invocation.category,
                                    "category", "no categories", index, at.category)) {
    return status;
  }
  if (const auto failure = LoadBelowPick(context, CatalogueList::Categories, index, "category",
                                         at.category, "products")) {
    return context.Fail(kExitNoCatalogue, *failure);
  }
  return kExitSuccess;
}

int PickProduct(CommandContext& context, const Invocation& invocation, Position& at) {
  if (const int status = PickCategory(context, invocation, at)) return status;
  std::size_t index = 0;
  if (const int status =
          PickItemOf(context, CatalogueList::Products, invocation.product, "product",
                     "category " + Quoted(at.category) + " has no products", index, at.product)) {
    return status;
  }
  if (const auto failure = LoadBelowPick(context, CatalogueList::Products, index, "product",
                                         at.product, "languages")) {
    return context.Fail(kExitNoCatalogue, *failure);
  }
  return kExitSuccess;
}

int PickLanguage(CommandContext& context, const Invocation& invocation, Position& at) {
  if (const int status = PickProduct(context, invocation, at)) return status;
  std::size_t index = 0;
  if (const int status =
          PickItemOf(context, CatalogueList::Languages, invocation.language, "language",
                     "product " + Quoted(at.product) + " has no languages", index, at.language)) {
    return status;
  }
  std::optional<std::string> failure;
  {
    // Gone before anything else is written.
    ProgressLine progress(context.err, context.errIsTerminal);
    // The total is the number of file ids in the browser's state, so the line reads as rows loaded
    // out of rows expected.
    context.view.SetRowProgress(
        [&](std::size_t rows) { progress.Show(rows, context.browser.State().FileIds.size()); });
    failure =
        LoadBelowPick(context, CatalogueList::Languages, index, "language", at.language, "files");
    // The callback captures progress by reference, so it is removed before the block ends and a
    // later row load cannot call into a destroyed ProgressLine.
    context.view.SetRowProgress(nullptr);
  }
  if (failure) return context.Fail(kExitNoCatalogue, *failure);
  return kExitSuccess;
}

bool FilesBrokenOff(const CommandContext& context) {
  // True when the site stopped sending the file list before it was complete.
  return context.browser.LastFileList().BrokenOff();
}

std::string IncompleteFiles(const CommandContext& context) {
  return BrokenOffReason(context.browser.LastFileList());
}

Table ListTable(const CommandContext& context, CatalogueList list, const char* nameColumn) {
  Table table;
  // All three columns are always written, and positions start at 1 to match the "pos:N" form that
  // picks accept.
  table.columns = {kPositionColumn, kIdColumn, nameColumn};
  const auto items = Pickable(context, list);
  for (std::size_t i = 0; i < items.size(); ++i) {
    table.rows.push_back({std::to_string(i + 1), items[i].id, items[i].name});
  }
  return table;
}

int RunCategories(const Invocation& invocation, CommandContext& context) {
  if (const int status = OpenCatalogue(context)) return status;
  WriteTable(context.out, ListTable(context, CatalogueList::Categories, kCategoryColumn),
             invocation.format);
  return kExitSuccess;
}

int RunProducts(const Invocation& invocation, CommandContext& context) {
  Position at;
  if (const int status = PickCategory(context, invocation, at)) return status;
  WriteTable(context.out, ListTable(context, CatalogueList::Products, kProductColumn),
             invocation.format);
  return kExitSuccess;
}

int RunLanguages(const Invocation& invocation, CommandContext& context) {
  Position at;
  if (const int status = PickProduct(context, invocation, at)) return status;
  // Without languages the window's list shows a placeholder that names none.
  WriteTable(context.out, ListTable(context, CatalogueList::Languages, kLanguageColumn),
             invocation.format);
  return kExitSuccess;
}

int RunFiles(const Invocation& invocation, CommandContext& context) {
  Position at;
  if (const int status = PickLanguage(context, invocation, at)) return status;
  // The rows received are written even when the list broke off; the command then still fails with
  // the reason below.
  if (invocation.checklist) {
    WriteChecklist(context.out, context.err, FileRows(context), *invocation.checklist);
  } else {
    WriteTable(context.out, {FileColumnTitles(), FileRows(context)}, invocation.format);
  }
  if (FilesBrokenOff(context)) return context.Fail(kExitNoCatalogue, IncompleteFiles(context));
  return kExitSuccess;
}

// The row --file picks.
int PickFile(const Invocation& invocation, CommandContext& context, const Position& at,
             const std::vector<std::vector<std::string>>& rows, std::size_t& row) {
  std::vector<PickItem> files;
  // File rows have no id, so only a position or the exact name can pick one.
  for (const auto& cells : rows) files.push_back({cells[kNameColumn], {}});
  const std::string empty = "language " + Quoted(at.language) + " has no files";
  // A file that is missing because the list broke off is the site's fault, not the user's.
  if (FilesBrokenOff(context) && !ResolvePick("file", *invocation.file, files).index) {
    return context.Fail(kExitNoCatalogue, IncompleteFiles(context));
  }
  return PickFrom(context, files, invocation.file, "file", empty, row);
}

int PrintFileCell(const Invocation& invocation, CommandContext& context, FileColumn column) {
  Position at;
  if (const int status = PickLanguage(context, invocation, at)) return status;
  const auto rows = FileRows(context);
  std::size_t row = 0;
  if (const int status = PickFile(invocation, context, at, rows, row)) return status;
  // Prints the cell under its catalogue column title, in the requested format.
  WriteValue(context.out, std::string(DefinitionOf(column).title), rows[row][ColumnIndex(column)],
             invocation.format);
  return kExitSuccess;
}

int RunLink(const Invocation& invocation, CommandContext& context) {
  return PrintFileCell(invocation, context, FileColumn::Link);
}

int RunSha1(const Invocation& invocation, CommandContext& context) {
  return PrintFileCell(invocation, context, FileColumn::Sha1);
}

int RunDownload(const Invocation& invocation, CommandContext& context) {
  Position at;
  if (const int status = PickLanguage(context, invocation, at)) return status;
  const auto rows = FileRows(context);
  std::size_t row = 0;
  if (const int status = PickFile(invocation, context, at, rows, row)) return status;
  // The cells are handed over as FileRows converted them, in UTF-8.
  return DownloadFile(invocation, context,
                      {rows[row][kNameColumn], rows[row][kSha1Column],
                       rows[row][ColumnIndex(FileColumn::Size)],
                       rows[row][ColumnIndex(FileColumn::Link)]});
}

// The rows the file at `path` is checked against: the one --file picks, else every row
// named like the file, since a catalogue may list one name more than once and the file
// can be the image of any of them. Returns the status the command ends with when there
// is none.
int CatalogueDigests(const Invocation& invocation, CommandContext& context, const std::string& path,
                     std::vector<verify::Expected>& digests) {
  Position at;
  if (const int status = PickLanguage(context, invocation, at)) return status;
  const auto rows = FileRows(context);
  std::vector<std::size_t> candidates;
  if (invocation.file) {
    std::size_t row = 0;
    if (const int status = PickFile(invocation, context, at, rows, row)) return status;
    candidates.push_back(row);
  } else {
    // Only the last path component is compared, so a file can be checked from any folder.
    const std::string name = std::filesystem::path(path).filename().string();
    for (std::size_t row = 0; row < rows.size(); ++row) {
      // `download` saves a row under its cleaned name.
      if (rows[row][kNameColumn] == name || download::SafeFileName(rows[row][kNameColumn]) == name)
        candidates.push_back(row);
    }
    // No name matched: a broken-off list may still hold the file further on, so it is reported as
    // incomplete before any list of choices.
    if (candidates.empty()) {
      if (FilesBrokenOff(context)) return context.Fail(kExitNoCatalogue, IncompleteFiles(context));
      const std::string& language = at.language;
      std::vector<PickItem> files;
      for (const auto& cells : rows) files.push_back({cells[kNameColumn], {}});
      std::string choices = ChoiceList(files);
      // Drops the last character of ChoiceList's text when there is one, since Fail adds the line
      // end itself.
      if (!choices.empty()) choices.pop_back();  // Fail ends the line
      return context.Fail(
          kExitNoCatalogue,
          "no file named " + Quoted(name) + " in language " + Quoted(language) +
              (files.empty() ? ", which has no files" : "; its files are:\n" + choices));
    }
  }
  for (const std::size_t row : candidates) {
    // Only cells that parse as a SHA1 become digests. Each keeps its 1-based row, so that row 0
    // stays free for a digest typed with --sha1.
    if (verify::ParseSha1(rows[row][kSha1Column])) {
      digests.push_back({rows[row][kSha1Column], row + 1});
    }
  }
  if (digests.empty()) {
    // Every candidate's cell failed to parse, so the first candidate's name and cell content are
    // shown.
    const auto& cells = rows[candidates.front()];
    return context.Fail(kExitNoCatalogue, "the catalogue lists no SHA1 digest for " +
                                              Quoted(cells[kNameColumn]) + " but " +
                                              Quoted(cells[kSha1Column]));
  }
  return kExitSuccess;
}

// " (row 2)" after a digest read from the file list.
std::string RowNote(const verify::Expected& expected) {
  // Row 0 marks a digest given with --sha1, which comes from no row and gets no note.
  return expected.row == 0 ? std::string() : " (row " + std::to_string(expected.row) + ")";
}

// "校验 37%  120/324 MiB"; no share before the file's size is known.
std::string HashProgress(std::uint64_t done, std::uint64_t total) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  if (total == 0) return "校验 " + std::to_string(done / kMiB) + " MiB";
  // Example: 125829120 of 339738624 bytes gives 12582912000/339738624 = 37%, 120 MiB done with the
  // floor and 324 MiB total rounded up, so a part MiB still counts.
  return "校验 " + std::to_string(done * 100 / total) + "%  " + std::to_string(done / kMiB) + "/" +
         std::to_string((total + kMiB - 1) / kMiB) + " MiB";
}

int RunVerify(const Invocation& invocation, CommandContext& context) {
  // verify has an operandCount of 1 in the table, so this reads its FILE operand.
  const std::string& path = invocation.operands.front();
  // A file that cannot be read is told before the site is asked anything.
  if (const std::string reason = verify::UnreadableReason(path); !reason.empty()) {
    return context.Fail(kExitNoCatalogue, "cannot read " + WithoutControls(path) + ": " + reason);
  }
  std::vector<verify::Expected> expected;
  // --sha1 replaces the catalogue: no page is loaded and no --category, --product, --language or
  // --file is read.
  if (invocation.sha1) {
    expected.push_back({*invocation.sha1, 0});
  } else if (const int status = CatalogueDigests(invocation, context, path, expected)) {
    return status;
  }
  verify::Verdict verdict;
  {
    ProgressLine progress(context.err, context.errIsTerminal);
    verdict =
        verify::VerifyFile(path, expected, [&progress](std::uint64_t done, std::uint64_t total) {
          progress.ShowText(HashProgress(done, total));
        });
  }
  switch (verdict.kind) {
    case verify::VerdictKind::Match:
      // The note is the one of the first digest the verdict carries.
      context.out << WithoutControls(path) << ": SHA1 matches " << verdict.actual
                  << RowNote(verdict.expected.front()) << '\n';
      return kExitSuccess;
    case verify::VerdictKind::Mismatch: {
      std::string message = WithoutControls(path) + ": SHA1 does not match";
      // A mismatch lists every digest tried, each with its row, then the file's actual digest.
      for (const verify::Expected& row : verdict.expected) {
        message += "\n  expected " + row.sha1 + RowNote(row);
      }
      return context.Fail(kExitNoCatalogue, message + "\n  actual   " + verdict.actual);
    }
    // Both kinds fall through to the cannot-read message, using the reason the verdict gives.
    case verify::VerdictKind::Unreadable:
    case verify::VerdictKind::Cancelled:
      break;
  }
  return context.Fail(kExitNoCatalogue,
                      "cannot read " + WithoutControls(path) + ": " + verdict.reason);
}

// The three catalogue picks. files and the commands below it in the table accept all three.
constexpr unsigned kListPicks = kCategoryOption | kProductOption | kLanguageOption;

}  // namespace

const std::vector<Subcommand>& Subcommands() {
  // A static local, built on the first call and kept for the life of the program. Only link, sha1
  // and download require --file; verify can find the row by the file's own name instead.
  static const std::vector<Subcommand> table{
      {"categories", {}, 0, kFormatOption, 0, "the categories of the catalogue", RunCategories},
      {"products",
       {},
       0,
       kCategoryOption | kFormatOption,
       0,
       "the products of a category",
       RunProducts},
      {"languages",
       {},
       0,
       kCategoryOption | kProductOption | kFormatOption,
       0,
       "the languages of a product",
       RunLanguages},
      {"files",
       {},
       0,
       kListPicks | kFormatOption,
       0,
       "the files of a product in one language",
       RunFiles},
      {"link",
       {},
       0,
       kListPicks | kFileOption | kFormatOption,
       kFileOption,
       "the download link of one file",
       RunLink},
      {"sha1",
       {},
       0,
       kListPicks | kFileOption | kFormatOption,
       kFileOption,
       "the SHA1 digest of one file",
       RunSha1},
      {"verify", "FILE", 1, kListPicks | kFileOption | kSha1Option, 0,
       "check FILE against the catalogue's SHA1 for its name or --file, or against HEX", RunVerify},
      {"download",
       {},
       0,
       kListPicks | kFileOption | kOutputOption | kForceOption,
       kFileOption,
       "download one file, checked against its SHA1 as it arrives",
       RunDownload},
  };
  return table;
}

// A linear search for an exact name. An unknown name gives nullptr, and a found pointer stays
// valid because the table is static.
const Subcommand* FindSubcommand(std::string_view name) {
  for (const Subcommand& command : Subcommands()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace zendra::cli
