#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zendra::cli {

// The file list written for another tool: lines that `sha1sum -c` checks, or an input
// file for `aria2c -i` (each link with its out= name and its checksum=sha-1=).
enum class ChecklistFormat { Sha1sum, Aria2 };

std::optional<ChecklistFormat> ChecklistNamed(std::string_view name);
std::string_view ChecklistName(ChecklistFormat format);

// One entry per row of the file list (its six cells, UTF-8), under the name a download
// saves it as. A row without a 40-digit digest, without a name that can be saved, or (for
// aria2) without an http or https link that is one word, is left out and named on err.
void WriteChecklist(std::ostream& out, std::ostream& err,
                    const std::vector<std::vector<std::string>>& rows, ChecklistFormat format);

}  // namespace zendra::cli
