/*
 * Stores a label's text and the style to draw it with; the setters only replace values, and
 * neither measure the text nor change the frame.
 */
#pragma once
// A text label.

#include <string>

#include "ui/Font.h"
#include "ui/View.h"

namespace qvb::ui {

enum class TextAlignment { Left, Center, Right, Justified, Natural };

class Label : public View {
 public:
  // Labels ignore touches unless a caller turns interaction on after construction.
  Label() { setUserInteractionEnabled(false); }
  explicit Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); }
  std::string className() const override { return "UILabel"; }

  const std::string& text() const { return text_; }
  void setText(std::string t) { text_ = std::move(t); }
  const Font& font() const { return font_; }
  void setFont(Font f) { font_ = std::move(f); }
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int n) { lines_ = n; }

 private:
  std::string text_;
  // A label nobody styles is one line of black 17-point system font with natural alignment.
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  int lines_ = 1;
};

}  // namespace qvb::ui
