// The headless collection view: the flow layout's line rules, headers and
// insets, cells only for what is on screen, reuse as the offset moves.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "ui/CollectionView.h"

namespace qvb::ui::test {
namespace {

class Cell : public CollectionViewCell {
 public:
  // Goes up each time the view hands this cell out again, which lets a test tell a recycled cell
  // from a new one.
  int reused = 0;
  void prepareForReuse() override { ++reused; }
};

// Sections of items of given sizes, insets and gaps.
class Source : public CollectionViewDataSource, public CollectionViewDelegateFlowLayout {
 public:
  // One section as the layout sees it: sizes has one entry per item and so also sets the item
  // count, and header is a height, with 0 for a section that shows none.
  struct Sec {
    std::vector<Size> sizes;
    EdgeInsets inset;
    double itemGap = 0, lineGap = 0, header = 0;
  };
  // Read on each callback. A test edits it first and then tells the view by a reload or an insert;
  // until then the view keeps its earlier layout.
  std::vector<Sec> sections;
  std::vector<IndexPath> selected;

  std::int64_t numberOfSectionsInCollectionView(CollectionView&) override {
    return static_cast<std::int64_t>(sections.size());
  }
  std::int64_t collectionViewNumberOfItemsInSection(CollectionView&, std::int64_t s) override {
    return static_cast<std::int64_t>(sec(s).sizes.size());
  }
  CollectionViewCellPtr collectionViewCellForItemAtIndexPath(CollectionView& c, const IndexPath& p) override {
    return c.dequeueReusableCellWithReuseIdentifier("cell", p);
  }
  CollectionReusableViewPtr collectionViewViewForSupplementaryElementOfKind(CollectionView& c,
                                                                            const std::string& kind,
                                                                            const IndexPath& p) override {
    return c.dequeueReusableSupplementaryViewOfKind(kind, "header", p);
  }
  std::optional<Size> collectionViewSizeForItemAtIndexPath(CollectionView&, const IndexPath& p) override {
    return sec(p.section).sizes[static_cast<std::size_t>(p.row)];
  }
  std::optional<EdgeInsets> collectionViewInsetForSectionAtIndex(CollectionView&, std::int64_t s) override {
    return sec(s).inset;
  }
  double collectionViewMinimumLineSpacingForSectionAtIndex(CollectionView&, std::int64_t s) override {
    return sec(s).lineGap;
  }
  double collectionViewMinimumInteritemSpacingForSectionAtIndex(CollectionView&, std::int64_t s) override {
    return sec(s).itemGap;
  }
  std::optional<Size> collectionViewReferenceSizeForHeaderInSection(CollectionView& c,
                                                                    std::int64_t s) override {
    // The header takes the full width of the view, whatever the section's insets are.
    return Size{c.bounds().width(), sec(s).header};
  }
  void collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath& p) override {
    selected.push_back(p);
  }

