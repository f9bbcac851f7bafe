/*
 * Reads dictionary members by key and expected class, giving an empty result on a mismatch, and
 * blanks out nulls in a copy.
 */
#include "shell/DictionaryCategories.h"

namespace qvb {

namespace {

bool isOfClass(const fnd::Value& v, ValueClass cls) {
  switch (cls) {
    case ValueClass::Text:
      return v.is_string();
    case ValueClass::Number:
      return v.is_number() || v.is_boolean();
    case ValueClass::Boolean:
      return v.is_boolean();
    case ValueClass::Array:
      return v.is_array();
    case ValueClass::Dictionary:
      return v.is_object();
    case ValueClass::Data:
      return v.is_binary();
  }
  return false;
}

}  // namespace

fnd::Value deleteNull(const fnd::Value& dict) {
  fnd::Value out = dict;
  if (!out.is_object()) return out;
  // `value` refers into `out`, so the assignment changes the copy and leaves `dict` alone.
  for (auto& [key, value] : out.items())
    if (value.is_null()) value = "";
  return out;
}

std::string stringForKey_qvb(const fnd::Value& dict, std::string_view key) {
  const fnd::Value* v = fnd::member(dict, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

std::optional<fnd::Value> objectForKey_qvb(const fnd::Value& dict, std::string_view key,
                                           std::optional<ValueClass> valueClass) {
  if (!valueClass) return std::nullopt;
  const fnd::Value* v = fnd::member(dict, key);
  if (!v) return std::nullopt;
  // A null that is there is a value: asked for a list, it comes back wrapped.
  if (*valueClass == ValueClass::Array && !v->is_array()) return fnd::Value::array({*v});
  // For Array only real lists get this far, as other values were wrapped above. A null matches no
  // class, and a 1 asked for as Boolean gives nullopt, while true asked for as Number passes.
  if (isOfClass(*v, *valueClass)) return *v;
  return std::nullopt;
}

}  // namespace qvb
