#pragma once

#include <httplib.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zendra::site {

// The HTTP library keeps a message's headers in a multimap: it writes them in the map's
// order and adds those it reads in the order they came. Up to 0.11 (Debian 12) the map is
// sorted by name and keeps a name's repeats in the order they were added; from 0.18
// (Debian 13) it is hashed and, with GCC's library, puts each repeat ahead of the earlier
// ones. Tests mean an order for repeated lines (Set-Cookie above all), so headers to send go
// in, and headers read come out, through these, which ask the map how it orders repeats.

// True when the library's header map iterates a name's repeats newest first.
bool HeaderRepeatsComeNewestFirst();

// Adds headers to send, so that each name's lines go out in the order given, after those of
// that name already there. Lines of different names go out in the map's order of names.
void AddHeaders(httplib::Headers& headers,
                const std::vector<std::pair<std::string, std::string>>& lines);

// Headers the library read, each name's lines in the order they came, names in the map's
// order.
std::vector<std::pair<std::string, std::string>> HeadersAsArrived(const httplib::Headers& headers);

// The values of a header the library read (name in any letter case), in the order they came.
std::vector<std::string> HeaderValues(const httplib::Headers& headers, std::string_view name);

}  // namespace zendra::site
