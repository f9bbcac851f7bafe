// The pages of a tab bar come with their views: a tab not yet shown has
// built no web view, and builds its own when it is first shown.

#include <gtest/gtest.h>

#include "web/HeadlessWebView.h"
#include "web_pages/TabPagesFixture.h"

namespace qvb::test {
namespace {

TEST(TabPagesTest, OnlyAShownTabBuildsItsWebViews) {
  Value tabs = Value::array();
  for (const char* path : {"/a", "/b", "/c"})
    tabs.push_back(Value{{"btn_txt", path}, {"btn_url", std::string("http://127.0.0.1") + path}});
  TabPages t(Value{{"Tabbar", tabs}});
  auto& factory = dynamic_cast<web::HeadlessWebViewFactory&>(t.ctx().webViewFactory());
  const std::size_t shown = t.tabs->selectedIndex();
  const std::size_t other = shown == 0 ? 1 : 0;
  t.page(shown);
  // The shown tab's page and failure page only.
  const std::size_t made = factory.webViews().size();
  EXPECT_EQ(made, 2u);

  // Another tab shown: its page and its failure page.
  auto page = t.page(other);
  ASSERT_TRUE(page);
  EXPECT_EQ(factory.webViews().size(), made + 2);
  // Its wrapper is the storyboard's: the agent suffix and the swipe back.
  EXPECT_NE(pageWebView(*page)->customUserAgent().find(HVKWebView::kProductSuffix), std::string::npos);
  EXPECT_FALSE(page->myWebView()->gestureRecognizers().empty());
}

}  // namespace
}  // namespace qvb::test
