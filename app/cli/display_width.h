#pragma once

#include <string>
#include <string_view>

namespace zendra::cli {

// Columns a UTF-8 text takes on a terminal: wide and full-width characters (CJK) take
// two, combining marks and format characters none, everything else one.
int DisplayWidth(std::string_view utf8);

// The text cut to at most maxWidth columns: a longer one keeps what fits before a final
// "…". maxWidth is at least 1.
std::string Elided(std::string_view utf8, int maxWidth);

}  // namespace zendra::cli
