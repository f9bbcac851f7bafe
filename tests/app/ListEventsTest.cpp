// What a person does on a list: tap-item, tap-row, pull-down, scroll-end
// and back act on the front-most list or navigation stack on screen, and
// refuse when there is none or the index names nothing.

#include <gtest/gtest.h>

#include <memory>

#include "EventsFixture.h"
#include "app/EventRunner.h"
#include "foundation/Log.h"
#include "ui/CollectionView.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/UiFixture.h"
#include "ui/Window.h"

namespace qvb::app {
namespace {

// Puts a table and a collection view side by side on one page and drives them with scripted
// gestures. The data sources and delegates here write a trace line for each selection, pull and
// drag, so the returned lines show which list was reached. One test runs in stages on the same
// page: no lists, both lists, a list nested in a cell, a hidden list, then a second page to go
// back from. The stages build on each other and cannot be reordered.
struct Items : ui::CollectionViewDataSource, ui::CollectionViewDelegateFlowLayout {
  std::int64_t collectionViewNumberOfItemsInSection(ui::CollectionView&, std::int64_t) override { return 30; }
  ui::CollectionViewCellPtr collectionViewCellForItemAtIndexPath(ui::CollectionView& cv,
                                                                 const ui::IndexPath& p) override {
    // Works only for a view that has registered a cell class under "c", as both collection views
    // below do before they reload.
    return cv.dequeueReusableCellWithReuseIdentifier("c", p);
  }
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& p) override {
    // The section is left out of the line, which is enough here because the taps that succeed are
    // in section 0.
    fnd::trace("item " + std::to_string(p.row));
  }
  void scrollViewDidScroll(ui::ScrollView& s) override {
    // The refresh header below is 50 high, so an offset under -60 means the pull went past the
    // whole header.
    if (s.contentOffset().y < -60) fnd::trace("pulled");
  }
  void scrollViewDidEndDragging(ui::ScrollView& s, bool) override {
    fnd::trace("dragged to " + std::to_string(static_cast<int>(s.contentOffset().y)));
  }
};

// A strip of items inside one of the list's items.
struct Strip : Items {
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& p) override {
    // Another word than "item", so that the trace tells whether the strip or the list around it
    // took the tap.
    fnd::trace("strip " + std::to_string(p.row));
  }
};

struct Rows : ui::TableViewDataSource, ui::TableViewDelegate {
  // Valid rows are 0 to 2, which makes tap-row 3 the first index to be refused.
  std::int64_t tableViewNumberOfRowsInSection(ui::TableView&, std::int64_t) override { return 3; }
  ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return std::make_shared<ui::TableViewCell>();
  }
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
    fnd::trace("row " + std::to_string(p.row));
  }
};

class ListEventsTest : public test::EventsTest {
 protected:
  // The member initializer has already built nav with one empty page, so it can become the
  // window's root here.
  ListEventsTest() {
    window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::NavigationController> nav =
      std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
};

TEST_F(ListEventsTest, ListEventsActOnTheFrontMostListAndRefuseOtherwise) {
  // The page is still empty, so there is no list to act on, and the stack holds a single page, so
  // back has nothing to return to.
  auto none = run("tap-item 0\ntap-row 0\npull-down\nscroll-end\nback\n");
  EXPECT_TRUE(has(none, "event refused tap-item 0: no collection view on screen"));
  EXPECT_TRUE(has(none, "event refused tap-row 0: no table view on screen"));
  EXPECT_TRUE(has(none, "event refused pull-down: no list on screen"));
  EXPECT_TRUE(has(none, "event refused back: the page on screen is the first of its stack"));

  auto page = nav->viewControllers()[0]->view();
  auto items = std::make_shared<Items>();
  auto rows = std::make_shared<Rows>();
  auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, 100, 600}, ui::TableViewStyle::Plain);
  // The data source is passed as a weak pointer; the local rows keeps the object alive for the
  // rest of the test. The same goes for items and stripItems.
  table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(rows));
  table->setTableDelegate(rows);
  // The list starts at x = 100, where the table ends, so neither covers the other and both count
  // as on screen.
  auto cv = std::make_shared<ui::CollectionView>(ui::Rect{100, 0, 275, 600}, ui::CollectionViewFlowLayout{});
  cv->registerCellClass<ui::CollectionViewCell>("c");
  cv->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(items));
  cv->setCollectionDelegate(items);
  cv->setRefreshHeader(std::make_shared<ui::View>(ui::Rect{0, 0, 10, 50}));
  page->addSubview(table);
  page->addSubview(cv);
  cv->reloadData();
  table->reloadData();
  // A bare index means section 0. 0.40 is well formed but names no item, since the section has 30,
  // numbered 0 to 29; x is no index at all. The two get different reasons.
  auto lines = run("tap-item 3\ntap-item 0.40\ntap-item x\ntap-row 2\ntap-row 3\npull-down\nscroll-end\n");
  EXPECT_TRUE(has(lines, "item 3"));
  EXPECT_TRUE(has(lines, "event refused tap-item 0.40: the collection view on screen has no item 0.40"));
  EXPECT_TRUE(has(lines, "event refused tap-item x: tap-item needs an item index, or SECTION.INDEX"));
  EXPECT_TRUE(has(lines, "row 2"));
  EXPECT_TRUE(has(lines, "event refused tap-row 3: the table view on screen has no row 3"));
  EXPECT_TRUE(has(lines, "pulled"));
  const int end = static_cast<int>(cv->maximumContentOffset().y);
  // The drag is let go 30 points past the last valid offset, and the check after it shows that the
  // list then settles back at its end.
  EXPECT_TRUE(has(lines, "dragged to " + std::to_string(end + 30)));
  EXPECT_EQ(cv->contentOffset().y, end);
  // A strip inside an item is part of that item: the list's own item is tapped.
  auto stripItems = std::make_shared<Strip>();
  auto strip = std::make_shared<ui::CollectionView>(ui::Rect{0, 0, 100, 40}, ui::CollectionViewFlowLayout{});
  strip->registerCellClass<ui::CollectionViewCell>("c");
  strip->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(stripItems));
  strip->setCollectionDelegate(stripItems);
  // A cell is returned only if the list has one for that item, so the test stops here rather than
  // use a null pointer.
  auto first = cv->cellForItemAtIndexPath({0, 0});
  ASSERT_TRUE(first);
  first->contentView()->addSubview(strip);
  strip->reloadData();
  // The strip has 30 items too, so item 1 exists in both views. The absence of "strip 1" is what
  // proves the outer list was chosen.
  auto tapped = run("tap-item 1\n");
  EXPECT_TRUE(has(tapped, "item 1"));
  EXPECT_FALSE(has(tapped, "strip 1"));
  // A hidden list is not on screen.
  cv->setHidden(true);
  // Hiding the list also takes the strip inside it off screen, and the table that remains visible
  // does not serve tap-item.
  EXPECT_TRUE(has(run("tap-item 0\n"), "event refused tap-item 0: no collection view on screen"));

  // Pushed without animation, so the second page is in place before the script runs; back must
  // bring the stack from two pages to one.
  nav->pushViewController(std::make_shared<ui::ViewController>(), false);
  EXPECT_TRUE(has(run("back\n"), "event back"));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace
}  // namespace qvb::app
