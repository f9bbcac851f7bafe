/*
 * Each reading rule comes as a pair: the ...Value function looks at the kind of a JSON value and
 * hands texts to the matching ...Text function, which reads a leading part and ignores what
 * follows. Missing or unsuitable input yields a default instead of an error. member() feeds these
 * functions directly, since they accept the null pointer it returns for an absent key.
 */
#include "foundation/Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/Text.h"

namespace qvb::fnd {

namespace {

std::string_view skipBlanks(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && isAsciiSpace(static_cast<unsigned char>(t[i]))) ++i;
  return t.substr(i);
}

}  // namespace

// Only the first character after the sign and zeros decides: "-007" stops at 7 and is true, "0.5"
// stops at the point and is false, and "+0" runs out of text and is false.
bool boolText(std::string_view text) {
  std::string_view t = skipBlanks(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  while (i < t.size() && t[i] == '0') ++i;
  if (i >= t.size()) return false;
  char c = t[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

bool boolValue(const Value* v) {
  if (isMissing(v)) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number_integer()) return v->get<long long>() != 0;
  if (v->is_number_unsigned()) return v->get<unsigned long long>() != 0;
  if (v->is_number_float()) return v->get<double>() != 0.0;
  if (v->is_string()) return boolText(v->get_ref<const std::string&>());
  return false;
}

long long integerText(std::string_view text) {
  std::string_view t = skipBlanks(text);
  size_t i = 0;
  bool negative = false;
  // Steps over either sign, and remembers only a minus.
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  unsigned long long n = 0;
  bool overflow = false;
  for (; i < t.size() && isAsciiDigit(static_cast<unsigned char>(t[i])); ++i) {
    // Tests n * 10 + digit against the maximum without computing it. With n = 922337203685477580 a
    // digit 7 still fits, as the limit works out to that same n; for 8 the limit is one lower, so
    // the number overflows.
    if (n > (9223372036854775807ULL - (t[i] - '0')) / 10) overflow = true;
    if (!overflow) n = n * 10 + (t[i] - '0');
  }
  // Out of range saturates, as the platform's reader does.
  if (overflow) return negative ? INT64_MIN : INT64_MAX;
  // Without overflow n is at most INT64_MAX, so both the cast and the negation fit.
  return negative ? -static_cast<long long>(n) : static_cast<long long>(n);
}

long long integerValue(const Value* v) {
  if (isMissing(v)) return 0;
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  if (v->is_number_integer()) return v->get<long long>();
  if (v->is_number_unsigned()) {
    auto u = v->get<unsigned long long>();
    return u > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX : static_cast<long long>(u);
  }
  if (v->is_number_float()) {
    double d = v->get<double>();
    // NaN would pass both comparisons below and reach the cast, which is undefined for it.
    if (std::isnan(d)) return 0;
    // The bounds lie just inside the 64-bit range, which ends near 9.223e18, so any value that
    // reaches the cast fits.
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return static_cast<long long>(d);
  }
  if (v->is_string()) return integerText(v->get_ref<const std::string&>());
  return 0;
}

double floatText(std::string_view text) {
  std::string_view t = skipBlanks(text);
  // Take only sign, digits, one point and an exponent, so that "inf", "nan"
  // and hexadecimal forms read as 0 like any other non-number.
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < t.size() && isAsciiDigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && isAsciiDigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so ".5" and "5." are numbers while "."
  // and "-" read as 0.
  if (digits == 0) return 0.0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    // The exponent is taken only if it has a digit: "2.5e3x" is cut to "2.5e3" and gives 2500,
    // while "1e+" is cut to "1".
    if (j < t.size() && isAsciiDigit(static_cast<unsigned char>(t[j]))) {
      while (j < t.size() && isAsciiDigit(static_cast<unsigned char>(t[j]))) ++j;
      i = j;
    }
  }
  // strtod needs a terminating NUL, which a string_view does not promise, and the copy also ends
  // the text at the accepted part.
  std::string number(t.substr(0, i));
  return std::strtod(number.c_str(), nullptr);
}

double floatValue(const Value* v) {
  if (isMissing(v)) return 0.0;
  if (v->is_boolean()) return v->get<bool>() ? 1.0 : 0.0;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) return floatText(v->get_ref<const std::string&>());
  return 0.0;
}

std::optional<std::string> textValue(const Value* v) {
  if (isMissing(v)) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  if (v->is_boolean()) return std::string(v->get<bool>() ? "1" : "0");
  if (v->is_number_integer()) return std::to_string(v->get<long long>());
  if (v->is_number_unsigned()) return std::to_string(v->get<unsigned long long>());
  if (v->is_number_float()) {
    double d = v->get<double>();
    // Whole numbers below 1e15 print as integers, so 3.0 gives "3". The rest get up to 15
    // significant digits, which turns 0.1 + 0.2 into "0.3" and 1e15 into "1e+15".
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
      return std::to_string(static_cast<long long>(d));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return std::string(buf);
  }
  return std::nullopt;
}

std::string textOrEmpty(const Value* v) { return textValue(v).value_or(std::string()); }

const Value* member(const Value& dict, std::string_view key) {
  if (!dict.is_object()) return nullptr;
  auto it = dict.find(key);
  // The pointer leads into dict, so it must not be used after that dictionary is changed or
  // destroyed.
  return it == dict.end() ? nullptr : &*it;
}

std::optional<Value> parseJson(std::string_view text) {
  Value v = Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (v.is_discarded()) return std::nullopt;
  return v;
}

std::string toJson(const Value& v, int indent) {
  // The false argument keeps characters outside ASCII as UTF-8 instead of writing escapes.
  return v.dump(indent, ' ', false, Value::error_handler_t::replace);
}

}  // namespace qvb::fnd
