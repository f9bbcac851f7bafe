// Rich text layout: wrapping between words and inside wide scripts, row and
// height limits, inline attachments, and the label's font, row limit and
// alignment.

#include <gtest/gtest.h>

#include "ui/RichLabel.h"
#include "ui/TextMeasure.h"

namespace qvb::ui {
namespace {

// Measuring and layout share this font, so expected sizes follow its metrics instead of being
// fixed numbers.
const Font kFont = Font::systemFont(14);

std::vector<std::string> rowTexts(const TextLayout& layout) {
  std::vector<std::string> out;
  for (const auto& row : layout.rows()) out.push_back(row.text);
  return out;
}

AttributedText plain(std::string text) {
  AttributedText t;
  t.appendText(std::move(text));
  return t;
}

TEST(RichLabel, TextWrapsBetweenWordsAndInsideWideScriptsAndLongWords) {
  // Wide enough for two words with their spaces and 1 point to spare, so the third word must wrap.
  // The next width holds three wide characters, and its spare 0.5 is too little for a fourth.
  const double two = TextMeasure::widthOf("aaaa bbbb ", kFont) + 1;
  const double cjk = TextMeasure::widthOf("满满满", kFont) + 0.5;
  const double rowH = TextMeasure::sizeOf("Ag", kFont).height;
  struct Case {
    const char* name;
    std::string text;
    double width;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"words", "aaaa bbbb cccc", two, {"aaaa bbbb ", "cccc"}},
      {"wide script", "满满满满满满满", cjk, {"满满满", "满满满", "满"}},
      {"a word longer than a row", "aaaaaaaaaaaaaaaaaaaaaaaa", two, {}},
      {"line breaks", "a\nb", 500, {"a", "b"}},
      {"empty", "", 100, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextLayout layout = TextLayout::layout(plain(c.text), {{c.width, 1000}, 0}, kFont);
    // An empty list means the rows are not pinned: where the long word breaks depends on the
    // font's widths. The checks on each row and on the joined text still apply.
    if (!c.rows.empty()) {
      EXPECT_EQ(rowTexts(layout), c.rows);
    }
    std::string joined;
    double y = 0;
    for (const auto& row : layout.rows()) {
      joined += row.text;
      EXPECT_LE(row.width, c.width);
      // Rows stack without gaps, each starting where the heights before it add up to.
      EXPECT_DOUBLE_EQ(row.y, y);
      EXPECT_DOUBLE_EQ(row.height, rowH);
      y += row.height;
    }
    std::string expected = c.text;
    // A line break ends a row without being part of its text, so it is dropped before comparing.
    // Spaces at a wrap do stay, as in "aaaa bbbb ".
    std::erase(expected, '\n');
    EXPECT_EQ(joined, expected);  // nothing lost
    EXPECT_FALSE(layout.truncated());
  }
}

TEST(RichLabel, RowsPastTheLimitOrTheHeightAreCut) {
  // Fits one word and its space, so the full text takes four rows.
  const double width = TextMeasure::widthOf("aaaa ", kFont) + 1;
  const double rowH = TextMeasure::sizeOf("Ag", kFont).height;
  const AttributedText text = plain("aaaa bbbb cccc dddd");
  struct Case {
    TextContainer container;
    std::size_t rows;
  };
  // The last number of a container is its row limit, and 0 means none. The tighter bound wins: a
  // height for three rows with a limit of 1 gives one row, and a height of 0 gives none at all.
  const Case cases[] = {
      {{{width, 1000}, 2}, 2}, {{{width, rowH * 3 + 0.5}, 0}, 3}, {{{width, rowH * 3}, 1}, 1},
      {{{width, 0}, 0}, 0},    {{{width, 1000}, 0}, 4},
  };
  for (const auto& c : cases) {
    TextLayout layout = TextLayout::layout(text, c.container, kFont);
    EXPECT_EQ(layout.rows().size(), c.rows);
    // Anything short of the full four rows must be reported as truncated, whichever bound did the
    // cutting.
    EXPECT_EQ(layout.truncated(), c.rows < 4);
  }
}

TEST(RichLabel, AttachmentsTakeTheirSizeAndNeverSplit) {
  AttributedText text;
  text.appendAttachment({nullptr, {30, 40}, kFont});
  text.appendText("ab");
  text.appendAttachment({nullptr, {}, kFont});  // a failed picture: no room
  // Both attachments take the same three bytes in the plain text, even the one without a size. The
  // literal is split because a and b are hex digits and would otherwise be read as part of the
  // escape before them.
  EXPECT_EQ(text.plainText(),
            "\xEF\xBF\xBC"
            "ab\xEF\xBF\xBC");
  TextLayout one = TextLayout::layout(text, {{500, 100}, 0}, kFont);
  ASSERT_EQ(one.rows().size(), 1u);
  EXPECT_DOUBLE_EQ(one.rows()[0].width, 30 + TextMeasure::widthOf("ab", kFont));
  // A row is as high as its tallest item, here the 40-point attachment. The empty one adds no
  // width but is still listed in the row.
  EXPECT_DOUBLE_EQ(one.rows()[0].height, 40);
  EXPECT_EQ(one.rows()[0].attachments.size(), 2u);

  // Too narrow for the picture and the text: the text goes to the next row.
  TextLayout narrow = TextLayout::layout(text, {{31, 100}, 0}, kFont);
  ASSERT_EQ(narrow.rows().size(), 2u);
  EXPECT_DOUBLE_EQ(narrow.rows()[0].width, 30);
  EXPECT_EQ(narrow.textBoundingSize().height, 40 + narrow.rows()[1].height);
}

TEST(RichLabel, TheLabelsFontAndRowLimitLayTheTextOutAgainAndItsAlignmentPlacesRows) {
  RichLabel label({0, 0, 200, 100});
  // This layout is made at size 40, not with the label's font. Setting a font on the label then
  // lays the same text out afresh, so the text has to be kept along with its rows.
  label.setTextLayout(TextLayout::layout(plain("aaaa bbbb cccc"), {{200, 100}, 0}, Font::systemFont(40)));
  const std::size_t bigRows = label.textLayout().rows().size();
  EXPECT_GT(bigRows, 1u);
  label.setFont(Font::systemFont(10));
  EXPECT_EQ(label.textLayout().rows().size(), 1u);
  EXPECT_EQ(label.shownText(), "aaaa bbbb cccc");

  label.setFont(Font::systemFont(40));
  // Back at size 40 the text needs several rows again, so a limit of 1 has to cut it.
  label.setNumberOfLines(1);
  EXPECT_EQ(label.textLayout().rows().size(), 1u);
  EXPECT_TRUE(label.textLayout().truncated());

  const double w = label.textLayout().rows()[0].width;
  label.setTextAlignment(TextAlignment::Right);
  // The free space beside the row is 200 - w: all of it goes before the row on the right, half in
  // the centre and none on the left.
  EXPECT_DOUBLE_EQ(label.rowX(0), 200 - w);
  label.setTextAlignment(TextAlignment::Center);
  EXPECT_DOUBLE_EQ(label.rowX(0), (200 - w) / 2);
  label.setTextAlignment(TextAlignment::Left);
  EXPECT_DOUBLE_EQ(label.rowX(0), 0);
}

}  // namespace
}  // namespace qvb::ui
