#pragma once

#include <httplib.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zendra::site {

// The HTTP library keeps a message's headers in a multimap and writes and reads them in its
// iteration order. Up to 0.11 (Debian 12) that map is sorted by name and a name's repeats
// keep the order they were added in; from 0.18 (Debian 13) it is hashed and, with GCC's
// library, a repeat comes out ahead of those added before it. Tests mean an order for
// repeated lines (Set-Cookie above all), so headers go in and come out through these, which
// ask the map how it orders repeats.

// True when the library's header map iterates a name's repeats newest first.
bool HeaderRepeatsComeNewestFirst();

// Adds the headers so that each name's lines go out in the order given. Lines of different
// names go out in the map's order (sorted or hashed by name).
void AddHeaders(httplib::Headers& headers,
                const std::vector<std::pair<std::string, std::string>>& lines);

// The headers in the order they came: each name's lines as they arrived, names in the
// map's order.
std::vector<std::pair<std::string, std::string>> HeadersAsArrived(const httplib::Headers& headers);

// The values of the header of that name (any letter case), in the order they arrived.
std::vector<std::string> HeaderValues(const httplib::Headers& headers, std::string_view name);

}  // namespace zendra::site
