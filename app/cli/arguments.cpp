/*
 * Reads a command line through getopt_long into an Invocation, then checks it against the chosen
 * subcommand. GetoptSession puts a program name in front of the arguments and resets getopt's
 * globals, so a parse never depends on an earlier one. Each option is either handled in the switch
 * or stored into an Invocation member through the kPicks table. One bit per pick option records
 * what was given; once the subcommand and its operands are known, those bits are checked against
 * what the command allows and requires. The first error found ends the parse with parsed.error
 * set.
 */
#include "app/cli/arguments.h"

#include <getopt.h>

#include <array>
#include <string_view>

#include "app/cli/terminal_text.h"
#include "app/verify/sha1_text.h"

namespace zendra::cli {
namespace {

// Codes start at 256 so they never meet a short option's character such as 'h' or 'V', which
// getopt_long returns as its own value; OptionError uses the same bound to tell the two apart.
enum LongOnly : int {
  kCategory = 256,
  kProduct,
  kLanguage,
  kFile,
  kSha1,
  kFormat,
  kBaseUrl,
  kOutput,
  kForce,
};

// The last, all-zero entry ends the table, as getopt_long requires.
constexpr std::array<option, 12> kOptions{{
    {"category", required_argument, nullptr, kCategory},
    {"product", required_argument, nullptr, kProduct},
    {"language", required_argument, nullptr, kLanguage},
    {"file", required_argument, nullptr, kFile},
    {"sha1", required_argument, nullptr, kSha1},
    {"format", required_argument, nullptr, kFormat},
    {"base-url", required_argument, nullptr, kBaseUrl},
    {"output", required_argument, nullptr, kOutput},
    {"force", no_argument, nullptr, kForce},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
}};

// Ties an option's code to its PickOption bit, its spelling for messages and the Invocation member
// that keeps its value as given; a null member means the switch handles the value itself.
struct PickSpec {
  int code;
  PickOption bit;
  const char* name;
  std::optional<std::string> Invocation::*field;
};

// The order here decides which error is reported first when several options break a command's
// rules.
constexpr std::array<PickSpec, 8> kPicks{{
    {kCategory, kCategoryOption, "--category", &Invocation::category},
    {kProduct, kProductOption, "--product", &Invocation::product},
    {kLanguage, kLanguageOption, "--language", &Invocation::language},
    {kFile, kFileOption, "--file", &Invocation::file},
    {kSha1, kSha1Option, "--sha1", &Invocation::sha1},
    {kFormat, kFormatOption, "--format", nullptr},
    {kOutput, kOutputOption, "--output", &Invocation::output},
    {kForce, kForceOption, "--force", nullptr},
}};

std::optional<OutputFormat> FormatNamed(std::string_view name) {
  if (name == "text") return OutputFormat::Text;
  if (name == "tsv") return OutputFormat::Tsv;
  if (name == "json") return OutputFormat::Json;
  return std::nullopt;
}

// substr stops at the end of text, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// getopt keeps its state in globals; each parse starts it afresh and with its own
// messages silenced, since ours name the program and the fault in one line.
class GetoptSession {
 public:
  explicit GetoptSession(const std::vector<std::string>& arguments) {
    storage_.reserve(arguments.size() + 1);
    // getopt_long skips argv[0], so a program name goes first; argv_ points into storage_'s
    // strings, which must not change while the session lives.
    storage_.emplace_back("zendra");
    storage_.insert(storage_.end(), arguments.begin(), arguments.end());
    for (std::string& argument : storage_) argv_.push_back(argument.data());
    argv_.push_back(nullptr);
    // Setting optind to 0 makes GNU getopt start over completely instead of resuming a previous
    // scan.
    optind = 0;
    opterr = 0;
  }

  int Next() {
    // The leading ':' makes a missing value come back as ':' rather than '?'; the count leaves out
    // argv_'s final null.
    return getopt_long(static_cast<int>(argv_.size() - 1), argv_.data(), ":hV", kOptions.data(),
                       nullptr);
  }
  // Empty for an option that takes no value.
  std::string Value() const { return optarg != nullptr ? optarg : ""; }
  // The argument that the last Next() stumbled on, as the user wrote it.
  std::string Offending() const {
    // After a call, optind normally stands past the argument just read, so the one before it is
    // the culprit; index 0, the program name, is never reported.
    const int index = optind - 1;
    if (index > 0 && index < static_cast<int>(argv_.size() - 1)) return argv_[index];
    return {};
  }
  std::vector<std::string> Operands() const {
    std::vector<std::string> rest;
    // GNU getopt_long moves operands behind the options it has read, so everything from optind on
    // is an operand even if options followed the subcommand.
    for (int i = optind; i < static_cast<int>(argv_.size() - 1); ++i) rest.emplace_back(argv_[i]);
    return rest;
  }

