// The member page's cells on a 375-point screen at scale 1: the header's
// top buttons, tags, two layouts and rows rebuilt per model; the strip's
// badges; the list row laid out from its own model when reused.

#include <gtest/gtest.h>

#include "pages/PersonCells.h"
#include "services/social/UserManager.h"
#include "support/BundleFiles.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/TextMeasure.h"

namespace qvb::test {
namespace {

using fnd::Value;

// Pairs a live context with page metrics for one cell test. The config callback captures the
// constructor's parameter by reference, so it has to run before this constructor returns.
struct Cells {
  explicit Cells(Value config = Value::object())
      : tc([&](const std::filesystem::path& b) { writeConfig(b, config); }) {}
  TestContext tc;
  // With both scales at 1, the sizes in a model come out as the same number of points in the
  // frames below.
  PageMetrics m{375, 1, 1};
};

PersonTopModel topModel(const char* json) { return PersonTopModel::from(*fnd::parseJson(json)); }

// Sizes beyond a float, negative or not numbers read 0; huge ones 10,000.
TEST(MemberModels, ServerSizesAreBounded) {
  // 1e39 is past the largest float (about 3.4e38) and reads 0, both as a number and as the text
  // "1e39". 20000 is finite, so it is cut to 10000 instead, and 12.5 keeps its fraction.
  auto top = topModel(R"({"topbtns":[{"width":1e39,"height":-1}],"usign":[{"size":"nan"}],
                          "btns":[{"width":20000,"height":"1e39","size":"-3","size1":12.5}]})");
  ASSERT_EQ(top.topbtnsModelArray.size(), 1u);
  EXPECT_EQ(top.topbtnsModelArray[0].width, 0);
  EXPECT_EQ(top.topbtnsModelArray[0].height, 0);
  ASSERT_EQ(top.topUsignModelArray.size(), 1u);
  EXPECT_EQ(top.topUsignModelArray[0].size, 0);
  ASSERT_EQ(top.btnsModelArray.size(), 1u);
  EXPECT_EQ(top.btnsModelArray[0].width, 10000);
  EXPECT_EQ(top.btnsModelArray[0].height, 0);
  EXPECT_EQ(top.btnsModelArray[0].size, 0);
  EXPECT_EQ(top.btnsModelArray[0].size1, 12.5);
  // Row models bound their picture sizes the same way: only the 30 is in range and comes through
  // unchanged.
  auto row = PersonViewModel::from(
      *fnd::parseJson(R"({"imgleftwidth":1e39,"imgleftheight":30,"imgrightheight":-5})"));
  EXPECT_EQ(row.imgleftwidth, 0);
  EXPECT_EQ(row.imgleftheight, 30);
  EXPECT_EQ(row.imgrightheight, 0);
}

TEST(MemberHeader, TopButtonsAreRightAlignedWithFivePointGapsAndTagsFollowTheirText) {
  Cells c;
  // The header reads the login state from the shared UserManager, not from its model, so it is set
  // before setModel.
  UserManager::shareInstance().setIsLogin(true);
  auto cell = std::make_shared<PersonTopCollectionViewCell>(c.m);
  cell->setModel(topModel(R"({"topbtns":[{"width":20,"height":10,"url":"http://a.example/x?token=t"},
      {"width":"30"},{"width":0},"junk"],
      "usign":[{"txt":"VIP","size":12,"color":"0xFF0000"},{"txt":"会员","size":0}]})"));
  // Four entries give three buttons: "junk" is not an object and is skipped, while a width of 0
  // still makes a button.
  ASSERT_EQ(cell->topButtons().size(), 3u);
  // Worked from the right edge: the last button ends at 375 - 5 = 370 and starts at 340, the
  // middle one spans 305 to 335, the first 280 to 300. A missing or zero width or height becomes
  // 30.
  const double xs[] = {280, 305, 340}, ws[] = {20, 30, 30}, hs[] = {10, 30, 30};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(cell->topButtons()[i]->frame(), (ui::Rect{xs[i], 5, ws[i], hs[i]})) << i;
  }
  // Tags from the avatar's right edge (65), under the name label (y 76).
  ASSERT_EQ(cell->usignButtons().size(), 2u);
  const auto& vip = cell->usignButtons()[0];
  // A tag is as wide as its text at its own font size, plus 15 points.
  const double vipW = ui::TextMeasure::widthOf("VIP", ui::Font::systemFont(12)) + 15;
  EXPECT_EQ(vip->frame(), (ui::Rect{65, 76, vipW, 22}));
  // Half of the 22-point height, which makes the tag's ends round.
  EXPECT_EQ(vip->cornerRadius(), 11);
  EXPECT_EQ(cell->usignButtons()[1]->frame().x(), 65 + vipW + 5);
  // A font size of 0 does not collapse the tag: it falls back to a default height of 25.
  EXPECT_EQ(cell->usignButtons()[1]->frame().height(), 25);
  // The strip under the avatar.
  EXPECT_EQ(cell->strip()->frame(), (ui::Rect{0, 105, 375, 100}));

  LogCapture log(LogCapture::Log);
  cell->topButtons()[0]->sendActions(ui::ControlEvent::TouchUpInside);
  // The tap is logged with the address cut before its "?", so the token in the query stays out.
  EXPECT_TRUE(log.contains("top button http://a.example/x"));
  EXPECT_FALSE(log.contains("token"));

  // A model without rows removes the last model's rows.
  cell->setModel(topModel("{}"));
  EXPECT_TRUE(cell->topButtons().empty());
  // Counting the views themselves catches a button that has left the cell's list but still sits in
  // the content view. The config here names no view type, which gives the layout without a quit
  // button, so one button remains.
  std::size_t buttons = 0;
  for (const auto& v : cell->contentView()->subviews())
    if (v->className() == "UIButton") ++buttons;
  EXPECT_EQ(buttons, 1u);  // the login button
}

