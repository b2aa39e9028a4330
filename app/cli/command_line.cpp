/*
 * Runs the program without a window: parses the arguments, prints help or the version, or builds a
 * CommandContext on the chosen base URL and hands it to the subcommand's run function. Usage
 * errors go to err with a hint and status 2 before any request is made. Every path that prints a
 * result ends in Written, so output that cannot be flushed turns the status into 1. The base URL
 * is converted at this boundary between the UTF-8 command line and the CP936 text the catalogue
 * uses, and the default back into UTF-8 for the help.
 */
#include "app/cli/command_line.h"

#include <unistd.h>

#include <iostream>

#include "app/catalogue/fixed_values.h"
#include "app/cli/arguments.h"
#include "app/cli/command_context.h"
#include "app/cli/subcommand.h"
#include "app/cli/terminal_text.h"
#include "platform/codepage/code_page.h"

namespace zendra::cli {
namespace {

// Lists the pick options a command takes in kNames order, bracketing the optional ones; a command
// taking --product and requiring --file gets " [--product P] --file NAME|ROW".
std::string PickSynopsis(unsigned options, unsigned required) {
  // --format has no entry, so no command's synopsis shows it.
  static constexpr std::pair<PickOption, const char*> kNames[]{
      {kCategoryOption, "--category C"}, {kProductOption, "--product P"},
      {kLanguageOption, "--language L"}, {kFileOption, "--file NAME|ROW"},
      {kSha1Option, "--sha1 HEX"},  {kOutputOption, "--output DIR|FILE"},
      {kForceOption, "--force"},
  };
  std::string synopsis;
  for (const auto& [bit, name] : kNames) {
    if ((options & bit) == 0) continue;
    synopsis += (required & bit) != 0 ? std::string(" ") + name : std::string(" [") + name + "]";
  }
  return synopsis;
}

void WriteHelp(std::ostream& out) {
  out << "Usage: zendra                      open the catalogue window\n"
         "       zendra COMMAND [OPTION]...  print the catalogue, without a window\n"
         "\n"
         "Commands:\n";
  // One entry per command, in the table's order, with its operands, options and summary on the
  // next line.
  for (const Subcommand& command : Subcommands()) {
    out << "  " << command.name;
    if (!command.operands.empty()) out << ' ' << command.operands;
    out << PickSynopsis(command.pickOptions, command.requiredPicks) << "\n      " << command.summary
        << '\n';
  }
  out << "\n"
         "Options:\n"
         "  --category C      a category: pos:N (its position from 1), id:X (its id) or\n"
         "                    name:TEXT (its name); a value without a prefix may be\n"
         "                    any of the three, as long as it names one item\n"
         "  --product P       a product of that category, likewise\n"
         "  --language L      a language of that product, likewise\n"
         "  --file NAME|ROW   a file: pos:N (its row) or name:TEXT, or either without\n"
         "                    the prefix\n"
         "                    (a list left out takes its first item, as the window does)\n"
         "  --sha1 HEX        the digest to check against, 40 hexadecimal digits;\n"
         "                    the site is not asked\n"
         "  --output DIR|FILE where a download goes: into a folder under the name the\n"
         "                    site gives, or to that file (default: the current folder)\n"
         "  --force           let a download replace a file of the same name\n"
         "  --format FORMAT   text (aligned columns, each at most 100 wide; the default),\n"
         "                    tsv (every text whole, control bytes as \\xHH) or json;\n"
         "                    for files also sha1sum (lines for sha1sum -c) or aria2\n"
         "                    (an input file for aria2c -i)\n"
         "  --base-url URL    ask another catalogue site (default "
      << Utf8FromCp936(CatalogueBaseUrl())
      << ")\n"
         "  -h, --help        show this help and exit\n"
         "  -V, --version     show the version and exit\n"
         "\n"
         "Exit status: 0 on success, 1 when the site cannot be reached or answers no\n"
         "catalogue, or when a checked file cannot be read or does not match, 2 for a\n"
         "usage error, 130 when a download is interrupted (its NAME.part is kept and\n"
         "the next download of the file goes on from there).\n";
}

}  // namespace

int CommandContext::Fail(int status, const std::string& message) const {
  WriteMessage(err, message);
  return status;
}

void WriteMessage(std::ostream& err, const std::string& message) {
  // A message already ending in a line feed gets none added, so no blank line follows it.
  const bool endsLine = !message.empty() && message.back() == '\n';
  // Flushed at once so that the message is out before the program goes on or exits.
  err << "zendra: " << WithoutControlsButLineFeeds(message) << (endsLine ? "" : "\n") << std::flush;
}

namespace {

// A full disk or a closed pipe must not pass for a printed result.
int Written(CommandStreams& streams, int status) {
  // A failed write leaves the stream in a failed state, so this one check covers every earlier
  // write as well as the flush.
  if (streams.out.flush()) return status;
  WriteMessage(streams.err, "cannot write the output");
  // Replaces whatever status the command returned, including success or an interruption.
  return kExitNoCatalogue;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments, CommandStreams streams) {
  const ParsedArguments parsed = ParseArguments(arguments);
  const Invocation& invocation = parsed.invocation;
  if (!parsed.error.empty()) {
    WriteMessage(streams.err, parsed.error);
    // The hint follows the one-line error on its own line.
    streams.err << "Try 'zendra --help' for more information.\n" << std::flush;
    return kExitUsage;
  }
  if (invocation.help) {
    WriteHelp(streams.out);
    return Written(streams, kExitSuccess);
  }
  if (invocation.version) {
    streams.out << "zendra " << ZENDRA_VERSION << '\n';
    return Written(streams, kExitSuccess);
  }
  // The given URL is converted into the code page the catalogue works in; without one, the
  // built-in address is used.
  const Text baseUrl = invocation.baseUrl ? Cp936FromUtf8(*invocation.baseUrl) : CatalogueBaseUrl();
  CommandContext context(streams, baseUrl);
  // subcommand is set here, since ParseArguments reports an error whenever no command is found and
  // neither help nor version was asked.
  return Written(streams, invocation.subcommand->run(invocation, context));
}

int RunCommandLine(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // Done before anything is written on the standard streams.
  std::ios::sync_with_stdio(false);
  // Whether err is a terminal is passed on for the progress line.
  return RunCommandLine(arguments, {std::cout, std::cerr, isatty(STDERR_FILENO) == 1});
}

}  // namespace zendra::cli
