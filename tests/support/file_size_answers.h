#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "site/sample_site.h"

namespace zendra {

// Answers the small catalogue's details requests with one file each, whose size is
// written as given: the first for f-1, the second for f-2, the last for any other.
inline site::Responder AnswerFileSizes(std::vector<std::string> sizes) {
  return [sizes =
              std::move(sizes)](const site::LoggedRequest& request) -> std::optional<site::Reply> {
    if (request.path != "/Category/GetProduct") return std::nullopt;
    std::size_t index = sizes.size() - 1;
    for (std::size_t k = 0; k + 1 < sizes.size(); ++k)
      if (request.body == "id=f-" + std::to_string(k + 1)) index = k;
    return site::Reply{.body = R"({"result":{"FileName":"a.iso","size":)" + sizes[index] + "}}"};
  };
}

}  // namespace zendra