TEST(MemberHeader, LayoutsLoginStateAndBackground) {
  for (const char* type : {"0", "1"}) {
    SCOPED_TRACE(type);
    // "0" is the centred layout with a quit button, "1" the one with the avatar at the left. The
    // config is read from the bundle, so each type needs its own context.
    Cells c(Value{{"nativeMemberViewType", type}});
    const bool centred = std::string(type) == "0";
    for (bool login : {false, true}) {
      UserManager::shareInstance().setIsLogin(login);
      // The name is set in both login states, so the empty label when logged out shows that the
      // cell withholds a name that is there.
      UserManager::shareInstance().setName("Li");
      auto cell = std::make_shared<PersonTopCollectionViewCell>(c.m);
      PersonTopModel model;
      model.bg_color = "#58c5c7";
      cell->setModel(model);
      EXPECT_EQ(cell->imgView().backgroundColor(), ui::Color::rgb255(0x58, 0xc5, 0xc7));
      EXPECT_EQ(cell->loginBtn().isHidden(), login);
      // Centred in both layouts: (375 - 100) / 2 = 137.5.
      EXPECT_EQ(cell->loginBtn().frame(), (ui::Rect{137.5, 70, 100, 40}));
      EXPECT_EQ(cell->headImgView().isHidden(), !login);
      EXPECT_EQ(cell->nameLabel().text(), login ? "Li" : "");
      // The "1" layout makes no quit button at all, so callers must test the pointer before using
      // it.
      EXPECT_EQ(bool(cell->quitBtn()), centred);
      if (centred) {
        EXPECT_EQ(cell->quitBtn()->isHidden(), !login);
        EXPECT_EQ(cell->quitBtn()->frame(), (ui::Rect{315, 10, 40, 40}));
        // The app's own picture, shipped in every bundle.
        EXPECT_TRUE(cell->quitBtn()->imageForState(ui::ControlState::Normal));
        // (375 - 80) / 2 = 147.5, and the radius of 40 is half the side, which makes a circle. The
        // name starts 6 points under the avatar's foot at 140.
        EXPECT_EQ(cell->headImgView().frame(), (ui::Rect{147.5, 60, 80, 80}));
        EXPECT_EQ(cell->headImgView().cornerRadius(), 40);
        EXPECT_EQ(cell->nameLabel().frame(), (ui::Rect{0, 146, 375, 30}));
      } else {
        EXPECT_EQ(cell->headImgView().frame(), (ui::Rect{5, 40, 60, 60}));
        // The name starts 5 points to the right of the avatar, whose right edge is at 5 + 60 = 65.
        EXPECT_EQ(cell->nameLabel().frame(), (ui::Rect{70, 46, 310, 30}));
      }
    }
  }
}

