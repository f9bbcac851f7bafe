#pragma once
// A scrolling, multi-line text view: its text, look, link ranges and the
// delegate that decides what a tapped link does. Main thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/TextMeasure.h"

namespace qvb::ui {

class TextView;

class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  // A link was tapped; true lets the platform open it.
  virtual bool shouldInteractWithURL(TextView&, const std::string& /*url*/) { return true; }
  // Editing may begin.
  virtual bool shouldBeginEditing(TextView&) { return true; }
};

class TextView : public ScrollView {
 public:
  // A link over bytes [location, location + length) of the text.
  struct Link {
    std::size_t location = 0;
    std::size_t length = 0;
    std::string url;
    bool operator==(const Link&) const = default;
  };

  using ScrollView::ScrollView;
  std::string className() const override { return "UITextView"; }

  const std::string& text() const { return text_; }
  void setText(std::string t) {
    text_ = std::move(t);
    links_.clear();
  }
  const Font& font() const { return font_; }
  void setFont(Font f) { font_ = std::move(f); }
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  double lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(double s) { lineSpacing_ = s; }
  bool isEditable() const { return editable_; }
  void setEditable(bool e) { editable_ = e; }

  const std::vector<Link>& links() const { return links_; }
  void addLink(Link link) { links_.push_back(std::move(link)); }
  const Color& linkColor() const { return linkColor_; }
  void setLinkColor(Color c) { linkColor_ = c; }

  std::shared_ptr<TextViewDelegate> textDelegate() const { return textDelegate_.lock(); }
  void setTextDelegate(std::weak_ptr<TextViewDelegate> d) { textDelegate_ = std::move(d); }

  // The height the text needs at `width`.
  double heightThatFits(double width) const {
    return TextMeasure::sizeOf(text_, font_, width, lineSpacing_).height;
  }
  // Shows the scroll indicators briefly; counted for tests.
  void flashScrollIndicators() { ++flashes_; }
  int flashCount() const { return flashes_; }

  // A person taps link `index`: the delegate decides; true when the
  // platform would open it.
  bool tapLink(std::size_t index) {
    if (index >= links_.size()) return false;
    auto d = textDelegate();
    return !d || d->shouldInteractWithURL(*this, links_[index].url);
  }
  // A person taps into the text: editing begins only when editable and the
  // delegate agrees.
  bool beginEditing() {
    if (!editable_) return false;
    auto d = textDelegate();
    return !d || d->shouldBeginEditing(*this);
  }

 private:
  std::string text_;
  Font font_ = Font::systemFont(12);
  Color textColor_ = Color::black();
  Color linkColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  double lineSpacing_ = 0;
  bool editable_ = true;
  int flashes_ = 0;
  std::vector<Link> links_;
  std::weak_ptr<TextViewDelegate> textDelegate_;
};

}  // namespace qvb::ui
