/*
 * Turns runs of text and attachments into rows, and tells a label what it shows and where. Layout
 * works in two passes: the runs are cut into pieces, then the pieces fill rows until the text or
 * the container runs out. The finished layout keeps its own copy of the text and container, so a
 * label can lay the same text out again for a new font or row limit.
 */
#include "ui/RichLabel.h"

#include <algorithm>
#include <cstdint>

#include "ui/TextMeasure.h"

namespace qvb::ui {

namespace {

constexpr const char* kObjectReplacement = "\xEF\xBF\xBC";

// One piece that never splits: a word with its trailing blanks, one
// character of a script written without blanks, or an attachment.
struct Piece {
  std::string text;
  const TextAttachment* attachment = nullptr;
  bool breakAfter = false;  // a line break follows
};

// An invalid lead byte counts as one byte, so a scan over malformed text still moves forward.
std::size_t utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

void splitText(const std::string& text, std::vector<Piece>& out) {
  std::string word;
  auto flush = [&] {
    if (!word.empty()) out.push_back({std::move(word)});
    word.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = std::min(utf8Length(static_cast<unsigned char>(text[i])), text.size() - i);
    const std::string ch = text.substr(i, n);
    i += n;
    if (ch == "\n") {
      flush();
      out.push_back({"", nullptr, true});
    } else if (ch == " " || ch == "\t") {
      word += ch;
      flush();
    } else if (n >= 3) {
      // Wide scripts wrap between any two characters.
      flush();
      out.push_back({ch});
    } else {
      if (!word.empty() && (word.back() == ' ' || word.back() == '\t')) flush();
      word += ch;
    }
  }
  flush();
}

double widthOf(const Piece& piece, const Font& font) {
  return piece.attachment ? piece.attachment->size.width : TextMeasure::widthOf(piece.text, font);
}

}  // namespace

void AttributedText::appendText(std::string text) {
  if (!text.empty()) runs_.push_back({std::move(text), std::nullopt});
}

void AttributedText::appendAttachment(TextAttachment attachment) {
  runs_.push_back({"", std::move(attachment)});
}

std::string AttributedText::plainText() const {
  std::string out;
  for (const auto& run : runs_) out += run.attachment ? kObjectReplacement : run.text;
  return out;
}

TextLayout TextLayout::layout(const AttributedText& text, const TextContainer& container, const Font& font) {
  TextLayout result;
  // The copy comes first because pieces point at the attachments inside result.text_, which must
  // not change while rows are built. It also lets a label pass in the text of the very layout it
  // is replacing.
  result.text_ = text;
  result.container_ = container;
  std::vector<Piece> pieces;
  for (const auto& run : result.text_.runs()) {
    if (run.attachment)
      pieces.push_back({kObjectReplacement, &*run.attachment});
    else
      splitText(run.text, pieces);
  }
  const double lineHeight = TextMeasure::sizeOf("Ag", font).height;
  const double maxWidth = std::max(0.0, container.size.width);
  const std::size_t maxRows =
      container.maximumNumberOfRows > 0 ? static_cast<std::size_t>(container.maximumNumberOfRows) : SIZE_MAX;
  // Rows stop once the container is full: a long text costs no more than
  // what shows.
  double y = 0;
  bool full = false;
  Row row;
  bool open = false;
  // Closes the open row if it fits, or else drops it and ends the layout. With rows 20 high in a
  // container 50 high, rows land at 0 and 20; the third would end at 60, so it is cut. The 0.001
  // keeps a rounding error from cutting a row that fits exactly.
  auto finish = [&] {
    if (!open || full) return;
    row.height = std::max(row.height, lineHeight);
    open = false;
    if (result.rows_.size() >= maxRows || y + row.height > container.size.height + 0.001) {
      full = true;
      result.truncated_ = true;
      return;
    }
    row.y = y;
    y += row.height;
    result.rows_.push_back(std::move(row));
    row = Row{};
  };
  for (std::size_t i = 0; i < pieces.size() && !full; ++i) {
    Piece& piece = pieces[i];
    if (piece.breakAfter) {
      // Opening the row first makes an empty line count; opening another afterwards gives a
      // trailing break an empty last row.
      open = true;
      finish();
      open = true;
      continue;
    }
    double w = widthOf(piece, font);
    // A row without width stays open, since a piece too wide for it would fit no better in the
    // next.
    if (open && row.width > 0 && row.width + w > maxWidth) finish();
    // A word wider than a whole row splits between its characters.
    if (!piece.attachment && w > maxWidth && piece.text.size() > 1) {
      std::string rest = piece.text;
      while (!rest.empty() && !full) {
        std::size_t take = 0;
        double taken = 0;
        // Takes the longest start of the word that fits, but at least one character, so a row
        // narrower than a character still makes progress. At 20 per character and a width of 50,
        // five characters split 2, 2 and 1, and the last row stays open for the next piece.
        while (take < rest.size()) {
          const std::size_t n =
              std::min(utf8Length(static_cast<unsigned char>(rest[take])), rest.size() - take);
          const double next = TextMeasure::widthOf(rest.substr(0, take + n), font);
          if (take > 0 && next > maxWidth - row.width) break;
          take += n;
          taken = next;
        }
        row.text += rest.substr(0, take);
        row.width += taken;
        open = true;
        rest.erase(0, take);
        if (!rest.empty()) finish();
      }
      continue;
    }
    row.text += piece.text;
    row.width += w;
    if (piece.attachment) {
      row.attachments.push_back(*piece.attachment);
      row.height = std::max(row.height, piece.attachment->size.height);
    }
    open = true;
  }
  finish();
  return result;
}

Size TextLayout::textBoundingSize() const {
  Size size;
  for (const auto& row : rows_) {
    size.width = std::max(size.width, row.width);
    size.height += row.height;
  }
  return size;
}

void RichLabel::setAttributedText(const AttributedText& text) {
  layout_ = TextLayout::layout(text, {bounds().size, lines_}, font_);
}

void RichLabel::setTextLayout(TextLayout layout) { layout_ = std::move(layout); }

void RichLabel::setFont(Font font) {
  font_ = std::move(font);
  if (!layout_.text().empty()) layout_ = TextLayout::layout(layout_.text(), layout_.container(), font_);
}

// A limit can only tighten the shown layout: a container of 5 rows drops to 3 when 3 is asked, but
// one of 2 stays at 2. Zero, or a negative number, leaves the shown rows alone.
void RichLabel::setNumberOfLines(int lines) {
  lines_ = std::max(0, lines);
  if (layout_.text().empty() || lines_ == 0) return;
  TextContainer container = layout_.container();
  if (container.maximumNumberOfRows == 0 || container.maximumNumberOfRows > lines_)
    container.maximumNumberOfRows = lines_;
  layout_ = TextLayout::layout(layout_.text(), container, font_);
}

std::string RichLabel::shownText() const {
  std::string out;
  for (const auto& row : layout_.rows()) {
    if (!out.empty()) out += "\n";
    out += row.text;
  }
  return out;
}

double RichLabel::rowX(std::size_t i) const {
  if (i >= layout_.rows().size()) return 0;
  // A row wider than the label starts at 0. In a label 100 wide, a row of 60 starts at 40 for
  // Right and 20 for Center.
  const double spare = std::max(0.0, bounds().width() - layout_.rows()[i].width);
  switch (alignment_) {
    case TextAlignment::Right:
      return spare;
    case TextAlignment::Center:
      return spare / 2;
    default:
      return 0;
  }
}

}  // namespace qvb::ui
