// The headless table view: rows from a data source, cells made only for what
// is on screen and reused as the offset moves, heights and selection through
// the delegate, separators and footer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/Layer.h"
#include "ui/TableView.h"
#include "ui/UIContext.h"
#include "ui/View.h"

namespace qvb::ui::test {
namespace {

class Cell : public TableViewCell {
 public:
  using TableViewCell::TableViewCell;
  // Lets a test tell a recycled cell from a newly made one.
  int reused = 0;
  void prepareForReuse() override { ++reused; }
};

// Rows of text; row heights from a table, the rest the table's.
class Source : public TableViewDataSource, public TableViewDelegate {
 public:
  // One entry for each section, holding its row count; the default is a single section of 20 rows.
  std::vector<std::int64_t> rows{20};
  std::vector<double> heights;  // by row of section 0, when given
  std::vector<IndexPath> selected;
  std::vector<IndexPath> displayed;

  std::int64_t numberOfSectionsInTableView(TableView&) override {
    return static_cast<std::int64_t>(rows.size());
  }
  std::int64_t tableViewNumberOfRowsInSection(TableView&, std::int64_t s) override {
    return rows[static_cast<std::size_t>(s)];
  }
  TableViewCellPtr tableViewCellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
    // With a class registered, the table makes a cell when it has none to reuse. Null means an
    // unregistered identifier and is passed on as it is.
    auto cell = t.dequeueReusableCell("cell", p);
    // The text is written on each dequeue, because a reused cell may still show the row it served
    // before.
    if (cell) cell->textLabel().setText(std::to_string(p.section) + "." + std::to_string(p.row));
    return cell;
  }
  double tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& p) override {
    // Returning -1 leaves the height to the table. That covers section 0 rows past the end of the
    // list and all other sections: with a table row height of 40, row 1.0 is 40 high.
    return p.section == 0 && static_cast<std::size_t>(p.row) < heights.size()
               ? heights[static_cast<std::size_t>(p.row)]
               : -1;
  }
  void tableViewWillDisplayCell(TableView&, TableViewCell&, const IndexPath& p) override {
    displayed.push_back(p);
  }
  void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& p) override { selected.push_back(p); }
  double header = -1;  // section 0's header height, when given
  double tableViewHeightForHeaderInSection(TableView&, std::int64_t s) override {
    // Here too -1 means the table's own choice, which is 18 in a grouped table and no header in a
    // plain one.
    return s == 0 ? header : -1;
  }
};

struct Table : UiTest {
  // The members declared below are built before this body runs, so both objects exist when they
  // are wired together.
  Table() {
    table->registerCellClass<Cell>("cell");
    // Passed as a weak pointer, so the fixture's source stays the owner and resetting it takes the
    // data away from the table.
    table->setDataSource(std::weak_ptr<TableViewDataSource>(source));
    table->setTableDelegate(source);
  }
  std::shared_ptr<Source> source = std::make_shared<Source>();
  std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, 0, 320, 100}, TableViewStyle::Plain);
  std::string text(const IndexPath& p) {
    auto cell = table->cellForRowAtIndexPath(p);
    // A row without a cell, such as one scrolled out of view, reads as a fixed text, so a failed
    // check shows what was found.
    return cell ? cell->textLabel().text() : "(none)";
  }
};

TEST_F(Table, CellsExistOnlyForVisibleRowsAndAreReusedWhileScrolling) {
  // Rows start at multiples of 44. Row 2 starts at 88 and shows its first 12 points, while row 3
  // would start at 132, below the 100-point view.
  table->reloadData();
  // 100 points of 44-point rows: rows 0, 1 and 2.
  EXPECT_EQ(table->indexPathsForVisibleRows(), (std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}}));
  EXPECT_EQ(table->contentSize(), (Size{320, 20 * 44}));
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->frame(), (Rect{0, 44, 320, 44}));
  // Small steps make rows leave and enter one at a time, with no reload in between. The last
  // offset shows 700 to 800, and row 16 starts at 704.
  for (int y = 0; y <= 700; y += 10) table->setContentOffset({0, static_cast<double>(y)});
  EXPECT_EQ(text({0, 16}), "0.16");
  EXPECT_EQ(text({0, 0}), "(none)");
  // A 100-point view touches at most four 44-point rows: at offset 40 it shows rows 0 to 3. Four
  // cells are therefore enough, provided that cells leaving the view are used again.
  EXPECT_LE(table->cellsMade(), 4u);
  auto cell = std::dynamic_pointer_cast<Cell>(table->cellForRowAtIndexPath({0, 16}));
  EXPECT_GT(cell->reused, 0);
  EXPECT_EQ(cell->superview(), table.get());
}

