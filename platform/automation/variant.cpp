/*
 * Converts the value a Variant holds into text, a number, a boolean or bytes on request. Each Try
 * method switches on GetKind and returns std::nullopt when that kind has no conversion, so a
 * refusal stays distinct from an empty result. Empty converts to an empty text, 0, false or no
 * bytes. A true boolean reads as -1 both as text and as a number. Text turns into a number or a
 * boolean through the same strict decimal parser.
 */
#include "platform/automation/variant.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/ascii.h"
#include "platform/automation/number_text.h"

namespace zendra {
namespace {

// Only spaces and tabs are trimmed, so a line break before or after a number makes ParseNumber
// refuse it.
std::string_view TrimBlanks(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A decimal number with optional sign, fraction and exponent, nothing else around it
// but blanks: the platform refuses hexadecimal, "inf" and "nan" texts.
std::optional<double> ParseNumber(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty()) return std::nullopt;
  std::string_view digits = text;
  if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
  // After the sign a digit or a point must follow, which turns away "inf", "nan" and a second
  // sign; "-.5" passes on to from_chars.
  if (digits.empty() ||
      !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.'))
    return std::nullopt;
  double value = 0;
  // from_chars takes a leading minus but not a plus, so a plus is stepped over while a minus stays
  // in the text.
  const char* first = text.data() + (text.front() == '+' ? 1 : 0);
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  // Trailing characters, overflow and non-finite results all refuse. "12abc" and "0x10" stop
  // before the letter, so end differs from last, while " +1.5e2\t" trims to "+1.5e2" and gives
  // 150.
  if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Text> Variant::TryText() const {
  switch (GetKind()) {
    case Kind::Empty:
      return Text();
    case Kind::Integer:
      return std::to_string(std::get<std::int32_t>(value_));
    case Kind::Double:
      // Doubles come from the script host, whose callers read numbers as the script
      // language writes them.
      return ScriptNumberText(std::get<double>(value_));
    case Kind::Boolean:
      // The platform writes booleans as the numbers they stand for.
      return Text(std::get<bool>(value_) ? "-1" : "0");
    case Kind::Text:
      return std::get<Text>(value_);
    case Kind::Bytes: {
      const Bytes& bytes = std::get<Bytes>(value_);
      // Bytes end at the first zero byte: {'a','b',0,'c'} gives "ab".
      const auto end = std::find(bytes.begin(), bytes.end(), 0);
      return Text(bytes.begin(), end);
    }
    case Kind::Object:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<double> Variant::TryNumber() const noexcept {
  switch (GetKind()) {
    case Kind::Empty:
      return 0.0;
    case Kind::Integer:
      return std::get<std::int32_t>(value_);
    case Kind::Double:
      return std::get<double>(value_);
    case Kind::Boolean:
      return std::get<bool>(value_) ? -1.0 : 0.0;
    case Kind::Text:
      // Unlike Empty, an empty or blank text gives no number, because ParseNumber refuses it.
      return ParseNumber(std::get<Text>(value_));
    case Kind::Bytes:
    case Kind::Object:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<bool> Variant::TryBool() const noexcept {
  switch (GetKind()) {
    case Kind::Empty:
      return false;
    case Kind::Integer:
      return std::get<std::int32_t>(value_) != 0;
    case Kind::Double:
      return std::get<double>(value_) != 0.0;
    case Kind::Boolean:
      return std::get<bool>(value_);
    case Kind::Text: {
      // Word forms are tried before numbers: " TRUE " gives true, "0.0" false and "2" true, while
      // "yes" or an empty text gives std::nullopt.
      const std::string_view text = TrimBlanks(std::get<Text>(value_));
      if (EqualsIgnoringAsciiCase(text, "true")) return true;
      if (EqualsIgnoringAsciiCase(text, "false")) return false;
      if (const auto number = ParseNumber(text)) return *number != 0.0;
      return std::nullopt;
    }
    case Kind::Bytes:
    case Kind::Object:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<Bytes> Variant::TryBytes() const {
  switch (GetKind()) {
    case Kind::Empty:
      return Bytes();
    case Kind::Bytes:
      return std::get<Bytes>(value_);
    case Kind::Text: {
      const Text& text = std::get<Text>(value_);
      // Text is copied byte for byte with no terminator; numbers, booleans and objects fall to
      // default and give no bytes.
      return Bytes(text.begin(), text.end());
    }
    default:
      return std::nullopt;
  }
}

}  // namespace zendra
