/*
 * Runs a text field's editing as a series of delegate questions, state changes and notices. Typing
 * and deleting both go through replace(), so each edit gets the same question and action.
 */
#include "ui/TextField.h"

namespace qvb::ui {

bool TextField::becomeFirstResponder() {
  if (editing_) return true;
  auto keep = weak_from_this().lock();  // a delegate may drop the field
  auto d = delegate();
  // Asked before other fields are ended, so a refusal here leaves them editing.
  if (d && !d->textFieldShouldBeginEditing(*this)) return false;
  View* root = this;
  while (root->superview()) root = root->superview();
  if (!endEditing(*root, false)) return false;
  editing_ = true;
  if (d) d->textFieldDidBeginEditing(*this);
  return true;
}

bool TextField::resignFirstResponder(bool force) {
  if (!editing_) return true;
  auto keep = weak_from_this().lock();
  auto d = delegate();
  if (!force && d && !d->textFieldShouldEndEditing(*this)) return false;
  // Cleared before the notice, so a delegate that resigns the field again returns at once.
  editing_ = false;
  if (d) d->textFieldDidEndEditing(*this);
  return true;
}

void TextField::replace(std::size_t location, std::size_t length, const std::string& replacement) {
  auto keep = weak_from_this().lock();
  if (auto d = delegate(); d && !d->textFieldShouldChangeCharacters(*this, location, length, replacement))
    return;
  text_.replace(location, length, replacement);
  sendActions(ControlEvent::EditingChanged);
}

void TextField::typeText(const std::string& t) { replace(0, text_.size(), t); }

void TextField::insertText(const std::string& t) {
  if (editing_) replace(text_.size(), 0, t);
}

// In "aé" (3 bytes) the scan steps from byte 2, a continuation byte, to byte 1, and both bytes go.
void TextField::deleteBackward() {
  if (!editing_ || text_.empty()) return;
  // Back to the start of the last UTF-8 character.
  std::size_t start = text_.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text_[start]) & 0xC0) == 0x80) --start;
  replace(start, text_.size() - start, "");
}

void TextField::pressReturn() {
  if (!editing_) return;
  if (auto d = delegate()) d->textFieldShouldReturn(*this);
}

bool endEditing(View& root, bool force) {
  if (auto* field = dynamic_cast<TextField*>(&root); field && field->isEditing())
    return field->resignFirstResponder(force);
  auto children = root.subviews();  // a delegate may change the tree
  bool ended = true;
  // The call comes before "&& ended", so one refusal does not stop the remaining children from
  // being visited.
  for (const auto& child : children) ended = endEditing(*child, force) && ended;
  return ended;
}

}  // namespace qvb::ui
