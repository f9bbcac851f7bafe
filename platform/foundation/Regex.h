#pragma once
// Regular expressions with ICU's syntax and semantics (bounded lookbehind,
// "(?i)" and the like). Texts go in and out as UTF-8; every offset is a byte
// offset into the UTF-8 subject.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvb::fnd {

struct RegexError {
  std::string message;  // ICU's error name, such as "U_REGEX_RULE_SYNTAX"
  int offset = -1;      // UTF-16 offset in the pattern where ICU stopped, -1 when unknown
};

struct RegexMatch {
  struct Group {
    std::size_t begin = 0;  // byte offsets into the subject
    std::size_t end = 0;
    std::string text;
  };
  Group whole;
  // Capture groups 1..n at index 0..n-1; nullopt for a group that took no part.
  std::vector<std::optional<Group>> groups;
};

class Regex {
 public:
  // An invalid pattern (or one that is not UTF-8) gives nullopt and, when
  // asked, the reason; it never throws.
  static std::optional<Regex> compile(std::string_view pattern, bool caseInsensitive = false,
                                      RegexError* error = nullptr);

  // Does the expression match anywhere in the text.
  bool search(std::string_view text) const;
  // The first match anywhere in the text.
  std::optional<RegexMatch> firstMatch(std::string_view text) const;
  // Every match, left to right, without overlaps (as ICU's find() walks them).
  std::vector<RegexMatch> matches(std::string_view text) const;

  // Immutable after compiling: one Regex may be used from several threads.
 private:
  struct Impl;
  explicit Regex(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Impl> impl_;
};

}  // namespace qvb::fnd
