// The heads-up: its box laid out from the sizes callers give, shown and
// hidden on the run loop's clock, all of a view's hidden at once, and what
// the trace says of each.

#include <memory>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "support/TestContext.h"
#include "ui/ImageView.h"
#include "ui/ProgressHUD.h"

namespace qvb::ui::test {
namespace {

class ProgressHUDTest : public UiTest {
 protected:
  // The loading heads-up of a page: a 48-point animated image, no text.
  std::shared_ptr<ProgressHUD> loadingHud(View& over) {
    // The heads-up covers its parent's whole bounds, and the box is centred inside it. The helper
    // neither adds nor shows it; that is left to the test.
    auto hud = std::make_shared<ProgressHUD>(over.bounds());
    hud->setBoxCornerRadius(6);
    hud->setDetailsColor(Color::black());
    hud->setAnimationType(ProgressHUD::AnimationType::Fade);
    hud->setBoxColor(Color::clear());
    auto image = std::make_shared<ImageView>(Rect(0, 0, 48, 48));
    image->setImage(Image::fromFile(qvb::test::sourceDir() / "tests/ui/fixtures/tiny.gif"));
    hud->setCustomView(image);
    hud->setMode(ProgressHUD::Mode::CustomView);
    hud->setExtraWidth(16);
    hud->setLabelSpacing(5);
    hud->setMargin(15);
    // Lets the end of a hide take the heads-up out of the page, which is why each round of the
    // loading test has to add it again.
    hud->setRemoveFromSuperViewOnHide(true);
    return hud;
  }

