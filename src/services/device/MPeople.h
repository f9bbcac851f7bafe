#pragma once
// A contact read back from the phone's store, and its JSON form for pages.

#include <optional>
#include <string>
#include <vector>

#include "device/ContactStore.h"
#include "foundation/Value.h"

namespace qvb {

struct MPeople {
  std::optional<std::string> firstName;
  std::optional<std::string> lastName;
  // Every phone number that is not empty, in the contact's order.
  std::vector<std::string> telNums;
  std::vector<std::string> emails;

  // "firstName", "lastName" (left out when nil), "telNums", "emails".
  fnd::Value toJson() const;
};

}  // namespace qvb
