// A person's hand: touch and double-tap land where a finger would (a
// button before its superview's tap, a list's item, a page as a click), pan
// moves over time on the run loop to whatever takes it, rotate turns the
// device, tap-link taps a link of a text; each refuses what it cannot do.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "EventsFixture.h"
#include "app/EventRunner.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/ScreenEdgePanGestureRecognizer.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextView.h"
#include "ui/UiFixture.h"
#include "ui/Window.h"
#include "web/HeadlessWebView.h"

namespace qvb::app {
namespace {

class HandEventsTest : public test::EventsTest {
 protected:
  HandEventsTest() {
    ctx->application().launch(fnd::Value::object());
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }
  // A plain view at `frame` with a tap recognizer counting its taps.
  std::shared_ptr<ui::View> tappable(ui::Rect frame, int taps, int& count, ui::View& in) {
    auto view = std::make_shared<ui::View>(frame);
    auto tap = std::make_shared<ui::TapGestureRecognizer>([&count](ui::GestureRecognizer&) { ++count; });
    tap->setNumberOfTapsRequired(taps);
    view->addGestureRecognizer(tap);
    in.addSubview(view);
    return view;
  }

  // Plays a script whose events take time, for `seconds` of the clock.
  void play(std::string_view script, double seconds) {
    EventRunner runner(loop, *ctx, EventRunner::linesOf(script));
    runner.start();
    loop.runUntilIdle();
    loop.advance(seconds);
    EXPECT_TRUE(runner.finished()) << script;
  }

  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
  std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
};

TEST_F(HandEventsTest, ATouchReachesWhatLiesUnderTheFinger) {
  // A panel with a tap, holding a button: the button beats the panel's tap.
  int panelTaps = 0, buttonTaps = 0, doubleTaps = 0;
  auto panel = tappable({0, 0, 375, 200}, 1, panelTaps, *root->view());
  auto button = std::make_shared<ui::Button>(ui::Rect{10, 10, 100, 40});
  button->addTarget(ui::ControlEvent::TouchUpInside, [&](ui::Control&) { ++buttonTaps; });
  panel->addSubview(button);
  tappable({200, 100, 100, 100}, 2, doubleTaps, *panel);
  // A page below, whose taps reach the engine's pointer.
  web::HeadlessWebViewFactory factory{loop};
  auto page = factory.makeWebView(web::Configuration{});
  page->setFrame({0, 300, 375, 367});
  root->view()->addSubview(page);
  std::vector<std::pair<ui::Point, int>> clicks;
  PageTap pageTap = [&](web::WebView& view, ui::Point p, int taps) {
    EXPECT_EQ(&view, page.get());
    clicks.emplace_back(p, taps);
  };

  auto lines =
      run("touch 20 20\ntouch 150 150\ndouble-tap 250 150\ntouch 250 150\ntouch 10 400\n"
          "double-tap 10 400\n",
          pageTap);
  EXPECT_EQ(buttonTaps, 1);
  // The second touch and the single touch on the double-tap view (which
  // needs two) both fall to the panel.
  EXPECT_EQ(panelTaps, 2);
  EXPECT_EQ(doubleTaps, 1);
  ASSERT_EQ(clicks.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_EQ(clicks[0], (std::pair<ui::Point, int>{{10, 100}, 1}));
  EXPECT_EQ(clicks[1], (std::pair<ui::Point, int>{{10, 100}, 2}));

  // A disabled button takes the touch and does nothing; a hidden one is not there.
  button->setEnabled(false);
  run("touch 20 20\n");
  EXPECT_EQ(buttonTaps, 1);
  EXPECT_EQ(panelTaps, 2);
  button->setHidden(true);
  run("touch 20 20\n");
  EXPECT_EQ(panelTaps, 3);
}

// A table of rows for touches.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  std::int64_t tableViewNumberOfRowsInSection(ui::TableView&, std::int64_t) override { return 20; }
  ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& p) override {
    return table.dequeueReusableCell("row", p);
  }
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
    selected.push_back(p);
  }
  std::vector<ui::IndexPath> selected;
};