TEST(MemberStrip, ShowsFourItemsAtATimeAndBadgesOnlyWhenSet) {
  Cells c;
  std::vector<PersonBtnsModel> items;
  // Both "0" and an empty badge count as unset; "12" checks that more than one digit still shows.
  for (const char* badge : {"3", "0", "", "12", "0", "1"}) {
    PersonBtnsModel item;
    item.badge = badge;
    item.width = 30;
    item.height = 30;
    item.size = 12;
    item.txt = "t";
    items.push_back(item);
  }
  PersonTopCollectionView strip({0, 0, 375, 100}, c.m);
  strip.setDataArray(items);
  // Four items fill the width, so each is 375 / 4 = 93.75 wide and six make 562.5, which leaves
  // two to scroll to.
  EXPECT_EQ(strip.contentSize(), (ui::Size{375.0 / 4 * 6, 100}));
  ASSERT_EQ(strip.cells().size(), 6u);
  const bool shown[] = {true, false, false, true, false, true};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(!strip.cells()[i]->badgeLabel().isHidden(), shown[i]) << i;
  auto& first = *strip.cells()[0];
  // The picture is centred in its 93.75-point item: (93.75 - 30) / 2 = 31.875.
  EXPECT_EQ(first.imgView().frame(), (ui::Rect{(375.0 / 4 - 30) / 2, 0, 30, 30}));
  // The title starts at the picture's foot and is as high as its font size.
  EXPECT_EQ(first.titleLabel1().frame(), (ui::Rect{0, 30, 375.0 / 4, 12}));
  EXPECT_EQ(first.badgeLabel().frame().x(), 375.0 / 4 - 16);
  // A cell shown with a badge, then with "0", hides it.
  first.setModel(items[1]);
  EXPECT_TRUE(first.badgeLabel().isHidden());
}

TEST(MemberRows, AReusedListRowLaysOutFromItsOwnModel) {
  Cells c;
  PersonTypeTwoCollectionViewCell cell(c.m);
  cell.setFrame({0, 0, 375, 50});
  PersonViewModel withLeft;
  withLeft.title = "a";
  withLeft.imgleft = "http://127.0.0.1:9/l.png";
  withLeft.imgleftwidth = 30;
  withLeft.imgleftheight = 20;
  withLeft.imgright = "http://127.0.0.1:9/r.png";
  withLeft.imgrightwidth = 16;
  withLeft.imgrightheight = 16;
  cell.setModel(withLeft);
  // Pictures are centred in the 50-point row, so this one has y = (50 - 20) / 2 = 15. The title
  // starts at its right edge, 10 + 30 = 40. The right picture ends 10 points from the edge: 375 -
  // 10 - 16 = 349.
  EXPECT_EQ(cell.leftImgView().frame(), (ui::Rect{10, 15, 30, 20}));
  EXPECT_EQ(cell.tiLabel().frame().x(), 40);
  EXPECT_EQ(cell.rightImgView().frame(), (ui::Rect{349, 17, 16, 16}));
  PersonViewModel plain;
  plain.title = "b";
  cell.setModel(plain);
  // With no left picture the title moves back to x 10. Had the cell kept the first model's layout,
  // it would still start at 40.
  EXPECT_EQ(cell.tiLabel().frame(), (ui::Rect{10, 5, 100, 40}));
  EXPECT_TRUE(cell.leftImgView().isHidden());
  EXPECT_TRUE(cell.rightImgView().isHidden());

  // A grid item sizes itself from its model's count.
  PersonTypeOneCollectionViewCell grid(c.m);
  PersonViewModel item;
  // Five to a row gives 375 / 5 = 75. The picture is a square of that side with a 30-point label
  // under it, although the cell was given no frame.
  item.num = 5;
  grid.setModel(item);
  EXPECT_EQ(grid.imgView().frame(), (ui::Rect{0, 0, 75, 75}));
  EXPECT_EQ(grid.myLabel().frame(), (ui::Rect{0, 75, 75, 30}));
}

}  // namespace
}  // namespace qvb::test