  std::shared_ptr<View> page = std::make_shared<View>(Rect(0, 0, 320, 480));
};

TEST_F(ProgressHUDTest, ACustomViewHeadsUpIsSizedFromItsMarginsAndFadesOutOfTheTree) {
  auto hud = loadingHud(*page);
  EXPECT_TRUE(hud->isHidden()) << "made, not shown";
  // The second round shows that a heads-up that has left the tree can be added and shown again
  // with the same layout and the same trace lines.
  for (int load = 0; load < 2; ++load) {
    page->addSubview(hud);
    hud->showAnimated(true);
    EXPECT_EQ(hud->alpha(), 1);
    EXPECT_EQ(hud->frame(), page->bounds());
    // 48 + 2 × 15 + 16 wide, 48 + 2 × 15 high, in the middle.
    EXPECT_EQ(hud->box().frame(), Rect(113, 201, 94, 78));
    // Across the box the image is centred, (94 - 48) / 2 = 23, so the extra width is shared by
    // both sides; from the top only the margin of 15 applies.
    EXPECT_EQ(hud->customView()->frame(), Rect(23, 15, 48, 48));
    EXPECT_EQ(hud->box().backgroundColor(), Color::clear());
    EXPECT_EQ(hud->box().cornerRadius(), 6);
    EXPECT_TRUE(hud->label().isHidden());
    EXPECT_TRUE(hud->indicator().isHidden());

    // The result counts the heads-ups told to hide, not those already gone: this one stays in the
    // page until the fade time has passed.
    EXPECT_EQ(ProgressHUD::hideAllHUDsForView(*page, true), 1);
    EXPECT_EQ(hud->superview(), page.get()) << "still fading";
    loop.advance(ProgressHUD::kFadeDuration);
    EXPECT_TRUE(page->subviews().empty());
  }
  EXPECT_EQ(traces.lines(), (std::vector<std::string>{R"(hud "" image "tiny.gif")", R"(hud hide "")",
                                                      R"(hud "" image "tiny.gif")", R"(hud hide "")"}));
}

TEST_F(ProgressHUDTest, TextsStackUnderTheImageSpacedApartWithinTheMinimumSize) {
  auto hud = loadingHud(*page);
  hud->setText("正在清缓存");   // 5 × 16
  hud->setDetailsText("abcd");  // 4 × 6
  hud->setLabelColor(Color::black());
  hud->setBoxColor(Color::white());
  hud->setExtraWidth(8);
  // The order of the sums matters: 80 + 30 = 110 is raised to the minimum of 120, and only then is
  // the extra 8 added, giving 128. With the extra added first, the box would be 120 wide. A
  // minimum height of 0 leaves the height to the contents.
  hud->setMinSize({120, 0});
  page->addSubview(hud);
  hud->showAnimated(false);
  // Widest item 80, + 2 × 15, at least 120, + 8; 48 + 5 + 19.2 + 5 + 14.4 + 2 × 15.
  EXPECT_EQ(hud->box().frame().size, Size(128, 121.6));
  EXPECT_EQ(hud->customView()->frame().origin.y, 15);
  // Centred at (128 - 80) / 2 = 24, and placed under the margin, the image and one spacing: 15 +
  // 48 + 5 = 68.
  EXPECT_EQ(hud->label().frame(), Rect(24, 68, 80, 19.2));
  EXPECT_EQ(hud->detailsLabel().frame().origin.y, 68 + 19.2 + 5);
  EXPECT_EQ(traces.lines().back(), R"(hud "正在清缓存" details "abcd" image "tiny.gif")");

  // Text mode drops the image, and the box shrinks to the texts.
  hud->setMode(ProgressHUD::Mode::Text);
  // Forces the layout pass, so that the frames read next belong to the new mode.
  hud->layoutIfNeeded();
  EXPECT_TRUE(hud->customView()->isHidden());
  // A hidden image takes neither height nor spacing, so the label moves from 68 up to the margin.
  // The tolerance allows for rounding in the sums.
  EXPECT_NEAR(hud->label().frame().origin.y, 15, 1e-9);
}

TEST_F(ProgressHUDTest, ADelayedHideRunsOnTheClockUnlessShownAgainMeanwhile) {
  auto hud = ProgressHUD::showText(*page, "已复制", true);
  EXPECT_EQ(hud->mode(), ProgressHUD::Mode::Text);
  // The delay counts from this call: 2.9 is too early and another 0.1 starts the fade. isShowing
  // is already false at that point, while isHidden is checked once the fade has run.
  hud->hideAnimated(true, 3);
  loop.advance(2.9);
  EXPECT_TRUE(hud->isShowing());
  loop.advance(0.1);
  EXPECT_FALSE(hud->isShowing());
  loop.advance(ProgressHUD::kFadeDuration);
  EXPECT_TRUE(hud->isHidden());
  EXPECT_EQ(hud->superview(), page.get()) << "kept in the tree unless asked";

  // Shown again before the delay ran out: the old hide does nothing.
  hud->showAnimated(false);
  hud->hideAnimated(true, 1);
  loop.advance(0.5);
  hud->showAnimated(false);
  loop.advance(5);
  EXPECT_TRUE(hud->isShowing());
  // A hide line is written when the hide takes effect, not when it is asked for, so the abandoned
  // one leaves none.
  EXPECT_EQ(traces.lines(), (std::vector<std::string>{R"(hud "已复制")", R"(hud hide "已复制")",
                                                      R"(hud "已复制")", R"(hud "已复制")"}));
}

TEST_F(ProgressHUDTest, HideAllHidesOnlyTheHeadsUpsShowingOverThatView) {
  auto removed = ProgressHUD::showText(*page, "one", false);
  removed->setRemoveFromSuperViewOnHide(true);
  auto kept = ProgressHUD::showHUDAddedTo(*page, false);
  EXPECT_EQ(kept->mode(), ProgressHUD::Mode::Indeterminate);
  EXPECT_FALSE(kept->indicator().isHidden());
  auto hiding = ProgressHUD::showText(*page, "going", false);
  // Not set to leave the tree, this heads-up remains a subview of the page, so the count below has
  // to pass it over by its state.
  hiding->hideAnimated(true);
  loop.runUntilIdle();
  page->addSubview(std::make_shared<View>());
  auto child = std::make_shared<View>(Rect(0, 0, 10, 10));
  page->addSubview(child);
  auto nested = ProgressHUD::showText(*child, "nested", false);

  // Counts removed and kept. The one called hiding was told to hide before, the plain views are no
  // heads-ups, and nested belongs to child: the search does not go down into subviews.
  EXPECT_EQ(ProgressHUD::hideAllHUDsForView(*page, false), 2);
  loop.runUntilIdle();
  EXPECT_EQ(removed->superview(), nullptr);
  EXPECT_EQ(kept->superview(), page.get());
  EXPECT_TRUE(kept->isHidden());
  EXPECT_TRUE(nested->isShowing());
  // kept is still a subview of the page but no longer showing, so a second call finds nothing to
  // hide.
  EXPECT_EQ(ProgressHUD::hideAllHUDsForView(*page, false), 0);
}

}  // namespace
}  // namespace qvb::ui::test
