#include <gtest/gtest.h>

#include <cmath>

#include "ui/Button.h"
#include "ui/View.h"

namespace qvb::ui {
namespace {

TEST(ViewGeometry, FrameSettersChangeOnlyTheirComponent) {
  View v({10, 20, 100, 50});
  v.setX(5);
  v.setHeight(80);
  EXPECT_EQ(v.frame(), Rect(5, 20, 100, 80));
  v.setCenterX(100);
  EXPECT_EQ(v.frame(), Rect(50, 20, 100, 80));
  EXPECT_EQ(v.centerX(), 100);
  EXPECT_EQ(v.centerY(), 60);
  v.setCenterY(30);
  EXPECT_EQ(v.frame(), Rect(50, -10, 100, 80));
  v.setSize({10, 10});
  EXPECT_EQ(v.frame(), Rect(50, -10, 10, 10));
  EXPECT_EQ(v.size(), Size(10, 10));
  EXPECT_EQ(v.bounds(), Rect(0, 0, 10, 10));
}

TEST(ViewGeometry, ScaledViewKeepsItsCentreAndMovesByFrameOrigin) {
  View v({0, 0, 375, 667});
  v.setTransform(Transform::scale(0.5, 0.5));
  EXPECT_EQ(v.frame(), Rect(93.75, 166.75, 187.5, 333.5));
  EXPECT_EQ(v.size(), Size(187.5, 333.5));  // the frame's size, as the getter reads it
  EXPECT_EQ(v.bounds().size, Size(375, 667));
  // Moving the transformed view's x moves the centre by the same amount.
  v.setX(247.5);
  EXPECT_DOUBLE_EQ(v.frame().x(), 247.5);
  EXPECT_DOUBLE_EQ(v.center().x, 247.5 + 187.5 / 2);
  v.setTransform(Transform::identity());
  EXPECT_EQ(v.frame().size, Size(375, 667));
}

TEST(ViewGeometry, CornerRadiusTurnsClippingOnExactlyAboveZero) {
  View v;
  v.setCornerRadius(4);
  EXPECT_TRUE(v.clipsToBounds());
  v.setCornerRadius(0);
  EXPECT_FALSE(v.clipsToBounds());
}

TEST(ViewGeometry, PointsConvertThroughTransformsAndOrigins) {
  auto root = std::make_shared<View>(Rect(0, 0, 400, 800));
  auto child = std::make_shared<View>(Rect(100, 200, 100, 100));
  auto inner = std::make_shared<View>(Rect(10, 10, 20, 20));
  root->addSubview(child);
  child->addSubview(inner);
  EXPECT_EQ(inner->convertPointTo({0, 0}, nullptr), Point(110, 210));
  EXPECT_EQ(root->convertPointTo({110, 210}, inner.get()), Point(0, 0));
  child->setTransform(Transform::scale(2, 2));  // about its centre (150, 250)
  EXPECT_EQ(child->convertPointTo({0, 0}, root.get()), Point(50, 150));
  EXPECT_EQ(child->convertPointFrom({50, 150}, root.get()), Point(0, 0));
}

struct HitCase {
  const char* name;
  std::function<void(View& target)> change;
  bool hits;
};

TEST(ViewHitTest, SkipsHiddenTransparentUntouchableAndOutsideViews) {
  const HitCase cases[] = {
      {"plain", [](View&) {}, true},
      {"hidden", [](View& v) { v.setHidden(true); }, false},
      {"alpha below 0.01", [](View& v) { v.setAlpha(0.009); }, false},
      {"alpha at 0.01", [](View& v) { v.setAlpha(0.01); }, true},
      {"no user interaction", [](View& v) { v.setUserInteractionEnabled(false); }, false},
      {"moved away", [](View& v) { v.setX(300); }, false},
      {"scaled down off the point", [](View& v) { v.setTransform(Transform::scale(0.1, 0.1)); }, false},
      {"translated onto the point",
       [](View& v) {
         v.setX(300);
         v.setTransform(Transform::translation(-250, 0));
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = std::make_shared<View>(Rect(0, 0, 400, 400));
    auto target = std::make_shared<View>(Rect(50, 50, 100, 100));
    root->addSubview(target);
    c.change(*target);
    View* hit = root->hitTest({60, 60});
    EXPECT_EQ(hit == target.get(), c.hits);
    if (!c.hits) {
      EXPECT_EQ(hit, root.get());
    }
  }
}

TEST(ViewHitTest, TopmostSubviewWinsAndParentsGateChildren) {
  auto root = std::make_shared<View>(Rect(0, 0, 400, 400));
  auto below = std::make_shared<View>(Rect(0, 0, 200, 200));
  auto above = std::make_shared<View>(Rect(0, 0, 200, 200));
  root->addSubview(below);
  root->addSubview(above);
  EXPECT_EQ(root->hitTest({10, 10}), above.get());
  root->bringSubviewToFront(below.get());
  EXPECT_EQ(root->hitTest({10, 10}), below.get());
  // A child sticking out of its parent is not reached outside the parent.
  auto child = std::make_shared<View>(Rect(150, 150, 200, 200));
  below->addSubview(child);
  EXPECT_EQ(root->hitTest({160, 160}), child.get());
  EXPECT_EQ(root->hitTest({300, 300}), root.get());
  root->setUserInteractionEnabled(false);
  EXPECT_EQ(root->hitTest({10, 10}), nullptr);
}

TEST(ViewTree, MovingAViewDetachesItFromItsOldParentAndParentsDieCleanly) {
  auto a = std::make_shared<View>();
  auto b = std::make_shared<View>();
  auto c = std::make_shared<View>();
  a->addSubview(c);
  b->addSubview(c);
  EXPECT_TRUE(a->subviews().empty());
  EXPECT_EQ(c->superview(), b.get());
  c->addSubview(b);  // a cycle is refused
  EXPECT_TRUE(c->subviews().empty());
  c->setTag(7);
  EXPECT_EQ(b->viewWithTag(7), c.get());
  b.reset();
  EXPECT_EQ(c->superview(), nullptr);
}

TEST(ViewLayout, LayoutSubviewsRunsOnceForAResize) {
  struct Counting : View {
    int passes = 0;
    void layoutSubviews() override { ++passes; }
  };
  auto v = std::make_shared<Counting>();
  v->layoutIfNeeded();
  EXPECT_EQ(v->passes, 1);
  v->layoutIfNeeded();
  EXPECT_EQ(v->passes, 1);
  v->setFrame({0, 0, 10, 10});
  v->layoutIfNeeded();
  EXPECT_EQ(v->passes, 2);
  v->setX(5);  // a move is no resize
  v->layoutIfNeeded();
  EXPECT_EQ(v->passes, 2);
}

TEST(ButtonStates, CurrentValuesFollowTheStateAndFallBackToNormal) {
  auto b = std::make_shared<Button>();
  b->setTitle("home");
  b->setTitleColor(Color::black());
  b->setTitleColor(Color::white(), ControlState::Selected);
  EXPECT_EQ(b->currentTitleColor(), Color::black());
  b->setSelected(true);
  EXPECT_EQ(b->currentTitleColor(), Color::white());
  EXPECT_EQ(b->currentTitle(), "home");
  EXPECT_EQ(b->titleLabel().textColor(), Color::white());
  b->setEnabled(false);
  EXPECT_EQ(b->currentState(), ControlState::Disabled);
}

TEST(ButtonStates, TouchesSendTheirEventsOnlyWhenTouchable) {
  auto b = std::make_shared<Button>(Rect(0, 0, 10, 10));
  std::vector<std::string> events;
  b->addTarget(ControlEvent::TouchDown, [&](Control&) { events.push_back("down"); });
  b->addTarget(ControlEvent::TouchUpInside, [&](Control&) { events.push_back("up"); });
  b->tap();
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
  auto parent = std::make_shared<View>();
  parent->addSubview(b);
  parent->setHidden(true);
  b->tap();
  b->setEnabled(false);
  parent->setHidden(false);
  b->tap();
  EXPECT_EQ(events.size(), 2u);
}

}  // namespace
}  // namespace qvb::ui