TEST_F(HandEventsTest, ATouchOnAListTapsTheRowUnderTheFinger) {
  auto rows = std::make_shared<Rows>();
  auto table = std::make_shared<ui::TableView>(ui::TableViewStyle::Plain);
  table->setFrame({0, 100, 375, 567});
  table->registerCellClass<ui::TableViewCell>("row");
  table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(rows));
  table->setTableDelegate(rows);
  root->view()->addSubview(table);
  table->layoutIfNeeded();
  table->setContentOffset({0, 44});
  // 50 points into the list, scrolled by a row: 94 points into its content.
  run("touch 100 150\n");
  ASSERT_EQ(rows->selected.size(), 1u);
  EXPECT_TRUE(table->rectForRowAtIndexPath(rows->selected[0]).contains({100, 94}));
  EXPECT_GT(rows->selected[0].row, 0);
}

TEST_F(HandEventsTest, APanMovesOverTimeAndGoesToWhatBeginsFirst) {
  // An edge pan on the window's root view and a plain pan on a card.
  struct Seen {
    std::vector<ui::GestureState> states;
    std::vector<ui::Point> translations;
  } edgeSeen, cardSeen;
  auto record = [](Seen& seen) {
    return [&seen](ui::GestureRecognizer& r) {
      seen.states.push_back(r.state());
      seen.translations.push_back(static_cast<ui::PanGestureRecognizer&>(r).translationInView(nullptr));
    };
  };
  auto edge = std::make_shared<ui::ScreenEdgePanGestureRecognizer>(record(edgeSeen));
  edge->setEdges(ui::rect_edge::Left);
  root->view()->addGestureRecognizer(edge);
  auto card = std::make_shared<ui::View>(ui::Rect{100, 100, 200, 200});
  card->addGestureRecognizer(std::make_shared<ui::PanGestureRecognizer>(record(cardSeen)));
  root->view()->addSubview(card);

  traces.clear();
  EventRunner runner(loop, *ctx, EventRunner::linesOf("pan 5 400 205 400 1\nend\n"));
  runner.start();
  loop.runUntilIdle();
  loop.advance(0.5);
  // Half way: under way, not lifted, and the script holds.
  ASSERT_FALSE(edgeSeen.states.empty());
  EXPECT_EQ(edgeSeen.states.front(), ui::GestureState::Began);
  EXPECT_EQ(edgeSeen.states.back(), ui::GestureState::Changed);
  EXPECT_NEAR(edgeSeen.translations.back().x, 100, 4);
  EXPECT_FALSE(runner.finished());
  loop.advance(0.6);
  EXPECT_TRUE(runner.finished());
  EXPECT_EQ(edgeSeen.states.back(), ui::GestureState::Ended);
  EXPECT_EQ(edgeSeen.translations.back(), (ui::Point{200, 0}));
  EXPECT_TRUE(cardSeen.states.empty());

  // Away from the edge, the card's pan takes it; a pan from the middle of
  // the screen onto nothing pannable moves nothing.
  play("pan 150 150 150 250\npan 200 500 300 500\n", 1);
  ASSERT_FALSE(cardSeen.states.empty());
  EXPECT_EQ(cardSeen.states.back(), ui::GestureState::Ended);
  EXPECT_EQ(cardSeen.translations.back(), (ui::Point{0, 100}));
  EXPECT_EQ(edgeSeen.states.back(), ui::GestureState::Ended);
  EXPECT_EQ(edgeSeen.states.size(), 60u) << "a later pan reached the edge pan";
}

TEST_F(HandEventsTest, APanAcrossPagesTurnsAPageAndOnlyAlongItsAxis) {
  auto pages = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 375, 667});
  pages->setContentSize({3 * 375, 667});
  pages->setPagingEnabled(true);
  root->view()->addSubview(pages);
  play("pan 300 300 100 300\n", 1);
  EXPECT_EQ(pages->contentOffset(), (ui::Point{375, 0}));
  // Up and down moves nothing: the pages do not scroll that way; a short
  // push springs back to the page.
  play("pan 300 500 300 100\npan 100 300 150 300\n", 1);
  EXPECT_EQ(pages->contentOffset(), (ui::Point{375, 0}));
}

