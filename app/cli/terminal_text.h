#pragma once

#include <string>
#include <string_view>

namespace zendra::cli {

// Texts on their way to a terminal. Site texts are data: whatever path prints them, none
// may move the cursor, retitle or clear the window, or fake a line of its own. The user's
// own arguments pass the same way, since the shell's completion may have taken them from a
// listing of the site.

// The text as valid UTF-8, each control character (C0, DEL, C1) written as "?" and each
// malformed byte as U+FFFD.
std::string WithoutControls(std::string_view utf8);

// The same for a message of our own that spans lines: its line feeds stay. The site texts
// it quotes went through Quoted first, so that none of them can start a line.
std::string WithoutControlsButLineFeeds(std::string_view utf8);

// A text quoted in a message: "text", without controls.
std::string Quoted(std::string_view utf8);

}  // namespace zendra::cli
