/*
 * Implements the RegExp component on a compiled Pcre2Program. Pcre2RegExp holds the pattern and
 * flags and compiles them on first use. Execute converts the subject to UTF-16 once and collects
 * every match's offset pairs into one MatchTable. The match collection, each match and each group
 * list share that table through shared_ptr, so they stay valid after the RegExp changes or goes
 * away, and each text is converted back to program text only when it is read. Replace walks the
 * same matches, copying the text between them and expanding the replacement for each.
 */
#include "platform/regex/pcre2_reg_exp.h"

#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "platform/codepage/code_page.h"
#include "platform/regex/js_replacement.h"
#include "platform/regex/pcre2_program.h"
#include "platform/saturate.h"

namespace zendra {
namespace {

// Offset that marks a group which took no part in the match.
constexpr std::size_t kUnset = PCRE2_UNSET;

// What one Execute found: the subject in UTF-16 and every match's offset pairs. Texts are
// converted back to program text only when read, since callers read few of them.
struct MatchTable {
  std::u16string subject;
  std::uint32_t groupCount = 0;  // without group 0
  // Flat list of start and end offsets in UTF-16 units, PairsPerMatch pairs per match; with
  // groupCount 2 each match takes 6 entries, so match 1 begins at index 6.
  std::vector<std::size_t> offsets;

  std::size_t PairsPerMatch() const noexcept { return groupCount + 1; }
  std::size_t MatchCount() const noexcept { return offsets.size() / (2 * PairsPerMatch()); }
  const std::size_t* MatchOffsets(std::size_t match) const noexcept {
    return offsets.data() + match * 2 * PairsPerMatch();
  }
  std::optional<Text> GroupText(std::size_t match, std::size_t group) const {
    const std::size_t* pair = MatchOffsets(match) + 2 * group;
    // An unset or reversed pair gives nothing; an empty range gives empty text.
    if (pair[0] == kUnset || pair[1] < pair[0]) return std::nullopt;
    return Utf16ToCp936(std::u16string_view(subject).substr(pair[0], pair[1] - pair[0]));
  }
};

class Pcre2SubMatches final : public SubMatchCollection {
 public:
  Pcre2SubMatches(std::shared_ptr<const MatchTable> table, std::size_t match) noexcept
      : table_(std::move(table)), match_(match) {}
  std::int32_t Count() noexcept override { return SaturatedInt32(table_->groupCount); }
  std::optional<Text> Item(std::int32_t index) noexcept override try {
    // Index 0 is group 1, since group 0 is the whole match, read through Match::Value.
    if (index < 0 || static_cast<std::uint32_t>(index) >= table_->groupCount) return std::nullopt;
    return table_->GroupText(match_, static_cast<std::size_t>(index) + 1);
  } catch (...) {
    return std::nullopt;
  }

 private:
  std::shared_ptr<const MatchTable> table_;
  std::size_t match_;
};

class Pcre2Match final : public Match {
 public:
  Pcre2Match(std::shared_ptr<const MatchTable> table, std::size_t match) noexcept
      : table_(std::move(table)), match_(match) {}
  Text Value() noexcept override try {
    return table_->GroupText(match_, 0).value_or(Text());
  } catch (...) {
    return Text();
  }
  std::int32_t FirstIndex() noexcept override {
    // The match's start in UTF-16 units, clamped to the 32-bit range.
    return SaturatedInt32(table_->MatchOffsets(match_)[0]);
  }
  ObjectRef<SubMatchCollection> SubMatches() noexcept override {
    return MakeComponent<SubMatchCollection, Pcre2SubMatches>(table_, match_);
  }

 private:
  std::shared_ptr<const MatchTable> table_;
  std::size_t match_;
};

class Pcre2Matches final : public MatchCollection {
 public:
  explicit Pcre2Matches(std::shared_ptr<const MatchTable> table) noexcept
      : table_(std::move(table)) {}
  std::int32_t Count() noexcept override { return SaturatedInt32(table_->MatchCount()); }
  ObjectRef<Match> Item(std::int32_t index) noexcept override {
    if (index < 0 || static_cast<std::size_t>(index) >= table_->MatchCount()) return {};
    return MakeComponent<Match, Pcre2Match>(table_, static_cast<std::size_t>(index));
  }

