/*
 * Turns a section of JSON into the answers and switches that scripted clients look up.
 * PeerScript::read walks the section and passes each request kind to PeerAnswer::read; the first
 * mistake ends the reading with a fault text and no script, so a half-read one never gets out.
 * Lookups do not fail: a missing kind, switch or value gives Nothing, the caller's fallback or an
 * empty text.
 */
#include "sdk/PeerScript.h"

#include <algorithm>

namespace qvb::sdk {

namespace {

std::optional<PeerAnswer::Result> resultNamed(const std::string& word) {
  if (word == "success") return PeerAnswer::Result::Success;
  if (word == "cancel") return PeerAnswer::Result::Cancel;
  if (word == "failure") return PeerAnswer::Result::Failure;
  if (word == "nothing") return PeerAnswer::Result::Nothing;
  return std::nullopt;
}

bool listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::string PeerAnswer::text(const std::string& key) const {
  const fnd::Value* v = fnd::member(values, key);
  // A number is not converted: 7 gives an empty text, "7" gives "7".
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

std::optional<PeerAnswer> PeerAnswer::read(const fnd::Value& value, std::string& fault) {
  PeerAnswer answer;
  if (value.is_string()) {
    auto result = resultNamed(value.get<std::string>());
    if (!result) {
      fault = "unknown answer \"" + value.get<std::string>() + "\"";
      return std::nullopt;
    }
    // A bare word leaves the values an empty object, so text() gives an empty text for every key.
    answer.result = *result;
    return answer;
  }
  if (!value.is_object()) {
    fault = "an answer is a word or an object";
    return std::nullopt;
  }
  const fnd::Value* word = fnd::member(value, "result");
  if (!word || !word->is_string() || !resultNamed(word->get<std::string>())) {
    fault = "an answer object needs \"result\": success, cancel, failure or nothing";
    return std::nullopt;
  }
  answer.result = *resultNamed(word->get<std::string>());
  answer.values = value;
  // Leaves only the other members as values: {"result": "success", "code": "7"} becomes {"code":
  // "7"}.
  answer.values.erase("result");
  return answer;
}

std::optional<PeerScript> PeerScript::read(const fnd::Value& section, const std::vector<std::string>& kinds,
                                           const std::vector<std::string>& switches, std::string& fault) {
  if (!section.is_object()) {
    fault = "a peer's section is an object";
    return std::nullopt;
  }
  PeerScript script;
  for (auto it = section.begin(); it != section.end(); ++it) {
    // Switches are looked up first, so a name in both lists is read as a switch and must be a
    // boolean.
    if (listed(switches, it.key())) {
      if (!it->is_boolean()) {
        fault = "\"" + it.key() + "\" is a boolean";
        return std::nullopt;
      }
      script.setSwitch(it.key(), it->get<bool>());
    } else if (listed(kinds, it.key())) {
      auto answer = PeerAnswer::read(*it, fault);
      if (!answer) {
        // Puts the kind before the inner fault, as in "login": unknown answer "maybe".
        fault.insert(0, "\"" + it.key() + "\": ");
        return std::nullopt;
      }
      script.set(it.key(), std::move(*answer));
    } else {
      fault = "unknown key \"" + it.key() + "\"";
      return std::nullopt;
    }
  }
  return script;
}

PeerAnswer PeerScript::answer(const std::string& kind) const {
  auto it = answers_.find(kind);
  // Returns a copy, so a caller such as heldBack can replace the stored answer and still hold the
  // old one.
  return it == answers_.end() ? PeerAnswer() : it->second;
}

bool PeerScript::on(const std::string& name, bool fallback) const {
  auto it = switches_.find(name);
  // A switch set to false beats a fallback of true; the fallback counts only when the switch was
  // not set.
  return it == switches_.end() ? fallback : it->second;
}

}  // namespace qvb::sdk
