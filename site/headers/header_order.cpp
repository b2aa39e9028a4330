#include "site/headers/header_order.h"

#include <algorithm>
#include <iterator>

namespace zendra::site {

bool HeaderRepeatsComeNewestFirst() {
  static const bool newestFirst = [] {
    httplib::Headers probe;
    probe.emplace("X-Order", "first");
    probe.emplace("X-Order", "second");
    return probe.begin()->second == "second";
  }();
  return newestFirst;
}

void AddHeaders(httplib::Headers& headers,
                const std::vector<std::pair<std::string, std::string>>& lines) {
  if (!HeaderRepeatsComeNewestFirst()) {
    for (const auto& [name, value] : lines) headers.emplace(name, value);
    return;
  }
  // Lines already there of the names added are taken out and go in again with the new ones,
  // the whole lot newest first.
  std::vector<std::pair<std::string, std::string>> all;
  for (const auto& line : lines) {
    const auto [first, last] = headers.equal_range(line.first);
    for (auto kept = first; kept != last; ++kept) all.emplace_back(kept->first, kept->second);
    headers.erase(line.first);
  }
  all.insert(all.end(), lines.begin(), lines.end());
  for (auto line = all.rbegin(); line != all.rend(); ++line) headers.emplace(line->first, line->second);
}

std::vector<std::pair<std::string, std::string>> HeadersAsArrived(const httplib::Headers& headers) {
  std::vector<std::pair<std::string, std::string>> lines;
  lines.reserve(headers.size());
  // A name's lines stand together in the map; each run is turned round where it is stored
  // newest first.
  for (auto run = headers.begin(); run != headers.end();) {
    const auto end = headers.equal_range(run->first).second;
    const auto from = lines.size();
    lines.insert(lines.end(), run, end);
    if (HeaderRepeatsComeNewestFirst()) std::reverse(lines.begin() + from, lines.end());
    run = end;
  }
  return lines;
}

std::vector<std::string> HeaderValues(const httplib::Headers& headers, std::string_view name) {
  std::vector<std::string> values;
  const auto [first, last] = headers.equal_range(std::string(name));
  for (auto line = first; line != last; ++line) values.push_back(line->second);
  if (HeaderRepeatsComeNewestFirst()) std::reverse(values.begin(), values.end());
  return values;
}

}  // namespace zendra::site