 private:
  std::vector<std::string> storage_;
  std::vector<char*> argv_;
};

std::string OptionError(const GetoptSession& session, int result) {
  const std::string offending = session.Offending();
  // ':' means a known option came without its value.
  if (result == ':') return "option " + WithoutControls(offending) + " needs a value";
  // An unknown short option leaves its character in optopt; an unknown long option is named as
  // written, cut at '=' so a value given with it is not echoed.
  if (optopt != 0 && optopt < 256)
    return std::string("unknown option -") + static_cast<char>(optopt);
  return "unknown option " + WithoutControls(offending.substr(0, offending.find('=')));
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& arguments) {
  ParsedArguments parsed;
  Invocation& invocation = parsed.invocation;
  // Bits of the PickOptions given, checked once the subcommand is known.
  unsigned given = 0;
  GetoptSession session(arguments);
  for (int result = session.Next(); result != -1; result = session.Next()) {
    switch (result) {
      case 'h':
        invocation.help = true;
        continue;
      case 'V':
        invocation.version = true;
        continue;
      case kFormat: {
        const auto format = FormatNamed(session.Value());
        // Both tables are tried: text, tsv and json give a format, sha1sum and aria2 a checklist
        // with Text as the format. Each --format reassigns both, so a later --format json clears
        // an earlier aria2.
        invocation.checklist = ChecklistNamed(session.Value());
        if (!format && !invocation.checklist) {
          parsed.error = "unknown format " + Quoted(session.Value()) +
                         " (choose text, tsv or json; for files also sha1sum or aria2)";
          return parsed;
        }
        invocation.format = format.value_or(OutputFormat::Text);
        given |= kFormatOption;
        continue;
      }
      case kForce:
        invocation.force = true;
        given |= kForceOption;
        continue;
      case kBaseUrl: {
        std::string url = session.Value();
        // Only the scheme is checked; since the value must start with one of the prefixes, it is
        // never empty and url.back() always has a character.
        if (!StartsWith(url, "https://") && !StartsWith(url, "http://")) {
          parsed.error = "--base-url needs an http:// or https:// address";
          return parsed;
        }
        // Keeps the rule stated on Invocation::baseUrl; a repeated --base-url takes the last
        // value.
        if (url.back() != '/') url += '/';
        invocation.baseUrl = url;
        continue;
      }
      case ':':
      case '?':
        parsed.error = OptionError(session, result);
        return parsed;
      default:
        break;
    }
    // Only codes whose kPicks entry has a member get here; --format and --force are handled above
    // and their entries have none.
    for (const PickSpec& pick : kPicks) {
      if (pick.code != result || pick.field == nullptr) continue;
      invocation.*pick.field = session.Value();
      given |= pick.bit;
    }
  }

  std::vector<std::string> operands = session.Operands();
  // Help and version win over every later check, even a missing or unknown command.
  if (invocation.help || invocation.version) return parsed;
  if (operands.empty()) {
    parsed.error = "no command given";
    return parsed;
  }
  invocation.subcommand = FindSubcommand(operands.front());
  if (invocation.subcommand == nullptr) {
    parsed.error = "unknown command " + Quoted(operands.front());
    return parsed;
  }
  const Subcommand& command = *invocation.subcommand;
  operands.erase(operands.begin());
  // The first extra operand sits at index operandCount; for a command taking none, "list x"
  // reports x as unexpected.
  if (static_cast<int>(operands.size()) != command.operandCount) {
    parsed.error = std::string(command.name) +
                   (operands.size() > static_cast<std::size_t>(command.operandCount)
                        ? ": unexpected argument " +
                              Quoted(operands[static_cast<std::size_t>(command.operandCount)])
                        : " needs " + std::string(command.operands));
    return parsed;
  }
  invocation.operands = std::move(operands);
  for (const PickSpec& pick : kPicks) {
    // A pick given to a command that does not take it fails, and so does a required pick left out;
    // walking kPicks in order, the first failing bit names the message.
    if ((given & pick.bit) != 0 && (command.pickOptions & pick.bit) == 0) {
      parsed.error = std::string(pick.name) + " does not apply to " + std::string(command.name);
      return parsed;
    }
    if ((command.requiredPicks & pick.bit) != 0 && (given & pick.bit) == 0) {
      parsed.error = std::string(command.name) + " needs " + pick.name;
      return parsed;
    }
  }
  if (invocation.checklist && command.name != "files") {
    parsed.error = "--format " + std::string(ChecklistName(*invocation.checklist)) +
                   " applies to files only";
    return parsed;
  }
  // An empty name would put the image in "./.part" and fail only at the end.
  if (invocation.output && invocation.output->empty()) {
    parsed.error = "--output needs a folder or a file name";
    return parsed;
  }
  // The text is replaced by the digest ParseSha1 returns, so later code sees that form rather than
  // what the user typed.
  if (invocation.sha1) {
    const auto digest = verify::ParseSha1(*invocation.sha1);
    if (!digest) {
      parsed.error = "--sha1 needs 40 hexadecimal digits, not " + Quoted(*invocation.sha1);
      return parsed;
    }
    invocation.sha1 = *digest;
    // A given digest leaves no row to pick, so a pick would silently do nothing.
    for (const PickSpec& pick : kPicks) {
      // Only the four options that choose a row are refused; --output and --force still go with
      // --sha1.
      if ((given & pick.bit & (kCategoryOption | kProductOption | kLanguageOption | kFileOption)) !=
          0) {
        parsed.error = std::string(pick.name) + " does not apply with --sha1";
        return parsed;
      }
    }
  }
  return parsed;
}

}  // namespace zendra::cli