TEST_F(Table, HeightsFromTheDelegateSectionsAndReload) {
  source->rows = {2, 3};
  source->heights = {30, 10};
  table->setRowHeight(40);
  table->reloadData();
  // Row 0.0 is 30 high, so row 0.1 starts at 30, and section 1 follows at 30 + 10 = 40 with no
  // gap.
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), (Rect{0, 30, 320, 10}));
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), (Rect{0, 40, 320, 40}));
  // Section 1 ends at row 2; asking for a missing row gives an empty rect.
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 3}), Rect{});
  EXPECT_EQ(text({1, 1}), "1.1");
  source->rows = {1};
  table->reloadData();
  EXPECT_EQ(table->numberOfSections(), 1);
  EXPECT_EQ(table->visibleCells().size(), 1u);
  // The first reload showed rows starting at 0, 30, 40 and 80, the fifth lying out of view at 120.
  // The second reload takes its one cell from those four, so none is added.
  EXPECT_EQ(table->cellsMade(), 4u);
}

TEST_F(Table, SelectDriverTellsTheDelegateAndIgnoresMissingRows) {
  table->reloadData();
  table->testSelectRow({0, 1});
  // Neither path exists, as the table has one section of 20 rows. The delegate is not told, and
  // the selection of row 1 stays.
  table->testSelectRow({0, 99});
  table->testSelectRow({3, 0});
  EXPECT_EQ(source->selected, (std::vector<IndexPath>{{0, 1}}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));
  // The selection shows in two places, the cell's flag and the table's path, and both must be
  // cleared together.
  table->deselectRowAtIndexPath({0, 1}, true);
  EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
  EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(Table, SeparatorsFooterAndUnregisteredIdentifiers) {
  source->rows = {2};
  table->setSeparatorInset({0, 10, 0, 10});
  auto footer = std::make_shared<View>(Rect{0, 0, 0, 5});
  table->setTableFooterView(footer);
  table->reloadData();
  // The footer brings only its height. The table puts it after the two rows, at 2 x 44 = 88,
  // stretches it to the full width and adds its 5 points to the content height.
  EXPECT_EQ(footer->frame(), (Rect{0, 88, 320, 5}));
  EXPECT_EQ(table->contentSize().height, 93);
  // Each separator takes the last half point of its row, 44 - 0.5 = 43.5 and 88 - 0.5 = 87.5, the
  // last row included. The insets of 10 on both sides leave 300 of the width.
  EXPECT_EQ(table->separatorRects(), (std::vector<Rect>{{10, 43.5, 300, 0.5}, {10, 87.5, 300, 0.5}}));
  table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
  EXPECT_TRUE(table->separatorRects().empty());
  EXPECT_EQ(table->dequeueReusableCell("other"), nullptr);
  // A data source that has gone leaves the table empty.
  source.reset();
  table->reloadData();
  EXPECT_EQ(table->numberOfSections(), 0);
}

TEST_F(Table, GroupedSectionsAreSetApartByHeaderAndFooterGaps) {
  // Takes the place of the fixture's plain table, so the registration and wiring have to be
  // repeated. At 400 points high it shows both sections whole, which gives row 1.0 a cell to
  // check.
  table = std::make_shared<TableView>(Rect{0, 0, 320, 400}, TableViewStyle::Grouped);
  table->registerCellClass<Cell>("cell");
  table->setDataSource(std::weak_ptr<TableViewDataSource>(source));
  table->setTableDelegate(source);
  source->rows = {2, 1};
  source->header = 20;
  table->reloadData();
  // Section 0: header 20 (the delegate's), rows at 20 and 64, footer 18;
  // section 1: header 18 (the grouped default) from 126.
  EXPECT_EQ(table->rectForHeaderInSection(0), (Rect{0, 0, 320, 20}));
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), (Rect{0, 64, 320, 44}));
  EXPECT_EQ(table->rectForFooterInSection(0), (Rect{0, 108, 320, 18}));
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), (Rect{0, 144, 320, 44}));
  EXPECT_EQ(table->cellForRowAtIndexPath({1, 0})->frame(), (Rect{0, 144, 320, 44}));
  // The gap after the last section counts towards the content height as well.
  EXPECT_EQ(table->contentSize().height, 144 + 44 + 18);
  EXPECT_EQ(table->rectForHeaderInSection(2), Rect{});
  // A plain table has no gaps unless the delegate asks for one.
  source->header = -1;
  auto plain = std::make_shared<TableView>(Rect{0, 0, 320, 400}, TableViewStyle::Plain);
  plain->registerCellClass<Cell>("cell");
  plain->setDataSource(std::weak_ptr<TableViewDataSource>(source));
  plain->setTableDelegate(source);
  plain->reloadData();
  // Without gaps section 1 starts right after two rows, at 88 instead of 144.
  EXPECT_EQ(plain->rectForRowAtIndexPath({1, 0}), (Rect{0, 88, 320, 44}));
}

