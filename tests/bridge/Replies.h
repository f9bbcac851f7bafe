#pragma once
// The parameters the page received through a named callback, read back from
// the scripts the app evaluated ("cb('...')" with the reply path's
// encoding), in order. A script of another shape fails the test.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/JsLiteral.h"

namespace qvb::test {

inline std::vector<std::string> repliesTo(const std::vector<std::string>& scripts,
                                          const std::string& callback) {
  std::vector<std::string> out;
  for (const auto& script : scripts) {
    const std::string head = callback + "(";
    if (script.rfind(head, 0) != 0) {
      ADD_FAILURE() << "not a reply to " << callback << ": " << script;
      continue;
    }
    std::size_t pos = head.size();
    auto text = readSingleQuoted(script, pos);
    if (!text || script.substr(pos) != ")") {
      ADD_FAILURE() << "broken reply: " << script;
      continue;
    }
    out.push_back(*text);
  }
  return out;
}

// The parameter of the last script that called `name`, wherever in the
// script the call stands; nothing before one came.
inline std::optional<std::string> lastReplyTo(const std::vector<std::string>& scripts,
                                              const std::string& name) {
  for (auto it = scripts.rbegin(); it != scripts.rend(); ++it) {
    auto at = it->find(name + "('");
    if (at == std::string::npos) continue;
    std::size_t pos = at + name.size() + 1;
    return readSingleQuoted(*it, pos);
  }
  return std::nullopt;
}

// How many scripts called `name`.
inline int replyCountTo(const std::vector<std::string>& scripts, const std::string& name) {
  int n = 0;
  for (const auto& s : scripts) n += s.find(name + "('") != std::string::npos;
  return n;
}

}  // namespace qvb::test
