#pragma once
// A contact a page asks to create, read from its "contact" object by
// property name.

#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace qvb {

struct APeople {
  std::optional<std::string> firstName;
  std::optional<std::string> lastName;
  // Mobile numbers; home and work e-mail addresses.
  std::vector<std::string> telNums;
  std::vector<std::string> homeEmails;
  std::vector<std::string> workEmails;

  // Texts are taken as texts; list entries that are not texts are skipped,
  // as are lists that are not lists.
  static APeople fromJson(const fnd::Value& contact);
  // Nothing to save: no name, phone or e-mail at all.
  bool isEmpty() const;
};

}  // namespace qvb
