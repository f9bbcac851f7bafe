#pragma once
// How a scripted client answers: what qvb-app's --fakes file and the tests
// give the recording fakes of the outside clients. One answer per kind of
// request; an answer that says nothing keeps the request waiting for a test
// to answer it by hand.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "sdk/Call.h"

namespace qvb::sdk {

// Where a recording fake writes each call (a test's call log, or the trace).
using Record = std::function<void(const Call& call)>;

struct PeerAnswer {
  enum class Result { Nothing, Success, Cancel, Failure };
  Result result = Result::Nothing;
  // The values of a success (a login code, tokens, a user, a receipt).
  fnd::Value values = fnd::Value::object();

  static PeerAnswer success(fnd::Value values = fnd::Value::object()) {
    return {Result::Success, std::move(values)};
  }
  static PeerAnswer cancel() { return {Result::Cancel, fnd::Value::object()}; }
  static PeerAnswer failure() { return {Result::Failure, fnd::Value::object()}; }

  // A value's text ("" when missing or not a text).
  std::string text(const std::string& key) const;

  // "success", "cancel", "failure", "nothing", or an object whose "result"
  // is one of those and whose other members are the values. nullopt, with
  // `fault` set, for anything else.
  static std::optional<PeerAnswer> read(const fnd::Value& value, std::string& fault);
};

// The answers of one client by request kind, with a switch or two of the
// client's own ("installed").
class PeerScript {
 public:
  PeerScript() = default;
  // `section`: an object of request kinds to answers (PeerAnswer::read) and
  // of `switches` to booleans. Unknown members are a fault.
  static std::optional<PeerScript> read(const fnd::Value& section, const std::vector<std::string>& kinds,
                                        const std::vector<std::string>& switches, std::string& fault);

  void set(const std::string& kind, PeerAnswer answer) { answers_[kind] = std::move(answer); }
  PeerAnswer answer(const std::string& kind) const;
  void setSwitch(const std::string& name, bool on) { switches_[name] = on; }
  bool on(const std::string& name, bool fallback = false) const;

 private:
  std::map<std::string, PeerAnswer> answers_;
  std::map<std::string, bool> switches_;
};

}  // namespace qvb::sdk
