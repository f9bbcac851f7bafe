// The picture cells: grid geometry and counts, taps on touch-down, the
// banner's index, the icon's geometry and the image row's reuse.

#include <gtest/gtest.h>

#include "HomePageFixture.h"
#include "pages/HomeCells.h"
#include "pages/PictureCells.h"

namespace qvb::test {
namespace {

using fnd::Value;

// Design width 375 with both scales at 1, so block sizes pass into frames unchanged.
const LayoutMetrics kDesign{375, 1, 1};

// Runs a JSON array of blocks through the real layout builder, so the cells get their models in
// the form the builder produces.
std::vector<LayoutBlockEntry> build(const char* json) {
  std::vector<LayoutBlockEntry> out;
  LayoutBuilder(kDesign).dealDataWithArray(Value::parse(json), out);
  return out;
}

// One recorder serves as delegate for three kinds of cell; the prefix "4:", "3:" or "b:" tells
// which callback was used.
class Links : public FourMapViewDelegate, public ThreeMapViewDelegate, public PageScrollViewDelegate {
 public:
  std::vector<std::string> seen;
  void didSelectFourMapViewItem(const std::string& link) override { seen.push_back("4:" + link); }
  void didSelectThreeMapViewItem(const std::string& link) override { seen.push_back("3:" + link); }
  void didSelectQuartetViewItem(const PageItemModel& item) override { seen.push_back("b:" + item.link); }
};

// Frames come in the order the items were added, which is also the order of the pictures in the
// list.
std::vector<ui::Rect> itemFrames(ui::CollectionViewCell& cell) {
  std::vector<ui::Rect> out;
  for (const auto& v : cell.contentView()->subviews()) out.push_back(v->frame());
  return out;
}

// Makes a block of any count and type, whatever the name says. Links run l0, l1 and so on, so a
// tap can be traced to its picture, and the title colour is left empty on purpose.
std::string fourPictures(int n, const char* type = "img4") {
  std::string list;
  for (int i = 0; i < n; ++i)
    list += std::string(i ? "," : "") + R"({"imgurl":"","link":"l)" + std::to_string(i) +
            R"(","title":"t","titlecolor":"","titlesize":14})";
  return std::string(R"([{"type":")") + type + R"(","list":[)" + list + "]}]";
}

TEST(PictureCells, GridsDrawOnlyTheirCounts) {
  TestContext tc;
  auto links = std::make_shared<Links>();
  struct Case {
    int pictures;
    const char* type;
    std::vector<ui::Rect> frames;
  };
  // Each column is 375 / 2 = 187.5 wide. A four-picture grid draws nothing unless it has exactly
  // four. A three-picture grid needs at least three and ignores a fourth. "img3right" puts the
  // tall picture first, at the left; "img3left" puts it last, at the right.
  const Case cases[] = {
      {4,
       "img4",
       {{0, 0, 187.5, 100}, {187.5, 0, 187.5, 100}, {0, 100, 187.5, 100}, {187.5, 100, 187.5, 100}}},
      {3, "img4", {}},
      {5, "img4", {}},
      {4, "img3right", {{0, 0, 187.5, 200}, {187.5, 0, 187.5, 100}, {187.5, 100, 187.5, 100}}},
      {3, "img3left", {{0, 0, 187.5, 100}, {0, 100, 187.5, 100}, {187.5, 0, 187.5, 200}}},
      {2, "img3left", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pictures) + " " + c.type);
    auto entry = build(fourPictures(c.pictures, c.type).c_str()).at(0);
    std::shared_ptr<ui::CollectionViewCell> cell;
    // The builder's type name decides the cell; both kinds take their model and delegate before
    // they are drawn.
    if (entry.type == "FourMapModel") {
      auto four = std::make_shared<FourMapCollectionViewCell>();
      four->setModel(entry.as<MapModel>());
      four->setDelegate(links);
      four->drawNavigationView(kDesign);
      cell = four;
    } else {
      auto three = std::make_shared<ThreeMapCollectionViewCell>();
      three->setModel(entry.as<MapModel>());
      three->setDelegate(links);
      three->drawNavigationView(kDesign);
      cell = three;
    }
    EXPECT_EQ(itemFrames(*cell), c.frames);
    // A wrong count leaves no item to inspect or tap.
    if (c.frames.empty()) continue;
    auto item = std::dynamic_pointer_cast<MultiMapItemView>(cell->contentView()->subviews()[1]);
    // The caption lies over the picture's foot; an empty colour hides it.
    auto caption = std::dynamic_pointer_cast<ui::Label>(item->subviews()[1]);
    // The caption ends 8 points above the picture's foot, at 92 in these 100-point items.
    EXPECT_EQ(caption->frame().maxY(), item->bounds().height() - 8);
    EXPECT_EQ(caption->textColor(), ui::Color::clear());
    // The recorder is shared by all the cases, so the last case's tap is removed first.
    links->seen.clear();
    // No touch end follows: the press alone must report the link, and the second item's link is
    // l1.
    item->touchesBegan();
    EXPECT_EQ(links->seen,
              (std::vector<std::string>{std::string(entry.type == "FourMapModel" ? "4:" : "3:") + "l1"}));
  }
}

