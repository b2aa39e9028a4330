#pragma once

#include <optional>
#include <string>

#include "site/catalogue_answers.h"
#include "site/sample_site.h"

namespace zendra::cli {

// The JSON escapes \u0000-\u001f of an answer as the raw bytes a careless site sends:
// the lists are cut out of the text, so only raw bytes reach them.
inline std::string WithRawControls(const std::string& answer) {
  std::string raw;
  for (std::size_t i = 0; i < answer.size(); ++i) {
    if (answer.compare(i, 4, "\\u00") == 0 && i + 6 <= answer.size()) {
      raw += static_cast<char>(std::stoi(answer.substr(i + 4, 2), nullptr, 16));
      i += 5;
    } else {
      raw += answer[i];
    }
  }
  return raw;
}

// The site's product and language lists with raw control characters; every other answer
// as the site gives it.
inline site::Responder RawControlLists(const site::Catalogue& catalogue) {
  return [&catalogue](const site::LoggedRequest& request) -> std::optional<site::Reply> {
    const std::string id = request.body.substr(request.body.find('=') + 1);
    if (request.path == "/Category/Index") {
      return site::Reply{.body = WithRawControls(site::ProductsAnswer(catalogue.FindCategory(id)))};
    }
    if (request.path == "/Category/GetLang") {
      return site::Reply{.body = WithRawControls(site::LanguagesAnswer(catalogue.FindProduct(id)))};
    }
    return std::nullopt;
  };
}

}  // namespace zendra::cli