TEST_F(HandEventsTest, RotationFollowsWhatTheAppAllows) {
  auto lines = run("rotate landscape-left\n");
  EXPECT_EQ(ctx->application().statusBarOrientation(), ui::InterfaceOrientation::LandscapeLeft);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "orientation landscape-left"), lines.end())
      << ::testing::PrintToString(lines);
  ctx->application().setSupportedInterfaceOrientations(ui::orientation_mask::Portrait);
  run("rotate portrait\nrotate upside-down\n");
  EXPECT_EQ(ctx->application().statusBarOrientation(), ui::InterfaceOrientation::Portrait);
  EXPECT_EQ(ctx->application().deviceOrientation(), ui::InterfaceOrientation::PortraitUpsideDown);
}

TEST_F(HandEventsTest, ATappedLinkOpensWhenItsTextViewLetsIt) {
  struct Refusing : ui::TextViewDelegate {
    bool shouldInteractWithURL(ui::TextView&, const std::string& url) override {
      asked.push_back(url);
      return false;
    }
    std::vector<std::string> asked;
  };
  auto text = std::make_shared<ui::TextView>(ui::Rect{0, 100, 375, 200});
  text->setText("agree to the 《用户协议》 and the 《隐私政策》");
  const std::string& t = text->text();
  text->addLink({t.find("《用户"), std::string("《用户协议》").size(), "https://example.com/user"});
  text->addLink({t.find("《隐私"), std::string("《隐私政策》").size(), "https://example.com/privacy"});
  root->view()->addSubview(text);
  auto lines = run("tap-link 隐私\ntap-link agree\n");
  EXPECT_EQ(ctx->application().openedURLs(), std::vector<std::string>{"https://example.com/privacy"});
  EXPECT_TRUE(has(lines, "event refused tap-link agree: the text view on screen has no link \"agree\""));

  auto refusing = std::make_shared<Refusing>();
  text->setTextDelegate(refusing);
  run("tap-link 用户\n");
  EXPECT_EQ(refusing->asked, std::vector<std::string>{"https://example.com/user"});
  EXPECT_EQ(ctx->application().openedURLs().size(), 1u);
}

TEST_F(HandEventsTest, WhatAHandCannotDoIsRefused) {
  struct Case {
    const char* line;
    const char* reason;
  };
  for (const auto& c : {
           Case{"touch 10", "touch needs two numbers, X and Y"},
           Case{"touch 1 2 3", "touch needs two numbers, X and Y"},
           Case{"double-tap x 1", "double-tap needs two numbers, X and Y"},
           Case{"touch 400 10", "the point lies outside the screen"},
           Case{"touch -1 10", "the point lies outside the screen"},
           Case{"pan 1 2 3", "pan needs X1 Y1 X2 Y2 and, if wanted, SECONDS"},
           Case{"pan 1 2 3 4 5 6", "pan needs X1 Y1 X2 Y2 and, if wanted, SECONDS"},
           Case{"pan 1 2 3 4 0", "a pan takes more than 0 and at most 60 seconds"},
           Case{"pan 1 2 3 4 61", "a pan takes more than 0 and at most 60 seconds"},
           Case{"pan 1 2 3 700", "the point lies outside the screen"},
           Case{"rotate sideways", "rotate needs portrait, landscape-left, landscape-right or upside-down"},
           Case{"tap-link", "tap-link needs a text"},
           Case{"tap-link terms", "no text view on screen"},
       }) {
    auto lines = run(std::string(c.line) + "\n");
    EXPECT_EQ(lines, std::vector<std::string>{std::string("event refused ") + c.line + ": " + c.reason})
        << c.line;
  }
  // Nothing touchable under the finger.
  root->view()->setUserInteractionEnabled(false);
  window->setUserInteractionEnabled(false);
  EXPECT_EQ(run("touch 10 10\n"),
            std::vector<std::string>{"event refused touch 10 10: nothing there takes a touch"});
}

}  // namespace
}  // namespace qvb::app
