#pragma once
// Values parsed from JSON or read from property lists, and the one set of
// reading rules that the configuration and the bridge share.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace qvb::fnd {

// Dictionaries, arrays, texts, numbers, booleans and null; bytes are the
// binary kind.
using Value = nlohmann::json;
using Bytes = Value::binary_t;

// A value that is missing or null reads as missing everywhere.
inline bool isMissing(const Value* v) { return v == nullptr || v->is_null(); }

// Switch rule: a number is true when not 0; a text is true when its first
// character after leading blanks, an optional sign and leading zeros is
// Y, y, T, t or a digit 1 to 9; anything else (and missing) is false.
bool boolValue(const Value* v);
bool boolText(std::string_view text);

// Integer rule: a number is truncated; a text is read from its leading
// blanks, optional sign and digits, 0 when there are none; a boolean is 0 or
// 1; anything else is 0.
long long integerValue(const Value* v);
long long integerText(std::string_view text);

// Float rule: like the integer rule, with a decimal part and an exponent.
double floatValue(const Value* v);
double floatText(std::string_view text);

// Text rule: a text as it is; a number as its shortest decimal form
// (integers without a decimal point); a boolean as "1" or "0"; anything
// else (missing, null, arrays, dictionaries) gives nullopt.
std::optional<std::string> textValue(const Value* v);
// The text rule with "" in place of nullopt.
std::string textOrEmpty(const Value* v);

// Member look-up that treats a non-dictionary as empty; never throws.
const Value* member(const Value& dict, std::string_view key);

// Parse JSON text; nullopt when it is not JSON. Never throws.
std::optional<Value> parseJson(std::string_view text);
// Compact JSON text; invalid UTF-8 is replaced rather than thrown on.
std::string toJson(const Value& v, int indent = -1);

}  // namespace qvb::fnd
