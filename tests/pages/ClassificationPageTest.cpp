// The classification page against a server on 127.0.0.1: its columns'
// frames, categories and their selection, item pages and counts, late
// replies of another category, and the kept copies it starts from.

#include <gtest/gtest.h>

#include "NativePageFixture.h"
#include "pages/ClassificationListViewController.h"
#include "pages/NativePageHost.h"

namespace qvb::test {
namespace {

using fnd::Value;
using Fixture = NativePageFixture<ClassificationListViewController>;

Value config(Value extra = Value::object()) {
  Value out = {{"nativeLinkageApiUrl", "http://127.0.0.1:{port}/cats"},
               {"nativeLinkageApiParam", "p"},
               {"isNativeLinkageNav", "1"}};
  for (auto& [k, v] : extra.items()) out[k] = v;
  return out;
}

std::string categories(Fixture& f) {
  const std::string base = "http://127.0.0.1:" + std::to_string(f.server.port()) + "/items?cid=";
  return Value{{"list",
                {{{"name", "A"}, {"link", base + "1"}},
                 {{"name", 2}, {"link", base + "2"}},
                 "not a category",
                 {{"name", "no link"}},
                 {{"name", "script"}, {"link", "javascript:alert(1)"}}}}}
      .dump();
}

std::string items(int n, Value extra = Value::object(), const std::string& prefix = "i") {
  Value list = Value::array();
  for (int i = 0; i < n; ++i)
    list.push_back({{"txt", prefix + std::to_string(i)}, {"size", 12}, {"img", ""}});
  Value out = {{"list", list}};
  for (auto& [k, v] : extra.items()) out[k] = v;
  return out.dump();
}

TEST(ClassificationPage, ColumnsCategoriesAndTheFirstCategorysItems) {
  Fixture f(config());
  f.reply("/cats", categories(f));
  f.reply("/items?cid=1&p=1", items(7, {{"num", 3}}));
  auto& page = f.open();
  ASSERT_TRUE(f.settle("BHCategoryRightCollectionView: applied reply"));
  const double h = page.view()->bounds().height();
  EXPECT_EQ(page.leftView()->frame(), (ui::Rect{0, 64, 100, h - 64}));
  EXPECT_EQ(page.rightView()->frame(), (ui::Rect{101, 64, 274, h - 64}));
  auto& left = *page.leftView();
  // Non-objects are skipped; rows 50 high; row 0 highlighted with its mark.
  ASSERT_EQ(left.numberOfRowsInSection(0), 4);
  EXPECT_EQ(left.rectForRowAtIndexPath({0, 1}), (ui::Rect{0, 50, 100, 50}));
  auto row0 = std::dynamic_pointer_cast<BHCategoryLeftTableViewCell>(left.cellForRowAtIndexPath({0, 0}));
  auto row1 = std::dynamic_pointer_cast<BHCategoryLeftTableViewCell>(left.cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(row0 && row1);
  EXPECT_FALSE(row0->leftLine()->isHidden());
  EXPECT_TRUE(row1->leftLine()->isHidden());
  EXPECT_EQ(row1->titleLabel()->text(), "2");
  EXPECT_EQ(row1->titleLabel()->font(), ui::Font::systemFont(15, ui::Font::kWeightSemibold));
  EXPECT_EQ(row0->backgroundColor(), ui::Color::rgb255(254, 255, 255));
  // The navigation controller's own bar: white tint, not translucent.
  EXPECT_EQ(f.nav->navigationBarTintColor(), ui::Color::white());
  EXPECT_FALSE(f.nav->isNavigationBarTranslucent());
  EXPECT_TRUE(f.traces.contains("navigation bar translucent=0"));
  EXPECT_TRUE(f.traces.contains("category row 0 A weight=0.3 selected"));
  // "num" 3 on a 375-point screen: squares (375 − 101) / 3 wide.
  auto& right = *page.rightView();
  EXPECT_EQ(right.dataArray().size(), 7u);
  EXPECT_NEAR(right.frameForItemAtIndexPath({0, 1}).minX(), 91.333, 0.001);
  EXPECT_NEAR(right.frameForItemAtIndexPath({0, 3}).minY(), 91.333, 0.001);
  EXPECT_TRUE(f.traces.contains("category item 0 i0"));
  EXPECT_EQ(f.requested(), (std::vector<std::string>{"/cats", "/items?cid=1&p=1"}));
}

TEST(ClassificationPage, ChoosingACategoryStartsItAfreshAndALateReplyIsDropped) {
  Fixture f(config({{"nativeLinkageNavRightFuntion", "7"}}));
  f.reply("/cats", categories(f));
  f.reply("/items?cid=1&p=1", items(3, {}, "a"));
  f.reply("/items?cid=2&p=1", items(2, {}, "b"));
  f.delay("/items?cid=1&p=1", 300);
  auto& page = f.open();
  ASSERT_TRUE(f.settle("BHCategoryLeftTabelView: applied reply"));
  // Category A is still out when the second row is tapped.
  page.leftView()->testSelectRow({0, 1});
  EXPECT_TRUE(page.rightView()->dataArray().empty());
  EXPECT_EQ(page.leftView()->selectedRow(), 1);
  ASSERT_TRUE(f.settle("dropped a late reply"));
  ASSERT_TRUE(f.tc->loop().waitUntil([&] { return page.rightView()->dataArray().size() == 2; }));
  EXPECT_EQ(page.rightView()->dataArray()[0]["txt"], "b0");
  // A row without a text address, or with a refused one, shows nothing and asks nothing.
  const auto asked = f.requested().size();
  for (int row : {2, 3}) {
    page.leftView()->testSelectRow({0, row});
    EXPECT_TRUE(page.rightView()->dataArray().empty());
  }
  f.tc->loop().advance(0);
  EXPECT_EQ(f.requested().size(), asked);
  // Reload: the categories again, row 0 highlighted, its items from page 1.
  f.delay("/items?cid=1&p=1", 0);
  f.log.clear();
  page.navView()->rightButton().sendActions(ui::ControlEvent::TouchUpInside);
  ASSERT_TRUE(f.settle("BHCategoryRightCollectionView: applied reply"));
  EXPECT_EQ(page.leftView()->selectedRow(), 0);
  EXPECT_EQ(page.rightView()->dataArray().size(), 3u);
  EXPECT_EQ(f.requested().back(), "/items?cid=1&p=1");
}

TEST(ClassificationPage, CountsAndTheEndOfACategory) {
  struct Case {
    const char* name;
    Value extra;
    std::int64_t perRow;
  };
  const Case cases[] = {{"missing", Value::object(), 4},
                        {"zero", {{"num", 0}}, 4},
                        {"text", {{"num", "abc"}}, 4},
                        {"negative", {{"num", -2}}, 4},
                        {"text number", {{"num", "5"}}, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(config());
    f.reply("/cats", categories(f));
    f.reply("/items?cid=1&p=1", items(2, c.extra));
    auto& page = f.open();
    ASSERT_TRUE(f.settle("BHCategoryRightCollectionView: applied reply"));
    EXPECT_EQ(page.rightView()->eachLineNum(), c.perRow);
    EXPECT_EQ(page.rightView()->frameForItemAtIndexPath({0, 0}).width(),
              274.0 / static_cast<double>(c.perRow));
  }

  // "current" equal to "all" ends the category; without them only an empty page does.
  Fixture f(config());
  f.reply("/cats", categories(f));
  f.reply("/items?cid=1&p=1", items(2, {{"current", "2"}, {"all", 2}}));
  f.reply("/items?cid=2&p=1", items(2));
  f.reply("/items?cid=2&p=2", items(0));
  auto& page = f.open();
  ASSERT_TRUE(f.settle("BHCategoryRightCollectionView: applied reply"));
  auto& right = *page.rightView();
  right.refreshFooter()->tap();
  EXPECT_EQ(right.refreshFooter()->stateLabel()->text(), "没有更多");
  page.leftView()->testSelectRow({0, 1});
  EXPECT_EQ(right.refreshFooter()->stateLabel()->text(), "点击或者上拉刷新");
  ASSERT_TRUE(f.settle("BHCategoryRightCollectionView: applied reply", 2));
  right.refreshFooter()->tap();
  ASSERT_TRUE(f.settle("BHCategoryRightCollectionView: applied reply", 3));
  EXPECT_EQ(right.refreshFooter()->stateLabel()->text(), "没有更多");
  EXPECT_EQ(right.dataArray().size(), 2u);
  EXPECT_EQ(f.requested(),
            (std::vector<std::string>{"/cats", "/items?cid=1&p=1", "/items?cid=2&p=1", "/items?cid=2&p=2"}));
}

TEST(ClassificationPage, StartsFromTheKeptCopiesAndAFailedPageShowsOnlyItsOwn) {
  Fixture f(config());
  f.reply("/cats", categories(f));
  f.reply("/items?cid=1&p=1", items(3, {{"num", 3}}));
  f.reply("/items?cid=2&p=1", items(2, {}, "b"));
  auto& first = f.open("", false, true);
  ASSERT_TRUE(f.settle("BHCategoryRightCollectionView: applied reply"));
  first.leftView()->testSelectRow({0, 1});
  ASSERT_TRUE(f.settle("BHCategoryRightCollectionView: applied reply", 2));

  // Everything fails now: the kept items show at once, without a request.
  f.reply("/cats", "down", 503);
  f.reply("/items?cid=1&p=1", "down", 503);
  f.reply("/items?cid=2&p=1", "down", 503);
  f.log.clear();
  auto& page = f.open("", false, true);
  EXPECT_EQ(page.rightView()->dataArray().size(), 2u);
  // The kept categories select row 0, whose failure finds the copy of another category.
  ASSERT_TRUE(f.settle("BHCategoryRightCollectionView: applied kept copy"));
  EXPECT_EQ(page.leftView()->numberOfRowsInSection(0), 4);
  EXPECT_TRUE(page.rightView()->dataArray().empty());
  EXPECT_EQ(page.rightView()->refreshFooter()->stateLabel()->text(), "没有更多");
  // Its own category's copy shows.
  page.leftView()->testSelectRow({0, 1});
  ASSERT_TRUE(f.settle("BHCategoryRightCollectionView: applied kept copy", 2));
  EXPECT_EQ(page.rightView()->dataArray().size(), 2u);
}

// A pull-up while a category's page 1 is out used to ask page 2, drop page 1
// as late and show page 2 alone.
TEST(ClassificationPage, APullUpWhileTheFirstPageIsOutLosesNothing) {
  Fixture f(config());
  f.reply("/cats", categories(f));
  f.reply("/items?cid=1&p=1", items(3, {}, "a"));
  f.reply("/items?cid=1&p=2", items(2, {}, "b"));
  f.delay("/items?cid=1&p=1", 300);
  auto& page = f.open();
  ASSERT_TRUE(f.settle("BHCategoryLeftTabelView: applied reply"));
  auto& right = *page.rightView();
  right.refreshFooter()->tap();
  EXPECT_EQ(right.refreshFooter()->stateLabel()->text(), "点击或者上拉刷新");
  ASSERT_TRUE(f.settle("BHCategoryRightCollectionView: applied reply"));
  EXPECT_FALSE(f.log.contains("dropped a late reply"));
  ASSERT_EQ(right.dataArray().size(), 3u);
  EXPECT_EQ(right.dataArray()[0]["txt"], "a0");
  right.refreshFooter()->tap();
  ASSERT_TRUE(f.settle("BHCategoryRightCollectionView: applied reply", 2));
  EXPECT_EQ(right.dataArray().size(), 5u);
  EXPECT_EQ(f.requested(), (std::vector<std::string>{"/cats", "/items?cid=1&p=1", "/items?cid=1&p=2"}));
}

// Only a reply with a "list" array is kept: an error body or a wrong shape
// used to replace the copy the next offline start shows.
TEST(ClassificationPage, OnlyARealReplyReplacesAKeptCopy) {
  for (const char* body : kNotAListShapes) {
    SCOPED_TRACE(body);
    Fixture f(config());
    f.reply("/cats", categories(f));
    f.reply("/items?cid=1&p=1", items(3, {{"num", 3}}));
    f.open("", false, true);
    ASSERT_TRUE(f.settle("BHCategoryRightCollectionView: applied reply"));

    // The wrong shape from each column's address in turn, then both down.
    f.reply("/cats", body);
    f.open("", false, true);
    ASSERT_TRUE(f.settle("BHCategoryLeftTabelView: applied reply", 2));
    f.reply("/cats", categories(f));
    f.reply("/items?cid=1&p=1", body);
    f.log.clear();
    f.open("", false, true);
    ASSERT_TRUE(f.settle("BHCategoryRightCollectionView: applied reply"));
    f.reply("/cats", "down", 503);
    f.reply("/items?cid=1&p=1", "down", 503);
    f.log.clear();
    auto& page = f.open("", false, true);
    ASSERT_TRUE(f.settle("BHCategoryRightCollectionView: applied kept copy"));
    EXPECT_EQ(page.leftView()->numberOfRowsInSection(0), 4);
    EXPECT_EQ(page.rightView()->dataArray().size(), 3u);
  }
}

TEST(ClassificationPage, ItemPicturesTakeTheirOwnSizeAndReusedCellsKeepNoneOfIt) {
  Fixture f(config());
  f.reply("/cats", categories(f));
  f.reply("/items?cid=1&p=1", Value{{"num", 2},
                                    {"list",
                                     {{{"txt", "sized"}, {"width", 60}, {"height", 40}, {"size", "14"}},
                                      {{"txt", "half"}, {"width", 60}, {"height", 0}}}}}
                                  .dump());
  f.reply("/items?cid=2&p=1", Value{{"num", 2}, {"list", {{{"txt", "plain"}}}}}.dump());
  auto& page = f.open();
  ASSERT_TRUE(f.settle("BHCategoryRightCollectionView: applied reply"));
  auto& right = *page.rightView();
  auto cell = [&](int i) {
    return std::dynamic_pointer_cast<BHCategoryRightCollectionCell>(right.cellForItemAtIndexPath({0, i}));
  };
  ASSERT_TRUE(cell(0) && cell(1));
  // Side 137: a 60 × 40 picture centred across, (137 − 20) / 2 down.
  EXPECT_EQ(cell(0)->goodImageView()->frame(), (ui::Rect{38.5, 38.5, 60, 40}));
  EXPECT_EQ(cell(0)->goodNameLabel()->frame(), (ui::Rect{0, 112, 137, 20}));
  EXPECT_EQ(cell(0)->goodNameLabel()->font().pointSize, 14);
  EXPECT_EQ(cell(1)->goodImageView()->frame(), (ui::Rect{12.5, 0, 112, 112}));
  page.leftView()->testSelectRow({0, 1});
  ASSERT_TRUE(f.settle("BHCategoryRightCollectionView: applied reply", 2));
  ASSERT_TRUE(cell(0));
  EXPECT_EQ(cell(0)->goodNameLabel()->text(), "plain");
  EXPECT_EQ(cell(0)->goodImageView()->frame(), (ui::Rect{12.5, 0, 112, 112}));
}

TEST(ClassificationPage, BarGeometry) {
  struct Case {
    const char* profile;
    bool nav;
    double top;
    double bottom;  // the columns' distance from the view's bottom
  };
  const Case cases[] = {
      {"375x667@2x", true, 64, 0}, {"375x667@2x", false, 0, 0}, {"390x844@3x", true, 88, 34}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + (c.nav ? "" : " no bar"));
    Fixture f(config({{"isNativeLinkageNav", c.nav ? "1" : "0"}}), c.profile);
    auto& page = f.open();
    const double h = page.view()->bounds().height();
    EXPECT_EQ(page.navView()->frame().height(), c.top);
    EXPECT_EQ(page.leftView()->frame().minY(), c.top);
    EXPECT_EQ(h - page.rightView()->frame().maxY(), c.bottom);
    EXPECT_EQ(page.rightView()->frame().minX(), 101);
  }
}

TEST(ClassificationPage, BarFunctionsHaveNoCacheClearingAndBrowseTheCategoryAddress) {
  Fixture f(config({{"nativeLinkageNavLeftFuntion", "3"},
                    {"nativeLinkageNavRightFuntion", "4"},
                    {"JSControlOpenUrl", "1"},
                    {"is_clear_cache", "1"}}));
  auto& page = f.open();
  std::vector<std::string> opened;
  AppContext::current().shared<NativePageHost>().openURLWithBrowser = [&](const std::string& url, long) {
    opened.push_back(url);
  };
  f.traces.clear();
  page.navView()->leftButton().sendActions(ui::ControlEvent::TouchUpInside);
  EXPECT_FALSE(f.traces.contains("正在清缓存"));
  page.navView()->rightButton().sendActions(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(opened,
            (std::vector<std::string>{"http://127.0.0.1:" + std::to_string(f.server.port()) + "/cats"}));
  // Function tabs are not for this page.
  f.tc->ctx().notificationCenter().post("TabBarFunctionClick",
                                        Value{{"previousIndex", "0"}, {"function", "3"}});
  EXPECT_FALSE(f.traces.contains("正在清缓存"));
}

}  // namespace
}  // namespace qvb::test
