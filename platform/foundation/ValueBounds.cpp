/*
 * Sizes pass through the float rule and then one clamp, and nulls are stripped by a recursive copy
 * that leaves its input alone.
 */
#include "foundation/ValueBounds.h"

#include <cfloat>
#include <cmath>

namespace qvb::fnd {

double boundedSize(double value) {
  constexpr double kMaxSize = 10000;
  // Beyond a float it would be infinite once stored in one.
  if (!std::isfinite(value) || value < 0 || value > FLT_MAX) return 0;
  return value > kMaxSize ? kMaxSize : value;
}

double sizeValue(const Value* v) { return boundedSize(floatValue(v)); }

double sizeText(std::string_view text) { return boundedSize(floatText(text)); }

// {"a": null, "b": [1, null, 2]} becomes {"b": [1, 2]}, so later array elements move up. A null
// passed in directly comes back as null.
Value withoutNulls(const Value& value) {
  if (value.is_object()) {
    Value out = Value::object();
    for (const auto& [key, member] : value.items())
      if (!member.is_null()) out[key] = withoutNulls(member);
    return out;
  }
  if (value.is_array()) {
    Value out = Value::array();
    for (const auto& element : value)
      if (!element.is_null()) out.push_back(withoutNulls(element));
    return out;
  }
  return value;
}

}  // namespace qvb::fnd
