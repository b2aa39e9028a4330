#pragma once

#include <string>

#include "app/cli/arguments.h"
#include "app/cli/command_context.h"

namespace zendra::cli {

// The cells of the picked row a download needs, UTF-8 as the site gave them.
struct FileToFetch {
  std::string name;
  std::string sha1;
  std::string size;
  std::string link;
};

// Downloads the file into --output (a folder, or a file) or the current folder, checked
// against its SHA1 as it arrives, with a progress line on a terminal. Returns the exit
// status: 0 complete and matching, 1 on a mismatch or any failure, 130 on an interrupt.
int DownloadFile(const Invocation& invocation, CommandContext& context, const FileToFetch& file);

}  // namespace zendra::cli
