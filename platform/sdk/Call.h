#pragma once
// What every outside client shares: how a stand-in answers later, and how
// one call is written down, for the trace and for a recording fake's log.

#include <functional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace qvb::sdk {

// Runs a client's answer (a completion, a delegate event). The app hands in
// its run loop's post; empty runs the answer at once on the calling thread.
using Deliver = std::function<void(std::function<void()>)>;
void deliverWith(const Deliver& deliver, std::function<void()> answer);

// One call as "client op name=value ...". A value with blanks, quotes or
// control characters (or an empty one) is written as a JSON string, so a
// call always stays on one line.
class Call {
 public:
  Call(std::string_view client, std::string_view op);
  Call& arg(std::string_view name, std::string_view text);
  Call& arg(std::string_view name, const char* text) { return arg(name, std::string_view(text)); }
  Call& arg(std::string_view name, long long number);
  Call& arg(std::string_view name, long number) { return arg(name, static_cast<long long>(number)); }
  Call& arg(std::string_view name, int number) { return arg(name, static_cast<long long>(number)); }
  Call& flag(std::string_view name, bool on);
  // Bytes as lower-case hexadecimal digits.
  Call& arg(std::string_view name, const fnd::Bytes& bytes);
  // A secret: "***" when set, "" when empty, in every line but clear().
  Call& secret(std::string_view name, std::string_view text);
  // A payload from outside as JSON: its addresses without their queries
  // (fnd::valueForLog) in every line but clear(), since links carry tokens.
  Call& payload(std::string_view name, const fnd::Value& value);

  // For the log and the trace.
  const std::string& masked() const { return masked_; }
  // For a recording fake's log, so a test sees the values that were handed
  // over.
  const std::string& clear() const { return clear_; }

 private:
  void append(std::string_view name, const std::string& maskedValue, const std::string& clearValue);
  std::string masked_;
  std::string clear_;
};

// A stand-in was asked something: one log line and one trace event, "sdk "
// and the masked call, with `outcome` (what the stand-in answers) appended to
// the log line only.
void announce(const Call& call, std::string_view outcome = {});

}  // namespace qvb::sdk
