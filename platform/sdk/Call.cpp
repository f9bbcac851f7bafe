/*
 * Writes a client call down as one line of text and passes answers on to their receiver. A Call
 * builds two lines side by side, one masked and one clear, and its argument methods all go through
 * append, so both keep the same names in the same order. Only secret and payload give the two
 * lines different values. announce uses the masked line alone.
 */
#include "sdk/Call.h"

#include <cstdio>

#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "foundation/Value.h"

namespace qvb::sdk {

namespace {

bool needsQuotes(std::string_view text) {
  if (text.empty()) return true;
  // The byte must be unsigned: where char is signed, UTF-8 bytes above 0x7f would be negative,
  // fall under the blank and force quotes.
  for (unsigned char c : text)
    if (c <= ' ' || c == '"' || c == 0x7f) return true;
  return false;
}

std::string written(std::string_view text) {
  if (!needsQuotes(text)) return std::string(text);
  return fnd::toJson(fnd::Value(std::string(text)));
}

}  // namespace

void deliverWith(const Deliver& deliver, std::function<void()> answer) {
  if (deliver)
    deliver(std::move(answer));
  else
    answer();
}

Call::Call(std::string_view client, std::string_view op) {
  masked_.append(client).append(" ").append(op);
  clear_ = masked_;
}

void Call::append(std::string_view name, const std::string& maskedValue, const std::string& clearValue) {
  masked_.append(" ").append(name).append("=").append(maskedValue);
  clear_.append(" ").append(name).append("=").append(clearValue);
}

Call& Call::arg(std::string_view name, std::string_view text) {
  std::string value = written(text);
  append(name, value, value);
  return *this;
}

Call& Call::arg(std::string_view name, long long number) {
  std::string value = std::to_string(number);
  append(name, value, value);
  return *this;
}

Call& Call::flag(std::string_view name, bool on) {
  append(name, on ? "1" : "0", on ? "1" : "0");
  return *this;
}

Call& Call::arg(std::string_view name, const fnd::Bytes& bytes) {
  std::string hex;
  // Room for two digits and the closing null; byte 10 becomes "0a".
  char digits[3];
  for (auto b : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(b));
    hex += digits;
  }
  append(name, hex, hex);
  return *this;
}

Call& Call::secret(std::string_view name, std::string_view text) {
  // An empty secret is written as "" in both lines, so the log still shows that it was not set.
  append(name, text.empty() ? written(text) : "***", written(text));
  return *this;
}

Call& Call::payload(std::string_view name, const fnd::Value& value) {
  // JSON with quotes in it is quoted once more as a string: {"a":1} is written as "{\"a\":1}".
  append(name, written(fnd::toJson(fnd::valueForLog(value))), written(fnd::toJson(value)));
  return *this;
}

void announce(const Call& call, std::string_view outcome) {
  std::string line = "sdk " + call.masked();
  fnd::trace(line);
  if (!outcome.empty()) line.append(" -> ").append(outcome);
  fnd::log(line);
}

}  // namespace qvb::sdk
