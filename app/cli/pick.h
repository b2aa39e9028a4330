#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zendra::cli {

// One item of a list as the window shows it, with the site's id when it has one.
struct PickItem {
  std::string name;  // UTF-8
  std::string id;    // UTF-8; empty for the file list, whose rows have no id of their own
};

struct Pick {
  std::optional<std::size_t> index;  // from 0
  std::string error;                 // set when index is not: the whole message
};

// The item that value names. "pos:N" names the item at position N (from 1), "id:X" the item
// whose id is X and "name:TEXT" the item named TEXT, so that every item can be said alone
// whatever its name and id look like; a value without one of these prefixes may be any of
// the three. A value that names no item is an error listing every choice; one that names
// more than one is an error listing those it names, each with the forms that say it.
Pick ResolvePick(const std::string& what, const std::string& value,
                 const std::vector<PickItem>& items);

// The choices as the error lists them: one line per item, position, id and name.
std::string ChoiceList(const std::vector<PickItem>& items);

}  // namespace zendra::cli
