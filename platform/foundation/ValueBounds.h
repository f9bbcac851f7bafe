#pragma once
// Bounds and cleaning for values from outside (servers, pages), beside the
// reading rules of Value.h: what may reach a float, a text engine or a store.

#include <string_view>

#include "foundation/Value.h"

namespace qvb::fnd {

// Size rule, for every size a server or a page gives (points, font sizes):
// the float rule, then negative, non-finite or beyond a float reads 0 and
// above 10,000 reads 10,000, so a size can never overflow a float or ask a
// text engine for a giant font.
double sizeValue(const Value* v);
double sizeText(std::string_view text);
double boundedSize(double value);

// A copy without nulls, at every depth: dictionary members that are null are
// left out and so are null array elements. User defaults and property lists
// refuse a null, so a reply is cleaned with this before it is stored.
Value withoutNulls(const Value& value);

}  // namespace qvb::fnd
