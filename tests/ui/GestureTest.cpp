/*
 * Drives pan, tap, long-press and screen-edge recognizers with simulated touches and checks which
 * gestures start, what they report and when a delegate stops them. The fixture puts a content view
 * over the whole of a root view, and recognizers are attached to one or the other. Each
 * recognizer's action appends its state to a shared list, so a test can check both the order of
 * the states and that refused gestures fired nothing. A simulated gesture has to begin before it
 * can change or end.
 */
#include <gtest/gtest.h>

#include "ui/LongPressGestureRecognizer.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/ScreenEdgePanGestureRecognizer.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/View.h"

namespace qvb::ui {
namespace {

// A delegate whose answers a test can flip between touches. It logs each question in order, so a
// test can also see what was asked and how often.
struct Veto : GestureRecognizerDelegate {
  bool receive = true, begin = true, together = false;
  std::vector<std::string> asked;
  bool shouldReceiveTouch(GestureRecognizer&, const Touch& t) override {
    asked.push_back("receive:" + (t.view ? t.view->className() : std::string("none")));
    return receive;
  }
  bool gestureRecognizerShouldBegin(GestureRecognizer&) override {
    asked.push_back("begin");
    return begin;
  }
  bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override {
    asked.push_back("together");
    return together;
  }
};

// Reports the class name of a table cell's content, so that a delegate that tells views apart by
// name can be tried without a table.
struct CellContent : View {
  using View::View;
  std::string className() const override { return "UITableViewCellContentView"; }
};

class GestureTest : public ::testing::Test {
 protected:
  GestureTest() {
    root = std::make_shared<View>(Rect(0, 0, 375, 667));
    content = std::make_shared<View>(Rect(0, 0, 375, 667));
    root->addSubview(content);
    delegate = std::make_shared<Veto>();
  }
  std::shared_ptr<View> root, content;
  std::shared_ptr<Veto> delegate;
  std::vector<GestureState> states;
  // The action captures the fixture and reads the state at the moment it fires, so the list holds
  // one entry per firing.
  GestureRecognizer::Action record() {
    return [this](GestureRecognizer& g) { states.push_back(g.state()); };
  }
};

TEST_F(GestureTest, PanRunsThroughItsStatesWithTranslationsInEachView) {
  auto pan = std::make_shared<PanGestureRecognizer>(record());
  content->addGestureRecognizer(pan);
  pan->setDelegate(delegate);
  // Content is drawn at half size, so 40 points across the root are 40 / 0.5 = 80 points in
  // content's own coordinates. The touch near the middle still lands on the shrunken view.
  content->setTransform(Transform::scale(0.5, 0.5));
  ASSERT_TRUE(pan->testBegin({187, 333}));
  ASSERT_TRUE(pan->testChange({40, 0}, {100, 0}));
  EXPECT_EQ(pan->translationInView(root.get()), Point(40, 0));
  EXPECT_EQ(pan->translationInView(content.get()), Point(80, 0));  // the scaled view sees it doubled
  EXPECT_EQ(pan->velocityInView(nullptr), Point(100, 0));
  pan->setTranslation({0, 0}, root.get());
  EXPECT_EQ(pan->translationInView(root.get()), Point(0, 0));
  ASSERT_TRUE(pan->testEnd({100, 0}));
  // The value given to testEnd is measured from the start of the touch. The translation was zeroed
  // at 40, so ending at 100 leaves 60.
  EXPECT_EQ(pan->translationInView(root.get()), Point(60, 0));
  EXPECT_EQ(states,
            (std::vector<GestureState>{GestureState::Began, GestureState::Changed, GestureState::Ended}));
  // Both questions are put once, before the gesture starts; the change and the end ask nothing
  // more.
  EXPECT_EQ(delegate->asked, (std::vector<std::string>{"receive:UIView", "begin"}));
  EXPECT_FALSE(pan->testChange({1, 1}));  // over
}

TEST_F(GestureTest, DelegateVetoesFailTheGestureWithoutFiringTargets) {
  auto pan = std::make_shared<PanGestureRecognizer>(record());
  content->addGestureRecognizer(pan);
  pan->setDelegate(delegate);
  delegate->begin = false;
  EXPECT_FALSE(pan->testBegin({10, 10}));
  // A refused start leaves the recognizer failed, and later moves of the same touch cannot revive
  // it. The state list checked at the end holds nothing from this pan.
  EXPECT_EQ(pan->state(), GestureState::Failed);
  EXPECT_FALSE(pan->testChange({50, 0}));
  EXPECT_FALSE(pan->testEnd({90, 0}));
  // A touch on a table cell's content is refused by the delegate's class check.
  delegate->begin = true;
  auto cell = std::make_shared<CellContent>(Rect(0, 0, 100, 44));
  content->addSubview(cell);
  struct NoCells : GestureRecognizerDelegate {
    bool shouldReceiveTouch(GestureRecognizer&, const Touch& t) override {
      return t.view->className() != "UITableViewCellContentView";
    }
  };
  auto noCells = std::make_shared<NoCells>();
  auto tap = std::make_shared<TapGestureRecognizer>(record());
  content->addGestureRecognizer(tap);
  tap->setDelegate(noCells);
  // The tap sits on content but also gets touches that land on its subviews. The point (10, 10) is
  // inside the 100 x 44 cell and is refused by name; (10, 200) is on content itself.
  EXPECT_FALSE(tap->testTap({10, 10}));
  EXPECT_TRUE(tap->testTap({10, 200}));
  // A tap fires its action once, as Ended, with no Began before it.
  EXPECT_EQ(states, std::vector<GestureState>{GestureState::Ended});
}

TEST_F(GestureTest, TouchesMustReachTheRecognizersView) {
  auto tap = std::make_shared<TapGestureRecognizer>(record());
  content->addGestureRecognizer(tap);
  content->setUserInteractionEnabled(false);
  EXPECT_FALSE(tap->testTap({10, 10}));
  content->setUserInteractionEnabled(true);
  auto cover = std::make_shared<View>(Rect(0, 0, 375, 100));
  root->addSubview(cover);  // a sibling above takes the touch
  // The cover spans y from 0 to 100 and is content's sibling, not its subview, so a touch on it
  // never reaches content's recognizer. At y = 300 content is uncovered.
  EXPECT_FALSE(tap->testTap({10, 10}));
  EXPECT_TRUE(tap->testTap({10, 300}));
  tap->setEnabled(false);
  EXPECT_FALSE(tap->testTap({10, 300}));
  auto loose = std::make_shared<TapGestureRecognizer>(record());
  EXPECT_FALSE(loose->testTap({1, 1}));  // on no view
}

TEST_F(GestureTest, ShouldBeginSeesThePansFirstMove) {
  struct HorizontalOnly : GestureRecognizerDelegate {
    bool gestureRecognizerShouldBegin(GestureRecognizer& g) override {
      // The cast holds because this delegate is only ever set on a pan.
      Point t = static_cast<PanGestureRecognizer&>(g).translationInView(g.view());
      return std::abs(t.x) > std::abs(t.y);
    }
  };
  auto d = std::make_shared<HorizontalOnly>();
  auto pan = std::make_shared<PanGestureRecognizer>(record());
  content->addGestureRecognizer(pan);
  pan->setDelegate(d);
  EXPECT_FALSE(pan->testBegin({100, 100}, {2, 10}));
  // The second argument is the first move, already counted when the delegate is asked: (2, 10) is
  // mostly vertical and refused, (10, 2) is accepted. The earlier refusal does not stop a new
  // touch from starting.
  EXPECT_TRUE(pan->testBegin({100, 100}, {10, 2}));
  EXPECT_EQ(pan->locationInView(content.get()), Point(110, 102));
}

TEST_F(GestureTest, OnlyOneGestureRunsUnlessADelegateAllowsBoth) {
  auto first = std::make_shared<PanGestureRecognizer>(record());
  auto second = std::make_shared<LongPressGestureRecognizer>(record());
  content->addGestureRecognizer(first);
  root->addGestureRecognizer(second);
  second->setDelegate(delegate);
  ASSERT_TRUE(first->testBegin({50, 50}));
  // The two recognizers sit on different views, yet the one on root still has to wait for the one
  // on content, since its delegate answers no.
  EXPECT_FALSE(second->testBegin({50, 50}));
  delegate->together = true;
  // Only the second recognizer has a delegate, so a yes from one side is enough.
  EXPECT_TRUE(second->testBegin({50, 50}));
  EXPECT_TRUE(second->testEnd());
  // Disabling a running gesture cancels it.
  first->setEnabled(false);
  EXPECT_EQ(first->state(), GestureState::Cancelled);
  EXPECT_EQ(states.back(), GestureState::Cancelled);
}

TEST_F(GestureTest, EdgePanStartsOnlyNearItsEdges) {
  auto edge = std::make_shared<ScreenEdgePanGestureRecognizer>(record());
  edge->setEdges(rect_edge::Left);
  content->addGestureRecognizer(edge);
  // In a view 375 wide, x = 100 is too far in from the left. x = 370 is 5 points from the right
  // edge, which does not count while only Left is set.
  EXPECT_FALSE(edge->testBegin({100, 300}));
  EXPECT_FALSE(edge->testBegin({370, 300}));
  EXPECT_TRUE(edge->testBegin({5, 300}));
  edge->testCancel();
  edge->setEdges(rect_edge::Right);
  EXPECT_TRUE(edge->testBegin({370, 300}));
  // The two refused starts left no entry, and the cancel did fire the action.
  EXPECT_EQ(states,
            (std::vector<GestureState>{GestureState::Began, GestureState::Cancelled, GestureState::Began}));
}

}  // namespace
}  // namespace qvb::ui
