/*
 * Builds a contact's JSON object: absent names are left out, empty lists stay in.
 */
#include "services/device/MPeople.h"

namespace qvb {

fnd::Value MPeople::toJson() const {
  fnd::Value out = fnd::Value::object();
  if (firstName) out["firstName"] = *firstName;
  if (lastName) out["lastName"] = *lastName;
  out["telNums"] = telNums;
  out["emails"] = emails;
  return out;
}

}  // namespace qvb
