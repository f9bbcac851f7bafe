// Trace events stay one line whatever outside text or address they carry,
// and show it as it is.

#include <gtest/gtest.h>

#include "foundation/Log.h"
#include "support/LogCapture.h"
#include "ui/TraceText.h"

namespace qvb::test {
namespace {

TEST(TraceEscapeTest, InvisibleAndLineBreakingCharactersAreWrittenOut) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain 中文 text", "plain 中文 text"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {std::string("nul\0bell\a", 9), "nul\\u0000bell\\u0007"},
      {"esc\x1b[31mdel\x7f", "esc\\u001b[31mdel\\u007f"},
      {"next\xc2\x85line", "next\\u0085line"},
      {"line\xe2\x80\xa8para\xe2\x80\xa9", "line\\u2028para\\u2029"},
      {"\xe2\x80\xa6 stays", "\xe2\x80\xa6 stays"},  // an ellipsis shares the first two bytes
      {"back\\slash", "back\\slash"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(fnd::traceEscape(text), shown) << shown;
}

TEST(TraceEscapeTest, QuotedTextsAndWholeEventsStayOnOneLine) {
  EXPECT_EQ(ui::traceQuote("say \"hi\"\\\n\xe2\x80\xa8"), "\"say \\\"hi\\\"\\\\\\n\\u2028\"");
  EXPECT_EQ(ui::traceButton("o\nk"), "[o\\nk]");
  LogCapture traces(LogCapture::Trace);
  fnd::trace("open-url https://a.example/\n\xe2\x80\xa9x");
  EXPECT_EQ(traces.lines(), (std::vector<std::string>{"open-url https://a.example/\\n\\u2029x"}));
}

}  // namespace
}  // namespace qvb::test