 private:
  // The index must lie within sections; the view passes back indexes taken from the count given
  // above.
  const Sec& sec(std::int64_t s) const { return sections[static_cast<std::size_t>(s)]; }
};

struct Collection : UiTest {
  // The cell class and header factory are registered under the same identifiers that Source
  // dequeues with, and this has to happen before the first reload asks for cells. The data source
  // is passed as a weak pointer, so the source member is what keeps it alive.
  Collection() {
    view->registerCellClass<Cell>("cell");
    view->registerSupplementaryViewClass(kCollectionElementKindSectionHeader, "header",
                                         [] { return std::make_shared<CollectionReusableView>(); });
    view->setDataSource(std::weak_ptr<CollectionViewDataSource>(source));
    view->setCollectionDelegate(source);
  }
  std::vector<Rect> frames(std::int64_t s) {
    std::vector<Rect> out;
    // Counts items as the view knows them, not as the source does, so after an insert the length
    // of the result also shows whether the view took the new items in.
    for (std::int64_t i = 0; i < view->numberOfItemsInSection(s); ++i)
      out.push_back(view->frameForItemAtIndexPath({s, i}));
    return out;
  }
  std::shared_ptr<Source> source = std::make_shared<Source>();
  std::shared_ptr<CollectionView> view =
      std::make_shared<CollectionView>(Rect{0, 0, 375, 667}, CollectionViewFlowLayout{});
};

TEST_F(Collection, LinesSpreadTheirSpareWidthAndCentreALoneItem) {
  source->sections = {
      // A screen-wide banner in a 5-point-inset section.
      {{{375, 150}}, {0, 5, 0, 5}, 10, 10, 0},
      // Five 93-point icons, no gaps: a full line spread over 375, then one left.
      {{{93, 80}, {93, 80}, {93, 80}, {93, 80}, {93, 80}}, {}, 0, 0, 10},
      // Two goods cells of 177.5 with a 10-point gap in 5-point insets: one line, left at 5.
      {{{177.5, 310}, {177.5, 310}}, {0, 5, 0, 5}, 10, 10, 10},
      // Three of 150 in 365: two fit a line (spread), the last alone on the last line.
      {{{150, 20}, {150, 30}, {150, 20}}, {0, 5, 0, 5}, 10, 10, 0},
  };
  view->reloadData();
  // The banner is wider than the 365 points between the insets. Centring gives 5 + (365 - 375) / 2
  // = 0, so it fills the screen edge to edge.
  EXPECT_EQ(frames(0), (std::vector<Rect>{{0, 0, 375, 150}}));
  EXPECT_EQ(view->frameForHeaderInSection(1), (Rect{0, 150, 375, 10}));
  // Four icons take 372 of 375 points, and the spare 3 are shared by three gaps, which puts the
  // icons 94 apart. The fifth is on the last line, which is not spread, and starts at 0.
  EXPECT_EQ(
      frames(1),
      (std::vector<Rect>{
          {0, 160, 93, 80}, {94, 160, 93, 80}, {188, 160, 93, 80}, {282, 160, 93, 80}, {0, 240, 93, 80}}));
  // Two cells and the gap make 177.5 + 10 + 177.5 = 365, exactly the width between the insets.
  // Their top is the end of section 1 at 320 plus the 10-point header.
  EXPECT_EQ(frames(2), (std::vector<Rect>{{5, 330, 177.5, 310}, {192.5, 330, 177.5, 310}}));
  // Items are centred in the taller line; the lone last item starts at the inset.
  EXPECT_EQ(frames(3), (std::vector<Rect>{{5, 645, 150, 20}, {220, 640, 150, 30}, {5, 680, 150, 20}}));
  // The last line starts at 640 + 30 + 10 = 680 and is 20 high, which gives 700.
  EXPECT_EQ(view->contentSize(), (Size{375, 700}));
  EXPECT_TRUE(traces.contains("collection reload sections=4"));
  EXPECT_TRUE(traces.contains("collection section 1 items=5 first=0,160 93x80"));
  EXPECT_TRUE(traces.contains("collection cell 0.0 cell 0,0 375x150"));
  EXPECT_NE(view->headerInSection(1), nullptr);
}

TEST_F(Collection, BadSizesLayOutAsZero) {
  // A negative, a NaN and an infinite measure sit beside a valid item; a bad value carried into
  // the sums would spoil the positions of what follows.
  source->sections = {{{{-5, 10}, {std::nan(""), HUGE_VAL}, {10, 10}}, {}, 0, 0, 0}};
  // The capture has to be in place before the reload, since the message is logged while the layout
  // is computed.
  qvb::test::LogCapture logs{qvb::test::LogCapture::Log};
  view->reloadData();
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 0}).width(), 0);
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 1}).size, (Size{0, 0}));
  EXPECT_TRUE(logs.contains("collection view: item width -5 laid out as 0"));
}

