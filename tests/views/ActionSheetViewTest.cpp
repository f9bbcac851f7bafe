// The action sheet: its panels as tables for both styles, the chosen index,
// and closing by the dimmed area but not by the panel.

#include <gtest/gtest.h>

#include "support/TestContext.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"
#include "views/ActionSheetView.h"

namespace qvb::test {
namespace {

std::vector<std::string> names(int n, const char* prefix) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

struct Sheet {
  TestContext tc;
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
  std::shared_ptr<ActionSheetView> sheet;
  std::vector<long> chosen;

  Sheet(int count, const std::string& heading, int showtype) {
    window->makeKeyAndVisible();
    sheet = ActionSheetView::initWithShareHeadOprationWith(names(count, "t"), names(count, "icon"), heading,
                                                           showtype);
    window->addSubview(sheet);
    sheet->setBtnClick([this](long index) { chosen.push_back(index); });
    tc.loop().advance(0.3);
  }
  bool onScreen() const { return sheet->superview() != nullptr; }
  // A tap at a window point, as the sheet's own recognizer sees it.
  void tapAt(ui::Point point) {
    for (const auto& recognizer : sheet->gestureRecognizers())
      if (auto tap = std::dynamic_pointer_cast<ui::TapGestureRecognizer>(recognizer)) tap->testTap(point);
  }
};

TEST(ActionSheetView, PanelsRestOnTheBottomEdgeSizedByStyleHeadingAndCount) {
  // The default phone: 375 x 667.
  struct Case {
    int count;
    bool heading;
    int showtype;
    ui::Rect panel;
    ui::Rect cancel;
    ui::Rect lastButton;  // in the panel (list) or on the card (grid)
  };
  const double h = 667, cardW = 361;
  for (const Case& c : {
           Case{3, true, 1, {0, h - 252, 375, 252}, {0, 202, 375, 50}, {0, 145, 375, 50}},
           Case{3, false, 1, {0, h - 207, 375, 207}, {0, 157, 375, 50}, {0, 100, 375, 50}},
           Case{4, false, 0, {7, h - 154, cardW, 154}, {0, 97, cardW, 50}, {3 * cardW / 4, 7, cardW / 4, 70}},
           Case{
               4, true, 0, {7, h - 199, cardW, 199}, {0, 142, cardW, 50}, {3 * cardW / 4, 52, cardW / 4, 70}},
           Case{5, false, 0, {7, h - 230, cardW, 230}, {0, 173, cardW, 50}, {0, 83, cardW / 4, 70}},
           Case{6,
                true,
                0,
                {7, h - 275, cardW, 275},
                {0, 218, cardW, 50},
                {2 * cardW / 3, 128, cardW / 3, 70}},
           // Twelve pictures in three columns take four rows.
           Case{12,
                false,
                0,
                {7, h - 382, cardW, 382},
                {0, 325, cardW, 50},
                {2 * cardW / 3, 235, cardW / 3, 70}},
       }) {
    SCOPED_TRACE(std::to_string(c.count) + (c.heading ? " headed " : " ") + std::to_string(c.showtype));
    Sheet s(c.count, c.heading ? "分享至" : "", c.showtype);
    EXPECT_EQ(s.sheet->frame(), (ui::Rect{0, 0, 375, h}));
    EXPECT_EQ(s.sheet->backGroundView().frame(), c.panel);
    EXPECT_EQ(s.sheet->cancelBtn().frame(), c.cancel);
    EXPECT_EQ(s.sheet->cancelBtn().currentTitle(), "取消");
    ASSERT_EQ(s.sheet->buttons().size(), static_cast<std::size_t>(c.count));
    ui::Rect last = s.sheet->buttons().back()->frame();
    EXPECT_NEAR(last.x(), c.lastButton.x(), 1e-9);
    EXPECT_EQ(last.y(), c.lastButton.y());
    EXPECT_NEAR(last.width(), c.lastButton.width(), 1e-9);
    EXPECT_EQ(last.height(), c.lastButton.height());
    EXPECT_EQ(s.sheet->proL() != nullptr, c.heading);
    if (c.showtype == 0) {
      ASSERT_TRUE(s.sheet->topsheetView());
      EXPECT_EQ(s.sheet->topsheetView()->frame().height(), c.panel.height() - 64);
      EXPECT_EQ(s.sheet->LXActionSheetHeight(), c.heading ? 52 : 7);
    }
  }
}

TEST(ActionSheetView, AChoiceReportsItsIndexOnceAndTheSheetLeaves) {
  for (int showtype : {1, 0}) {
    SCOPED_TRACE(showtype);
    Sheet s(4, "分享至", showtype);
    s.sheet->buttons()[2]->tap();
    s.sheet->buttons()[0]->tap();
    EXPECT_EQ(s.chosen, std::vector<long>{2});
    EXPECT_TRUE(s.onScreen()) << "until the panel has folded away";
    s.tc.loop().advance(0.3);
    EXPECT_FALSE(s.onScreen());
    EXPECT_EQ(s.sheet->backGroundView().frame(), (ui::Rect{0, 667, 375, 0}));
  }
}

TEST(ActionSheetView, TheDimmedAreaAndCancelCloseWithoutAChoiceThePanelDoesNot) {
  {
    Sheet s(4, "", 0);
    s.tapAt({180, 600});  // on the card, below the buttons
    s.tc.loop().advance(1);
    EXPECT_TRUE(s.onScreen());
    s.tapAt({180, 100});
    s.tc.loop().advance(1);
    EXPECT_FALSE(s.onScreen());
    EXPECT_TRUE(s.chosen.empty());
  }
  {
    Sheet s(2, "", 1);
    s.sheet->cancelBtn().tap();
    s.tc.loop().advance(1);
    EXPECT_FALSE(s.onScreen());
    EXPECT_TRUE(s.chosen.empty());
  }
}

}  // namespace
}  // namespace qvb::test
