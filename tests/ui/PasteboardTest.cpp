/*
 * Checks that the pasteboard holds one kind of content at a time, counts its changes and belongs
 * to the current context. Values are read back through the board, and the trace lines show what
 * was logged.
 */
#include <gtest/gtest.h>

#include "ui/Pasteboard.h"
#include "ui/UiFixture.h"

namespace qvb::ui {
namespace {

using PasteboardTest = test::UiTest;

TEST_F(PasteboardTest, KeepsTextByteForByteAndTracesItOnOneLine) {
  // Mixes quotes, a backslash, line breaks and the three UTF-8 bytes of U+2028, which some readers
  // also treat as a line end.
  const std::string text = "复制 \"a\"\\b\nc\r\xE2\x80\xA8 end";
  Pasteboard::general().setString(text);
  EXPECT_EQ(Pasteboard::general().string(), text);
  EXPECT_FALSE(Pasteboard::general().url());
  ASSERT_EQ(traces.lines().size(), 1u);
  EXPECT_EQ(traces.lines()[0].find('\n'), std::string::npos);
  EXPECT_TRUE(traces.contains("pasteboard text \"复制 \\\"a\\\"\\\\b\\nc\\r"));
}

TEST_F(PasteboardTest, EachKindReplacesTheOtherAndCountsTheChange) {
  Pasteboard& board = Pasteboard::general();
  EXPECT_FALSE(board.string());
  board.setURL("https://a.example/x?q=1");
  EXPECT_EQ(board.url(), "https://a.example/x?q=1");
  // A URL can also be read as text, though plain text is not offered as a URL.
  EXPECT_EQ(board.string(), "https://a.example/x?q=1");
  auto image = Image::fromRGBA(3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 255));
  board.setImage(image);
  EXPECT_EQ(board.image(), image);
  EXPECT_FALSE(board.string());
  board.setString("");
  EXPECT_EQ(board.string(), "");
  EXPECT_FALSE(board.image());
  EXPECT_EQ(board.changeCount(), 3);
  EXPECT_TRUE(traces.contains("pasteboard url \"https://a.example/x?q=1\""));
  EXPECT_TRUE(traces.contains("pasteboard image 3x2"));
}

TEST_F(PasteboardTest, EveryContextHasItsOwn) {
  Pasteboard::general().setString("first");
  fnd::VirtualRunLoop otherLoop;
  UIContext other(otherLoop);
  // While the scope lives, general() answers for the second context.
  UIContext::Scope scope(other);
  EXPECT_FALSE(Pasteboard::general().string());
}

}  // namespace
}  // namespace qvb::ui