TEST_F(Collection, ALongPageMakesOnlyOnScreenCellsAndReusesThem) {
  Source::Sec sec;
  for (int i = 0; i < 1000; ++i) sec.sizes.push_back({375, 100});
  source->sections = {sec};
  view->reloadData();
  // A 667-point view at offset 0 touches rows 0 to 6, the last one partly.
  EXPECT_EQ(view->visibleCells().size(), 7u);
  // Moves 2.5 rows at a time, so most of the visible rows stay while a few leave at the top and
  // others enter below. At offset 250 the view spans 250 to 917 and touches the eight rows 2 to 9,
  // hence a limit just above that on the cells ever made.
  for (double y = 0; y <= 50000; y += 250) view->setContentOffset({0, y});
  EXPECT_LE(view->cellsMade(), 10u);
  auto cell = std::dynamic_pointer_cast<Cell>(view->cellForItemAtIndexPath({0, 500}));
  ASSERT_NE(cell, nullptr);
  EXPECT_GT(cell->reused, 0);
  // Frames are in content coordinates: row 500 lies at 500 * 100 whatever the offset is.
  EXPECT_EQ(cell->frame(), (Rect{0, 50000, 375, 100}));
  EXPECT_EQ(view->cellForItemAtIndexPath({0, 0}), nullptr);

  view->testSelectItem({0, 3});
  // The last valid row is 999, so this selection is ignored and the delegate hears of row 3 alone.
  view->testSelectItem({0, 1000});
  EXPECT_EQ(source->selected, (std::vector<IndexPath>{{0, 3}}));
  source->sections.clear();
  view->reloadData();
  EXPECT_TRUE(view->visibleCells().empty());
  EXPECT_EQ(view->contentSize().height, 0);
}

TEST_F(Collection, AppendedItemsAreInsertedWithoutRemakingTheCellsOnScreen) {
  Source::Sec sec;
  sec.itemGap = 5;
  sec.sizes = {{100, 100}, {100, 100}, {100, 100}};
  source->sections = {sec};
  view->reloadData();
  auto first = view->cellForItemAtIndexPath({0, 0});
  // The old last line is justified once more items follow it.
  source->sections[0].sizes.push_back({100, 100});
  // The source grows before the view is told, because the view compares the inserted paths with
  // the new count: 3 items plus paths 3 and 4 must give 5.
  source->sections[0].sizes.push_back({100, 50});
  traces.clear();
  view->insertItemsAtIndexPaths({{0, 3}, {0, 4}});
  EXPECT_TRUE(traces.contains("collection insert 0 items=2"));
  EXPECT_FALSE(traces.contains("collection reload"));
  // The same cell object is still there, so the cells on screen were moved and not made again.
  EXPECT_EQ(view->cellForItemAtIndexPath({0, 0}), first);
  EXPECT_EQ(frames(0), (std::vector<Rect>{{0, 0, 100, 100},
                                          {137.5, 0, 100, 100},
                                          {275, 0, 100, 100},
                                          {0, 100, 100, 100},
                                          {105, 125, 100, 50}}));
  EXPECT_EQ(view->contentSize().height, 200);
  EXPECT_EQ(view->visibleCells().size(), 5u);
  // Not an append, or counts that do not match: a reload.
  for (const std::vector<IndexPath>& paths :
       std::vector<std::vector<IndexPath>>{{{0, 0}}, {{0, 9}}, {{1, 0}}}) {
    // One item is added per round, so in the first round the matching path would be {0, 5}. The
    // three paths tried are a front insert, an index past the end and a section that does not
    // exist.
    source->sections[0].sizes.push_back({10, 10});
    traces.clear();
    view->insertItemsAtIndexPaths(paths);
    EXPECT_TRUE(traces.contains("collection reload sections=1"));
    // The reload asks the source again, so the view's count is right even though the path was
    // wrong.
    EXPECT_EQ(view->numberOfItemsInSection(0), static_cast<std::int64_t>(source->sections[0].sizes.size()));
  }
}

}  // namespace
}  // namespace qvb::ui::test
