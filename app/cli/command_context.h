#pragma once

#include <ostream>
#include <string>

#include "app/catalogue/catalogue_browser.h"
#include "app/cli/cli_view.h"
#include "app/cli/command_line.h"

namespace zendra::cli {

// Writes "zendra: message" on a line of its own (or lines: a message may span several),
// without control characters.
void WriteMessage(std::ostream& err, const std::string& message);

// What a subcommand runs with: its streams and the catalogue it asks, shown on a CliView.
struct CommandContext {
  CommandContext(CommandStreams streams, Text baseUrl)
      : out(streams.out),
        err(streams.err),
        errIsTerminal(streams.errIsTerminal),
        browser(std::move(baseUrl), view) {}

  // Writes the message with WriteMessage and returns status.
  int Fail(int status, const std::string& message) const;

  std::ostream& out;
  std::ostream& err;
  bool errIsTerminal;
  CliView view;
  CatalogueBrowser browser;
};

}  // namespace zendra::cli
