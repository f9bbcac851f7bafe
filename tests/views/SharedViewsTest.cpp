// The shared views of the tab bar and the navigation bar: the drop-up row,
// the navigation colour holder and the drop-down menu.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/BundleFiles.h"
#include "support/TestContext.h"
#include "ui/Application.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"
#include "views/BHDropUpCell.h"
#include "views/CCNavigationBarMenu.h"
#include "views/NavManager.h"

namespace qvb::test {
namespace {

using fnd::Value;

// The config is captured by value, so the bundle writer does not depend on how long the caller's
// argument lives.
TestContext withConfig(const Value& config) {
  return TestContext([config](const std::filesystem::path& bundle) {
    writeInfoPlist(bundle, Value{{"CFBundleIdentifier", "com.qvb.views"}});
    writeConfig(bundle, config, TestContext::testSettings());
  });
}

TEST(BHDropUpCell, LabelIsOneColumnOfTheEntriesWideAndMadeOnce) {
  struct Case {
    Value tabs;
    double width;
  };
  // Four entries share the 375-point screen, 93.75 each. An empty array, or a "Tabbar" that is not
  // an array, gives the full width, so there is no division by zero.
  for (const auto& c : {Case{Value{1, 2, 3, 4}, 93.75}, Case{Value::array(), 375}, Case{"none", 375}}) {
    TestContext tc = withConfig(Value{{"Tabbar", c.tabs}});
    BHDropUpCell cell;
    auto& label = cell.nameLabel();
    // The label is made on the first call and handed out again afterwards; a second one would
    // cover the first in the cell.
    EXPECT_EQ(&cell.nameLabel(), &label);
    EXPECT_EQ(label.frame(), (ui::Rect{0, 0, c.width, 40}));
    EXPECT_EQ(label.superview(), cell.contentView().get());
    EXPECT_EQ(label.textAlignment(), ui::TextAlignment::Center);
    EXPECT_EQ(label.font().pointSize, 13);
    EXPECT_EQ(label.numberOfLines(), 1);
    EXPECT_EQ(cell.reuseIdentifier(), "BHDropUpCell");
  }
}

TEST(NavManager, OneInstanceEvenUnderConcurrentFirstCalls) {
  TestContext tc;
  // Sized before the threads start, so each thread writes only its own element and no lock is
  // needed.
  std::vector<NavManager*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i, &tc] {
      // Every thread enters the same context, so all eight first calls ask for the instance of one
      // application.
      AppContext::Scope scope(tc.ctx());
      seen[i] = &NavManager::shareInstance();
    });
  // All threads must be joined before `seen` is read, and before the vector of threads is
  // destroyed, which would end the program if one were still joinable.
  for (auto& t : threads) t.join();
  for (auto* p : seen) EXPECT_EQ(p, &NavManager::shareInstance());
  auto& nav = NavManager::shareInstance();
  EXPECT_FALSE(nav.titleColor());
  nav.setBgColor(ui::Color::white());
  EXPECT_EQ(NavManager::shareInstance().bgColor(), ui::Color::white());
}

// The window is built after the context, in member order, and is already key when a test body
// starts. That is the window the menu's dimming view is expected in.
struct Menu : ::testing::Test {
  TestContext tc;
  std::shared_ptr<ui::Window> window = [] {
    auto w = std::make_shared<ui::Window>();
    w->setRootViewController(std::make_shared<ui::ViewController>());
    w->makeKeyAndVisible();
    return w;
  }();
  static std::vector<CCNavigationBarMenuItemPtr> items(int n) {
    std::vector<CCNavigationBarMenuItemPtr> out;
    for (int i = 0; i < n; ++i)
      out.push_back(
          CCNavigationBarMenuItem::navigationBarMenuItemWithImage(nullptr, "Item " + std::to_string(i)));
    return out;
  }
};