TEST_F(Table, ResizingShowsMoreRowsAfterLayout) {
  table->reloadData();
  // 200 points reach into row 4, which starts at 176, so five rows show. The layout pass must run
  // before the cells are counted.
  table->setFrame({0, 0, 320, 200});
  table->layoutIfNeeded();
  EXPECT_EQ(table->visibleCells().size(), 5u);
}

// ---- Traces, animation records, layer mask ----

TEST_F(UiTest, NamedViewTracesHiddenFrameAndColourChanges) {
  auto bar = std::make_shared<View>(Rect{0, 618, 375, 49});
  View unnamed;
  // Has no trace name, so this change must leave no line in the list below.
  unnamed.setHidden(true);
  bar->setTraceName("tabbar");
  bar->setHidden(true);
  // Setting the value a view already has writes nothing, and the same goes for the repeated frame
  // and colour below.
  bar->setHidden(true);
  bar->setFrame({0, 618, 375, 49});
  // Moving or resizing by a single value still traces the whole frame, as x, y, width and height.
  bar->setY(667);
  bar->setBackgroundColor({1, 0, 0, 0.5});
  bar->setBackgroundColor({1, 0, 0, 0.5});
  bar->setHeight(93.75);
  EXPECT_EQ(traces.lines(),
            (std::vector<std::string>{"view tabbar hidden=1", "view tabbar frame=0,667,375,49",
                                      "view tabbar color=1,0,0,0.5", "view tabbar frame=0,667,375,93.75"}));
}

TEST_F(UiTest, StatusBarChangesAreTraced) {
  auto& app = ctx->application();
  app.setStatusBarHidden(true);
  // Not a change, so the two calls with true leave one line between them.
  app.setStatusBarHidden(true);
  app.setStatusBarHidden(false);
  app.setStatusBarStyle(StatusBarStyle::LightContent);
  app.setStatusBarStyle(StatusBarStyle::DarkContent);
  app.setStatusBarStyle(StatusBarStyle::Default);
  EXPECT_EQ(traces.lines(),
            (std::vector<std::string>{"statusbar hidden=1", "statusbar hidden=0", "statusbar style=light",
                                      "statusbar style=dark", "statusbar style=default"}));
}

TEST_F(UiTest, AnimationsRecordDurationAndDelay) {
  View v;
  // Capturing a local by reference works because the change runs inside the call, not later on the
  // loop.
  View::animate(0.3, [&v] { v.setAlpha(0); });
  // Both functions are empty here, and the animation is still recorded, with a duration of 0.2 and
  // a delay of 0.1.
  Animation::animate(0.2, 0.1, {}, {});
  ASSERT_EQ(ctx->animationRecords().size(), 2u);
  EXPECT_EQ(ctx->animationRecords()[0].duration, 0.3);
  EXPECT_EQ(ctx->animationRecords()[1].delay, 0.1);
  ctx->clearAnimationRecords();
  EXPECT_TRUE(ctx->animationRecords().empty());
}

}  // namespace
}  // namespace qvb::ui::test
