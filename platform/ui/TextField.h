#pragma once
// A one-line text field: its text, placeholder and look.

#include <string>

#include "ui/Control.h"
#include "ui/Font.h"

namespace qvb::ui {

class TextField : public Control {
 public:
  using Control::Control;
  std::string className() const override { return "UITextField"; }

  const std::string& text() const { return text_; }
  void setText(std::string t) { text_ = std::move(t); }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string p) { placeholder_ = std::move(p); }
  const Font& font() const { return font_; }
  void setFont(Font f) { font_ = std::move(f); }
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool s) { secure_ = s; }

  // A person types: the text changes and EditingChanged is sent.
  void typeText(std::string t) {
    text_ = std::move(t);
    sendActions(ControlEvent::EditingChanged);
  }

 private:
  std::string text_, placeholder_;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  bool secure_ = false;
};

}  // namespace qvb::ui
