#pragma once
// A label of rich text: runs of plain text and inline attachments (a picture
// of a given size, aligned to a font's line), laid out in a text container
// (a size and a row limit) into rows. Text wraps between words, and inside a
// word too long for a row (CJK text wraps between any two characters); an
// attachment never splits. Rows past the limit or past the container's
// height are cut. Measures are TextMeasure's, so the same on every machine.
// AttributedText and TextLayout are values, made on any thread; RichLabel is
// a view: main thread.

#include <optional>
#include <string>
#include <vector>

#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace qvb::ui {

struct TextAttachment {
  // None: an empty attachment, which takes the room of its size only.
  ImagePtr image;
  Size size;
  // The font whose line the attachment is centred on.
  Font alignFont = Font::systemFont(17);
};

class AttributedText {
 public:
  struct Run {
    std::string text;
    std::optional<TextAttachment> attachment;
  };
  void appendText(std::string text);
  void appendAttachment(TextAttachment attachment);
  const std::vector<Run>& runs() const { return runs_; }
  // The text with U+FFFC for each attachment.
  std::string plainText() const;
  bool empty() const { return runs_.empty(); }

 private:
  std::vector<Run> runs_;
};

struct TextContainer {
  Size size;
  // Rows at most; 0: as many as the height holds.
  int maximumNumberOfRows = 0;
};

class TextLayout {
 public:
  struct Row {
    // The text of the row, U+FFFC for an attachment.
    std::string text;
    std::vector<TextAttachment> attachments;
    double width = 0;
    double height = 0;
    double y = 0;
  };
  TextLayout() = default;
  // `font` sets the plain text.
  static TextLayout layout(const AttributedText& text, const TextContainer& container, const Font& font);

  const std::vector<Row>& rows() const { return rows_; }
  const TextContainer& container() const { return container_; }
  const AttributedText& text() const { return text_; }
  // Whether rows were cut by the limit or the height.
  bool truncated() const { return truncated_; }
  // The widest row and the rows' total height.
  Size textBoundingSize() const;

 private:
  AttributedText text_;
  TextContainer container_;
  std::vector<Row> rows_;
  bool truncated_ = false;
};

class RichLabel : public View {
 public:
  RichLabel() { setUserInteractionEnabled(false); }
  explicit RichLabel(Rect frame) : View(frame) { setUserInteractionEnabled(false); }
  std::string className() const override { return "RichLabel"; }

  // Lays `text` out in a container of the label's size and limit.
  void setAttributedText(const AttributedText& text);
  // Shows a finished layout; the font set later lays its text out again in
  // the same container.
  void setTextLayout(TextLayout layout);
  const TextLayout& textLayout() const { return layout_; }
  const AttributedText& attributedText() const { return layout_.text(); }
  // What the rows show, joined by "\n".
  std::string shownText() const;

  const Font& font() const { return font_; }
  void setFont(Font font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = color; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
  // Rows at most (0: no limit); applies to the next layout.
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int lines);
  bool wordWrapping() const { return wordWrapping_; }
  void setWordWrapping(bool on) { wordWrapping_ = on; }
  bool displaysAsynchronously() const { return async_; }
  void setDisplaysAsynchronously(bool on) { async_ = on; }
  // Where row `i` starts across, by the alignment.
  double rowX(std::size_t i) const;

 private:
  TextLayout layout_;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  int lines_ = 1;
  bool wordWrapping_ = false;
  bool async_ = false;
};

}  // namespace qvb::ui
