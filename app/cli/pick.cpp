/*
 * Turns a value typed for a list into one item of it, by position, id or name, or into the error
 * text when it names no item or several. Read works out which kinds of match a value asks for.
 * ResolvePick tests every item against all of them and accepts exactly one match. Otherwise it
 * lists every choice through ChoiceList, or only the matched items through Candidates. Both
 * listings add an id column only when some item has an id.
 */
#include "app/cli/pick.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string_view>

#include "app/cli/table_output.h"
#include "app/cli/terminal_text.h"

namespace zendra::cli {
namespace {

// These prefixes are cut off before the rest of the value is read, and Candidates prints them
// back, so a form it shows can be typed as it stands.
constexpr std::string_view kPositionForm = "pos:";
constexpr std::string_view kIdForm = "id:";
constexpr std::string_view kNameForm = "name:";

// Only plain decimal digits count: "", "+3" and " 3" give nullopt. So does a digit string too
// large for size_t, which from_chars rejects as out of range.
std::optional<std::size_t> Position(std::string_view value) {
  if (value.empty() ||
      !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::size_t position = 0;
  const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), position);
  if (fault != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return position;
}

// What a value asks for: each of the three kinds, or only the one its prefix names.
struct Sought {
  std::optional<std::string_view> name;
  std::optional<std::string_view> id;
  std::optional<std::size_t> position;
};

Sought Read(std::string_view value) {
  if (value.substr(0, kPositionForm.size()) == kPositionForm) {
    // A "pos:" value that is not a number becomes position 0, which no item has since positions
    // start at 1, so "pos:x" ends in the unknown-item error.
    return {.position = Position(value.substr(kPositionForm.size())).value_or(0)};
  }
  if (value.substr(0, kIdForm.size()) == kIdForm) return {.id = value.substr(kIdForm.size())};
  if (value.substr(0, kNameForm.size()) == kNameForm) {
    return {.name = value.substr(kNameForm.size())};
  }
  // Unprefixed, "2" asks at once for an item named "2", one with id "2" and the second item.
  return {.name = value, .id = value, .position = Position(value)};
}

bool HasIds(const std::vector<PickItem>& items) {
  return std::any_of(items.begin(), items.end(),
                     [](const PickItem& item) { return !item.id.empty(); });
}

// The items a value names, each on a line of the forms that say it.
std::string Candidates(const std::vector<PickItem>& items, const std::vector<std::size_t>& which) {
  const bool withIds = HasIds(items);
  std::vector<std::vector<std::string>> rows;
  for (const std::size_t i : which) {
    std::vector<std::string> row{"  " + std::string(kPositionForm) + std::to_string(i + 1)};
    if (withIds) row.push_back(std::string(kIdForm) + items[i].id);
    row.push_back(std::string(kNameForm) + items[i].name);
    rows.push_back(std::move(row));
  }
  std::ostringstream out;
  WriteAlignedRows(out, std::move(rows));
  return out.str();
}

}  // namespace

std::string ChoiceList(const std::vector<PickItem>& items) {
  const bool withIds = HasIds(items);
  Table table;
  table.columns = withIds ? std::vector<std::string>{"  ID", "id", "name"}
                          : std::vector<std::string>{"  ID", "name"};
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::vector<std::string> row{"  " + std::to_string(i + 1)};
    if (withIds) row.push_back(items[i].id);
    row.push_back(items[i].name);
    table.rows.push_back(std::move(row));
  }
  std::ostringstream out;
  WriteTable(out, table, OutputFormat::Text);
  return out.str();
}

Pick ResolvePick(const std::string& what, const std::string& value,
                 const std::vector<PickItem>& items) {
  const Sought sought = Read(value);
  std::vector<std::size_t> matches;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bool byName = sought.name && items[i].name == *sought.name;
    // An empty id never matches, so "id:" alone names nothing, as in the file list where every id
    // is empty.
    const bool byId = sought.id && !items[i].id.empty() && items[i].id == *sought.id;
    const bool byPosition = sought.position && *sought.position == i + 1;
    if (byName || byId || byPosition) matches.push_back(i);
  }
  // Example: items named "2" and "x" with value "2"; item 0 matches by name and item 1 by
  // position, so two matches make the value ambiguous.
  if (matches.size() == 1) return {matches.front(), {}};

  std::string message;
  if (items.empty()) {
    message = "no " + what + " to choose from for " + Quoted(value) + "\n";
  } else if (matches.empty()) {
    message = "unknown " + what + " " + Quoted(value) + "; choose one of:\n" + ChoiceList(items);
  } else {
    message = "ambiguous " + what + " " + Quoted(value) + "; say which with " +
              (HasIds(items) ? "pos:N, id:X or name:TEXT" : "pos:N or name:TEXT") + ":\n" +
              Candidates(items, matches);
  }
  return {std::nullopt, message};
}

}  // namespace zendra::cli
