#include "foundation/Reachability.h"

namespace qvb::fnd {

Reachability::Reachability(std::string host) : host_(std::move(host)) {}

}  // namespace qvb::fnd