TEST(PictureCells, BannerReportsTheTappedItem) {
  TestContext tc;
  auto links = std::make_shared<Links>();
  auto entry =
      build(
          R"([{"type":"banner","height":150,"list":[{"imgurl":"a","link":"x"},{"link":"y"},{"link":"z"}]}])")
          .at(0);
  PageScrollCollectionViewCell cell;
  // The last metric scales heights: 150 becomes 300 while the width stays 375.
  cell.setModel(entry.as<PageScrollModel>(), {375, 1, 2});
  cell.setDelegate(links);
  EXPECT_EQ(cell.cycleScrollView().frame(), (ui::Rect{0, 0, 375, 300}));
  EXPECT_EQ(cell.cycleScrollView().imageViews().size(), 3u);
  cell.cycleScrollView().testTapItem(2);
  // Index 3 is one past the last of three items and must be ignored, so only the tap on index 2 is
  // reported.
  cell.cycleScrollView().testTapItem(3);
  EXPECT_EQ(links->seen, (std::vector<std::string>{"b:z"}));
}

TEST(PictureCells, IconGeometryFollowsTheDesign) {
  TestContext tc;
  auto entry = build(R"([{"type":"gongge","num":4,"list":[{"width":50,"height":50,"titlesize":"13",
      "titlecolor":"#FF0000"},{"width":60,"height":40,"titlecolor":"12345"},{"titlecolor":"1234567"}]}])")
                   .at(0);
  // Draws the nth icon in a new cell and returns its item view. The cell itself is gone
  // afterwards; the shared pointer keeps the item and its subviews alive.
  auto draw = [&](std::size_t n) {
    auto cell = std::make_shared<NavigationCollectionViewCell>();
    cell->setModel(std::dynamic_pointer_cast<const NavigationModel>(entry.modelAt(n)));
    cell->drawNavigationView(kDesign);
    return cell->contentView()->subviews().at(0);
  };
  auto item = draw(0);
  // Four to a row is 375 / 4 = 93.75, cut to a whole 93.
  EXPECT_EQ(item->frame(), (ui::Rect{0, 0, 93, 90}));
  // Centred in the item: (93 - 50) / 2 = 21.5. The caption starts 2 points under the picture, at
  // 12 + 50 + 2 = 64.
  EXPECT_EQ(item->subviews()[0]->frame(), (ui::Rect{21.5, 12, 50, 50}));
  EXPECT_EQ(item->subviews()[0]->cornerRadius(), 2.5);
  auto caption = std::dynamic_pointer_cast<ui::Label>(item->subviews()[1]);
  EXPECT_EQ(caption->frame(), (ui::Rect{0, 64, 93, 30}));
  EXPECT_EQ(caption->font().pointSize, 13);
  EXPECT_EQ(caption->textColor(), ui::Color::rgb255(255, 0, 0));
  // Five digits are too few for a colour and give a clear one, which hides the caption; too many
  // digits are treated differently below.
  EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(draw(1)->subviews()[1])->textColor(), ui::Color::clear());
  EXPECT_EQ(draw(1)->subviews()[0]->frame().size, (ui::Size{60, 40}));
  // Seven digits give no colour: the label keeps its own.
  EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(draw(2)->subviews()[1])->textColor(), ui::Color::black());
}

TEST(PictureCells, AReusedRowPictureTakesItsNewRowsSizeAndLook) {
  HomePageFixture f;
  f.reply(R"({"all_data":[{"type":"imgrow","radius":"1","height":80,"list":[{"img":"a"},{"img":"b"}]},
                          {"type":"imgrow","height":40,"list":[{"img":"c"},{"img":"d"},{"img":"e"}]}]})");
  auto& page = f.open();
  ASSERT_TRUE(f.settle());
  auto& cv = *page.collectionView();
  auto first = std::dynamic_pointer_cast<ImgRowCollectionViewCell>(cv.cellForItemAtIndexPath({0, 0}));
  ASSERT_TRUE(first);
  // The first block sets its radius flag to "1", which gives its cells corners of 10 points.
  EXPECT_EQ(first->contentView()->cornerRadius(), 10);
  auto later = std::dynamic_pointer_cast<ImgRowCollectionViewCell>(cv.cellForItemAtIndexPath({1, 2}));
  ASSERT_TRUE(later);
  // Laid out by hand so that the picture's frame is up to date before it is read.
  later->layoutSubviews();
  // Three pictures share the second block's row, 375 / 3 = 125 each, at that block's height of 40.
  // With no radius in the block the corners must go back to 0, or a reused cell would keep the
  // first block's 10.
  EXPECT_EQ(later->imgView()->frame(), (ui::Rect{0, 0, 125, 40}));
  EXPECT_EQ(later->contentView()->cornerRadius(), 0);
  EXPECT_EQ(later->imgView()->backgroundColor(), ui::Color::rgb255(255, 0, 0));
}

}  // namespace
}  // namespace qvb::test
