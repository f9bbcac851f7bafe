/*
 * Turns a page's contact object into names and text lists, dropping values of the wrong type, and
 * tells whether the result holds anything to save.
 */
#include "services/device/APeople.h"

namespace qvb {

namespace {

std::vector<std::string> texts(const fnd::Value* list) {
  std::vector<std::string> out;
  if (!list || !list->is_array()) return out;
  for (const auto& entry : *list)
    if (entry.is_string()) out.push_back(entry.get<std::string>());
  return out;
}

}  // namespace

APeople APeople::fromJson(const fnd::Value& contact) {
  APeople p;
  // Anything but an object gives a contact with no fields set, for which isEmpty is true.
  if (!contact.is_object()) return p;
  p.firstName = fnd::textValue(fnd::member(contact, "firstName"));
  p.lastName = fnd::textValue(fnd::member(contact, "lastName"));
  p.telNums = texts(fnd::member(contact, "telNums"));
  p.homeEmails = texts(fnd::member(contact, "homeEmails"));
  p.workEmails = texts(fnd::member(contact, "workEmails"));
  return p;
}

bool APeople::isEmpty() const {
  auto blank = [](const std::optional<std::string>& s) { return !s || s->empty(); };
  // A list of empty texts counts as no list: two empty phone numbers and nothing else still make
  // the contact empty.
  auto none = [](const std::vector<std::string>& list) {
    for (const auto& s : list)
      if (!s.empty()) return false;
    return true;
  };
  return blank(firstName) && blank(lastName) && none(telNums) && none(homeEmails) && none(workEmails);
}

}  // namespace qvb
