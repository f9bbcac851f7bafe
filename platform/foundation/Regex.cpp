/*
 * Runs ICU regular expressions over UTF-8 text and reports byte offsets. compile() turns a UTF-8
 * pattern into a constant ICU pattern, which copies of a Regex share. search(), firstMatch() and
 * matches() go through forEachMatch(), which converts the subject to UTF-16, walks ICU's matches
 * and hands each one to a callback. ICU's indexes pass through the table in Subject before they
 * reach a result. Each call builds its own subject and matcher, so a search leaves no state behind
 * in the Regex.
 */
#include "foundation/Regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace qvb::fnd {

// The pattern is not null once a Regex exists: compile() makes an Impl only after ICU has
// succeeded.
struct Regex::Impl {
  std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

// ICU matches UTF-16. The subject is converted with a table from each UTF-16
// index back to the byte offset of its code point, so ranges come back as
// byte offsets into the caller's text. Ill-formed UTF-8 stands as U+FFFD and
// maps back to the original bytes.
struct Subject {
  icu::UnicodeString units;
  std::vector<std::size_t> byteAt;  // size units.length() + 1

  explicit Subject(std::string_view text) {
    byteAt.reserve(text.size() + 1);
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = int32_t(text.size());
    int32_t i = 0;
    while (i < length) {
      int32_t start = i;
      UChar32 c;
      U8_NEXT(s, i, length, c);
      if (c < 0) c = 0xFFFD;
      units.append(c);
      byteAt.push_back(std::size_t(start));
      // A code point above U+FFFF takes two UTF-16 units, so its offset goes in twice to keep the
      // indexes in step. For "a" and then U+1F600 the finished table is 0, 1, 1, 5.
      if (U16_LENGTH(c) == 2) byteAt.push_back(std::size_t(start));
    }
    // The extra entry maps the index just past the last unit, where a match at the end of the text
    // stops.
    byteAt.push_back(text.size());
  }

  std::size_t toByte(int32_t index) const {
    if (index < 0) return 0;
    if (std::size_t(index) >= byteAt.size()) return byteAt.back();
    return byteAt[std::size_t(index)];
  }
};

std::optional<icu::UnicodeString> strictUnicode(std::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t length = int32_t(text.size());
  icu::UnicodeString out;
  int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) return std::nullopt;
    out.append(c);
  }
  return out;
}

RegexMatch::Group groupAt(const Subject& subject, std::string_view text, int32_t start, int32_t end) {
  RegexMatch::Group g;
  g.begin = subject.toByte(start);
  g.end = subject.toByte(end);
  // Keeps the length below from wrapping around, as both offsets are unsigned.
  if (g.end < g.begin) g.end = g.begin;
  g.text = std::string(text.substr(g.begin, g.end - g.begin));
  return g;
}

// Runs `onMatch` for each match until it answers false.
template <class F>
void forEachMatch(const icu::RegexPattern& pattern, std::string_view text, F&& onMatch) {
  Subject subject(text);
  UErrorCode status = U_ZERO_ERROR;
  // The matcher refers to subject.units instead of copying it, so the subject has to outlive it.
  std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(subject.units, status));
  if (U_FAILURE(status) || !matcher) return;
  while (matcher->find(status) && U_SUCCESS(status)) {
    RegexMatch match;
    match.whole = groupAt(subject, text, matcher->start(status), matcher->end(status));
    int32_t groups = matcher->groupCount();
    for (int32_t g = 1; g <= groups; ++g) {
      int32_t start = matcher->start(g, status);
      // ICU gives -1 for a group that took no part, such as group 2 of "(a)|(b)" on "a". The empty
      // entry keeps later groups at their own index.
      if (U_FAILURE(status) || start < 0) {
        match.groups.emplace_back(std::nullopt);
        status = U_ZERO_ERROR;
        continue;
      }
      match.groups.emplace_back(groupAt(subject, text, start, matcher->end(g, status)));
    }
    if (U_FAILURE(status) || !onMatch(std::move(match))) return;
  }
}

}  // namespace

std::optional<Regex> Regex::compile(std::string_view pattern, bool caseInsensitive, RegexError* error) {
  auto source = strictUnicode(pattern);
  if (!source) {
    if (error) *error = {"pattern is not UTF-8", -1};
    return std::nullopt;
  }
  UParseError parseError{};
  UErrorCode status = U_ZERO_ERROR;
  uint32_t flags = caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0;
  std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(*source, flags, parseError, status));
  if (U_FAILURE(status) || !compiled) {
    if (error) *error = {u_errorName(status), parseError.offset};
    return std::nullopt;
  }
  auto impl = std::make_shared<Impl>();
  impl->pattern = std::move(compiled);
  return Regex(std::move(impl));
}

bool Regex::search(std::string_view text) const { return firstMatch(text).has_value(); }

std::optional<RegexMatch> Regex::firstMatch(std::string_view text) const {
  std::optional<RegexMatch> first;
  forEachMatch(*impl_->pattern, text, [&](RegexMatch m) {
    first = std::move(m);
    // Ends the walk, so nothing past the first match is searched.
    return false;
  });
  return first;
}

std::vector<RegexMatch> Regex::matches(std::string_view text) const {
  std::vector<RegexMatch> all;
  forEachMatch(*impl_->pattern, text, [&](RegexMatch m) {
    all.push_back(std::move(m));
    return true;
  });
  return all;
}

}  // namespace qvb::fnd
