/*
 * Exercises the free functions that fade, scale and rotate a view and that reach its layer's
 * border. Alpha and transform are read straight after the call, before the loop moves, because the
 * new value is expected at once. What waits for the animation's end, such as removal from the
 * superview, is checked by advancing the context's run loop by hand.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "shell/ViewCategories.h"
#include "support/TestContext.h"

using namespace qvb;

namespace {

class ViewCategoriesTest : public ::testing::Test {
 protected:
  // Declared first, so the context exists before the views are built and outlasts the fixture's
  // hold on them.
  test::TestContext tc;
  std::shared_ptr<ui::View> parent = std::make_shared<ui::View>(ui::Rect{0, 0, 100, 100});
  // Its centre lies at x = 10 + 20 / 2 = 20, the value the transform test expects to survive.
  std::shared_ptr<ui::View> view = std::make_shared<ui::View>(ui::Rect{10, 10, 20, 20});
};

TEST_F(ViewCategoriesTest, FadeOutRemovesTheViewOnlyAfterTheAnimation) {
  parent->addSubview(view);
  view->setAlpha(0.3);
  fadeOutWithTime(*view, 0.5);
  EXPECT_EQ(view->alpha(), 0);
  // 0.49 and then 0.02 more straddle the 0.5 s fade: still attached at 0.49, detached by 0.51.
  tc.loop().advance(0.49);
  EXPECT_EQ(view->superview(), parent.get());
  tc.loop().advance(0.02);
  EXPECT_EQ(view->superview(), nullptr);
  EXPECT_TRUE(parent->subviews().empty());
}

TEST_F(ViewCategoriesTest, FadeOutOfAViewGoneMeanwhileDoesNothing) {
  parent->addSubview(view);
  fadeOutWithTime(*view, 0.5);
  // The superview and the test let go of it before the animation ends.
  view->removeFromSuperview();
  view.reset();
  tc.loop().advance(1);
  EXPECT_TRUE(parent->subviews().empty());
}

TEST_F(ViewCategoriesTest, FadeInEndsOpaqueAndStaysInPlace) {
  parent->addSubview(view);
  view->setAlpha(0.4);
  fadeInWithTime(*view, 0.3);
  EXPECT_EQ(view->alpha(), 1);
  tc.loop().advance(1);
  EXPECT_EQ(view->superview(), parent.get());
}

TEST_F(ViewCategoriesTest, ScaleAndRotationReplaceTheTransform) {
  scalingWithTime(*view, 0.2, 1.5);
  EXPECT_EQ(view->transform(), ui::Transform::scale(1.5, 1.5));
  // Starts from the 1.5 scale left above; expecting a pure rotation shows that the two are not
  // combined.
  RevolvingWithTime(*view, 0.2, std::numbers::pi / 2);
  EXPECT_EQ(view->transform(), ui::Transform::rotation(std::numbers::pi / 2));
  // The frame stays centred where it was.
  EXPECT_EQ(view->center().x, 20);
}

TEST_F(ViewCategoriesTest, BorderAccessorsReachTheLayer) {
  setBorderColor(*view, ui::Color::white());
  setBorderWidth(*view, 2);
  EXPECT_EQ(view->layer().borderColor, ui::Color::white());
  EXPECT_EQ(borderColor(*view), ui::Color::white());
  EXPECT_EQ(borderWidth(*view), 2);
  EXPECT_EQ(view->cornerRadius(), 0);  // untouched
}

}  // namespace