TEST_F(Menu, PointerTableAndContentGeometry) {
  auto menu = CCNavigationBarMenu::initWithOrigin({200, 64}, 150);
  // The pointer is 16 wide at x 125, so it ends 9 points short of the menu's right edge at 150. It
  // ends at y = 5 + 12 = 17, where the table begins. Its mask is a triangle with the tip at the
  // middle of the top edge.
  EXPECT_EQ(menu->triangleView()->frame(), (ui::Rect{125, 5, 16, 12}));
  EXPECT_EQ(menu->triangleView()->layer().maskPolygon, (std::vector<ui::Point>{{8, 0}, {0, 12}, {16, 12}}));
  EXPECT_EQ(menu->tableView()->y(), 17);
  menu->setItems(items(3));
  // Three rows of 60 points by default. The content adds the 17 points above the table: 17 + 180 =
  // 197.
  EXPECT_EQ(menu->tableView()->height(), 180);
  EXPECT_EQ(menu->contentView()->frame(), (ui::Rect{200, 64, 150, 197}));
  // Changing the row height after the items are set must resize the table at once: 3 * 30 = 90.
  menu->setRowHeight(30);
  EXPECT_EQ(menu->tableView()->height(), 90);
  menu->setSeparatorColor({0, 0, 1, 1});
  EXPECT_EQ(menu->tableView()->separatorColor(), (ui::Color{0, 0, 1, 1}));
  EXPECT_EQ(menu->maskView()->backgroundColor(), ui::Color::black());
}

TEST_F(Menu, RowsShowTheirItemInRedThirteenPointByDefault) {
  auto menu = CCNavigationBarMenu::initWithOrigin({0, 0}, 200);
  menu->setItems(items(2));
  // The table has to be laid out before it is asked for a cell.
  menu->tableView()->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<CCNavigationBarMenuTableViewCell>(
      menu->tableView()->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->itemTitleLabel().text(), "Item 1");
  EXPECT_EQ(cell->itemTitleLabel().textColor(), (ui::Color{1, 0, 0, 1}));
  EXPECT_EQ(cell->itemTitleLabel().font().pointSize, 13);
  EXPECT_EQ(cell->separatorInset(), (ui::EdgeInsets{0, 10, 0, 10}));
  cell->layoutIfNeeded();
  // The picture is 40 high: the row's 60 less 10 above and 10 below.
  EXPECT_EQ(cell->itemImageView().frame(), (ui::Rect{15, 10, 100, 40}));
}

TEST_F(Menu, ShowFadesInChoosingReportsAndDismissesTapOnDimmingDoesNot) {
  auto menu = CCNavigationBarMenu::initWithOrigin({0, 64}, 200);
  menu->setItems(items(2));
  std::vector<std::string> chosen;
  menu->setDidSelectMenuItem([&chosen](CCNavigationBarMenu&, const CCNavigationBarMenuItemPtr& item) {
    chosen.push_back(item->title);
  });
  menu->show();
  EXPECT_EQ(menu->maskView()->superview(), window.get());
  // The final alphas can be read right after show(), without moving the clock.
  EXPECT_EQ(menu->maskView()->alpha(), 0.2);
  EXPECT_EQ(menu->contentView()->alpha(), 1);
  menu->tableView()->layoutIfNeeded();
  menu->tableView()->testSelectRow({0, 1});
  EXPECT_EQ(chosen, (std::vector<std::string>{"Item 1"}));
  // The row is deselected as part of the choice, so nothing is still marked when the menu is shown
  // again.
  EXPECT_FALSE(menu->tableView()->indexPathForSelectedRow());
  tc.loop().advance(0.15);
  EXPECT_EQ(menu->contentView()->superview(), nullptr);

  // The same menu can be shown again after it was dismissed. This time the dimming is tapped,
  // which closes the menu and leaves the one earlier choice as it was.
  menu->show();
  auto tap = std::dynamic_pointer_cast<ui::TapGestureRecognizer>(menu->maskView()->gestureRecognizers()[0]);
  ASSERT_TRUE(tap->testTap({10, 10}));
  tc.loop().advance(0.15);
  EXPECT_EQ(menu->maskView()->superview(), nullptr);
  EXPECT_EQ(chosen.size(), 1u);
}

}  // namespace
}  // namespace qvb::test
