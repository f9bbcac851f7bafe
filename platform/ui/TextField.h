#pragma once
// A one-line text field: its text, placeholder and look, editing as the first
// responder, and a delegate asked before editing begins or ends, before each
// change and on the return key. Main thread only.

#include <cstddef>
#include <memory>
#include <string>

#include "ui/Control.h"
#include "ui/Font.h"

namespace qvb::ui {

class TextField;

// What a text field asks and tells its delegate. Every member has a default:
// yes to each question, nothing on each notice.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField& field) { return true; }
  virtual void textFieldDidBeginEditing(TextField& field) {}
  virtual bool textFieldShouldEndEditing(TextField& field) { return true; }
  virtual void textFieldDidEndEditing(TextField& field) {}
  // Before `replacement` takes the place of `length` bytes at byte `location`
  // of the text (UTF-8, on character boundaries); no means the text stays.
  virtual bool textFieldShouldChangeCharacters(TextField& field, std::size_t location, std::size_t length,
                                               const std::string& replacement) {
    return true;
  }
  // The return key; the answer is the delegate's to act on.
  virtual bool textFieldShouldReturn(TextField& field) { return true; }
};

// Ends the editing of any text field in `root`'s subtree (a delegate may keep
// one editing unless `force`); false when one stays editing.
bool endEditing(View& root, bool force);

class TextField : public Control {
 public:
  using Control::Control;
  std::string className() const override { return "UITextField"; }

  const std::string& text() const { return text_; }
  // Set by code: no delegate question, no action.
  void setText(std::string t) { text_ = std::move(t); }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string p) { placeholder_ = std::move(p); }
  const Font& font() const { return font_; }
  void setFont(Font f) { font_ = std::move(f); }
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool s) { secure_ = s; }

  // Not owned: the delegate is usually the controller that owns the field.
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }

  // Editing (a person's tap on the field begins it). Beginning first ends
  // the editing of any other field in the same view tree; either step fails
  // when a delegate says no. Resigning without `force` asks the delegate too.
  bool isEditing() const { return editing_; }
  bool becomeFirstResponder();
  bool resignFirstResponder(bool force = false);

  // A person replaces the whole text with `t`: the delegate may refuse;
  // otherwise the text changes and EditingChanged is sent.
  void typeText(const std::string& t);
  // A person, while editing, types `t` at the end or deletes the last
  // character: the same question and action.
  void insertText(const std::string& t);
  void deleteBackward();
  // A person presses the return key while editing: the delegate hears it.
  void pressReturn();

 private:
  void replace(std::size_t location, std::size_t length, const std::string& replacement);

  std::string text_, placeholder_;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  bool secure_ = false;
  bool editing_ = false;
  std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace qvb::ui