 private:
  std::shared_ptr<const MatchTable> table_;
};

class Pcre2RegExp final : public RegExp {
 public:
  bool IgnoreCase() noexcept override { return ignoreCase_; }
  bool SetIgnoreCase(bool value) noexcept override { return Set(ignoreCase_, value); }
  bool Multiline() noexcept override { return multiline_; }
  bool SetMultiline(bool value) noexcept override { return Set(multiline_, value); }
  bool Global() noexcept override { return global_; }
  // Global is passed to each search rather than compiled in, so changing it keeps the compiled
  // program.
  bool SetGlobal(bool value) noexcept override {
    global_ = value;
    return true;
  }
  Text Pattern() noexcept override try { return pattern_; } catch (...) {
    return Text();
  }
  bool SetPattern(const Text& pattern) noexcept override try {
    pattern_ = pattern;
    Invalidate();
    return true;
  } catch (...) {
    return false;
  }

  ObjectRef<MatchCollection> Execute(const Text& subject) noexcept override try {
    const Pcre2Program* program = Program();
    if (program == nullptr) return {};
    auto table = std::make_shared<MatchTable>();
    table->subject = Cp936ToUtf16(subject);
    table->groupCount = program->CaptureCount();
    const std::size_t pairs = 2 * table->PairsPerMatch();
    // Each match found appends its pairs in order, so MatchCount is the number of callbacks.
    program->ForEachMatch(table->subject, global_, [&](const std::size_t* offsets) {
      table->offsets.insert(table->offsets.end(), offsets, offsets + pairs);
    });
    return MakeComponent<MatchCollection, Pcre2Matches>(std::move(table));
  } catch (...) {
    return {};
  }

  Text Replace(const Text& subject, const Text& replacement) noexcept override try {
    const Pcre2Program* program = Program();
    if (program == nullptr) return Text();
    const std::u16string source = Cp936ToUtf16(subject);
    const std::u16string pattern = Cp936ToUtf16(replacement);
    std::function<int(std::u16string_view)> groupNumber;
    // Left empty when the pattern names no groups.
    if (program->HasNames())
      groupNumber = [program](std::u16string_view name) { return program->GroupNumber(name); };
    std::u16string out;
    out.reserve(source.size());
    std::size_t copied = 0;
    program->ForEachMatch(source, global_, [&](const std::size_t* offsets) {
      // The subject between the end of the previous match and the start of this one goes out
      // unchanged.
      out.append(source, copied, offsets[0] - copied);
      AppendJsReplacement(out, pattern, source, offsets, program->CaptureCount(), groupNumber);
      // The copy position never moves backward.
      copied = std::max(copied, offsets[1]);
    });
    // The rest after the last match; with no match, the whole subject.
    out.append(source, copied);
    return Utf16ToCp936(out);
  } catch (...) {
    return Text();
  }

 private:
  bool Set(bool& field, bool value) noexcept {
    // Only a real change drops the compiled program; setting the same value keeps it.
    if (field != value) Invalidate();
    field = value;
    return true;
  }
  void Invalidate() noexcept {
    program_.reset();
    compiled_ = false;
  }

  // The pattern is compiled on first use and kept until the pattern or a flag that
  // changes its compiled form changes.
  const Pcre2Program* Program() {
    if (!compiled_) {
      // compiled_ becomes true even when Compile gives null, so a failing pattern is not compiled
      // again on every call. Execute and Replace then return empty until the pattern or a flag
      // changes.
      program_ = Pcre2Program::Compile(Cp936ToUtf16(pattern_), ignoreCase_, multiline_);
      compiled_ = true;
    }
    return program_.get();
  }

  bool ignoreCase_ = false;
  bool multiline_ = false;
  bool global_ = false;
  Text pattern_;
  bool compiled_ = false;
  // Null when the last compile failed or nothing has been compiled since the last change.
  std::unique_ptr<Pcre2Program> program_;
};

}  // namespace

ObjectRef<RegExp> MakePcre2RegExp() noexcept { return MakeComponent<RegExp, Pcre2RegExp>(); }

}  // namespace zendra
