// The --events runner on the headless platform and the virtual clock: lines
// run in order or are refused with a reason, waits hold the later lines,
// wait-for sees what the line before it caused, and a tap reaches what a
// person could touch.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/EventRunner.h"
#include "foundation/Log.h"
#include "ui/AlertController.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/UiFixture.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace qvb::app {
namespace {

class EventRunnerTest : public ui::test::UiTest {
 protected:
  // The capture is a member and so already runs here; clearing last keeps the window's own set-up
  // out of the expected lines.
  EventRunnerTest() {
    window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    traces.clear();
  }
  // The runner goes first, while the loop, the window and the capture still stand.
  ~EventRunnerTest() override { runner.reset(); }

  // Starts a runner on `script` and runs the loop until it is idle; `before`
  // runs between making the runner and starting it, as the launch does.
  void start(std::string_view script, const std::function<void()>& before = {}) {
    // A second start() in one test drops the earlier runner, even one still holding on a wait.
    runner = std::make_unique<EventRunner>(loop, *ctx, EventRunner::linesOf(script));
    // The runner already observes at this point, so a line traced by `before` can satisfy the
    // script's first wait-for.
    if (before) before();
    runner->start();
    // Idle does not mean finished: a script held by a wait also leaves the loop with nothing to
    // do.
    loop.runUntilIdle();
  }
  // The trace lines from `from` on.
  std::vector<std::string> since(std::size_t from) const {
    auto all = traces.lines();
    // The clamp turns a `from` beyond the end into an empty list instead of an iterator past it.
    return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
  }
  // Runs `script` to its end; the lines it traced.
  std::vector<std::string> run(std::string_view script) {
    // Counted before the start, so lines from earlier scripts in the same test are left out.
    std::size_t from = traces.size();
    start(script);
    // A script that got stuck fails here, with the line it holds on as the message.
    EXPECT_TRUE(runner->finished()) << runner->holdingOn();
    return since(from);
  }

  // A button that traces "tapped WHO" when tapped.
  std::shared_ptr<ui::Button> button(const std::string& title, const std::string& who, ui::View& parent) {
    // The frame is the same for every button, so two of them overlap fully, the later one in
    // front, unless the test moves one.
    auto b = std::make_shared<ui::Button>(ui::Rect{10, 10, 100, 40});
    b->setTitle(title);
    b->addTarget(ui::ControlEvent::TouchUpInside, [who](ui::Control&) { fnd::trace("tapped " + who); });
    parent.addSubview(b);
    return b;
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ViewController> root;
  std::unique_ptr<EventRunner> runner;
  // The runner sees the trace as qvb-app's sink shows it to it.
  qvb::test::LogCapture observed{qvb::test::LogCapture::Trace, [this](std::string_view line) {
                                   // Lines traced before the first runner is made have no one to
                                   // go to.
                                   if (runner) runner->observe(line);
                                 }};
};

using Lines = std::vector<std::string>;

TEST_F(EventRunnerTest, LinesRunInOrderAndThoseThatCannotRunAreRefusedWithTheirReason) {
  button("OK", "ok", *root->view());
  // The third line shows the trimming: outer blanks and the carriage return go, the inner spaces
  // stay in the trace, and the title still matches "OK". The comment and the blank line trace
  // nothing, and a refusal does not stop the script.
  const char* script =
      "# a comment, then a blank line\n"
      "\n"
      "  tap   OK  \r\n"
      "fly away\n"
      "wait\n"
      "wait -1\n"
      "wait soon\n"
      "wait 2s\n"
      "wait 86401\n"
      "wait-for\n"
      "tap\n"
      "tap Missing\n"
      "end now\n"
      "end\n"
      "tap OK\n";
  // Made by hand, not with start(), because the test needs the result of loop.run(60) when the
  // script itself ends the loop.
  runner = std::make_unique<EventRunner>(loop, *ctx, EventRunner::linesOf(script));
  runner->start();
  // end stops the loop, as --run-for running out would, and no later line runs.
  EXPECT_TRUE(loop.run(60));
  EXPECT_TRUE(runner->finished());
  // The one left is the "tap OK" after "end": a runner can be finished with lines unread.
  EXPECT_EQ(runner->linesLeft(), 1u);
  EXPECT_EQ(traces.lines(), (Lines{
                                "event tap   OK",
                                "tapped ok",
                                "event refused fly away: unknown event",
                                "event refused wait: wait needs a number of seconds from 0 to 86400",
                                "event refused wait -1: wait needs a number of seconds from 0 to 86400",
                                "event refused wait soon: wait needs a number of seconds from 0 to 86400",
                                "event refused wait 2s: wait needs a number of seconds from 0 to 86400",
                                "event refused wait 86401: wait needs a number of seconds from 0 to 86400",
                                "event refused wait-for: wait-for needs a text",
                                "event refused tap: tap needs a title or identifier",
                                "event refused tap Missing: nothing on screen is called \"Missing\"",
                                "event refused end now: end takes nothing after it",
                                "event end",
                            }));
}

TEST_F(EventRunnerTest, WaitHoldsTheLaterLinesOnTheLoopsClock) {
  button("OK", "ok", *root->view());
  start("wait 2.5\ntap OK\nwait 0\ntap OK\n");
  // A wait is traced when it begins, so its line is there while the tap after it is not.
  EXPECT_EQ(since(0), (Lines{"event wait 2.5"}));
  EXPECT_EQ(runner->holdingOn(), "wait 2.5");
  loop.advance(2.4);
  EXPECT_EQ(since(0).size(), 1u);
  // 2.4 and 0.1 make up the 2.5 seconds. "wait 0" needs no further advance, so both taps come out
  // of this one step.
  loop.advance(0.1);
  EXPECT_EQ(since(0), (Lines{"event wait 2.5", "event tap OK", "tapped ok", "event wait 0", "event tap OK",
                             "tapped ok"}));
  EXPECT_TRUE(runner->finished());
}

TEST_F(EventRunnerTest, WaitForSeesWhatTheLastActionCausedInAnyOrderUsingEachLineOnce) {
  // This button has two targets: the fixture's traces "tapped both", then the one added here
  // traces the cues, in the reverse of the order the script awaits them.
  auto both = button("Both", "both", *root->view());
  both->addTarget(ui::ControlEvent::TouchUpInside, [](ui::Control&) {
    fnd::trace("cue two");
    fnd::trace("cue one");
  });
  // Moved to y 60, below the first button's lower edge at 50, so neither covers the other.
  button("Other", "other", *root->view())->setFrame({10, 60, 100, 40});
  start(
      "wait-for launched\n"
      // Written during the tap, before each wait began, in either order.
      "tap Both\n"
      "wait-for cue one\n"
      "wait-for cue two\n"
      // The one "cue one" is used.
      "wait-for cue one\n"
      "tap Other\n",
      [] { fnd::trace("launched"); });
  // Nine lines: the last wait has begun, but the single "cue one" went to the first wait, and "tap
  // Other" is not reached.
  EXPECT_EQ(since(0),
            (Lines{"launched", "event wait-for launched", "event tap Both", "tapped both", "cue two",
                   "cue one", "event wait-for cue one", "event wait-for cue two", "event wait-for cue one"}));
  EXPECT_EQ(runner->holdingOn(), "wait-for cue one");
  loop.advance(60);
  EXPECT_EQ(since(0).size(), 9u) << "time alone does not end a wait-for";

  // A line written on another thread lets the script go on.
  std::thread([] { fnd::trace("cue one from afar"); }).join();
  // The loop has to run again before the runner can act on a line that came from another thread.
  ASSERT_TRUE(loop.waitUntil([&] { return runner->finished(); }));
  // Skips the nine lines counted above. The cue is longer than the awaited text and still matches,
  // and the wait is not traced again when it ends.
  EXPECT_EQ(since(9), (Lines{"cue one from afar", "event tap Other", "tapped other"}));
}

TEST_F(EventRunnerTest, WaitForSeesNothingFromBeforeTheLastActionNorTheRunnersOwnLines) {
  button("OK", "ok", *root->view());
  button("Other", "other", *root->view())->setFrame({10, 60, 100, 40});
  // "tapped ok" comes from the first tap; the second tap starts a new span, so the wait finds
  // nothing in it.
  start("tap OK\ntap Other\nwait-for tapped ok\n");
  EXPECT_EQ(runner->holdingOn(), "wait-for tapped ok");
  // The awaited text is in the trace, but the runner wrote it itself, so it does not count.
  start("tap OK\nwait-for event tap OK\n");
  EXPECT_EQ(runner->holdingOn(), "wait-for event tap OK");
}

TEST_F(EventRunnerTest, AnAlertOnScreenTakesTheTapAndNothingUnderItDoes) {
  // Both buttons share a title with something the script taps, so a tap that went through the
  // alert would show in the trace.
  button("OK", "button under the alert", *root->view());
  button("Cancel", "cancel under the alert", *root->view());
  auto alert = ui::AlertController::make("Title", "Message");
  alert->addAction(
      {"OK", ui::AlertAction::Style::Default, [](const ui::AlertAction&) { fnd::trace("handled ok"); }});
  alert->addAction({"Later", ui::AlertAction::Style::Default, {}});
  root->presentViewController(alert, false);

  // "Cancel" is refused although a button under the alert has that title. For "OK" the dismissal
  // is traced before the handler's own line.
  EXPECT_EQ(run("tap Cancel\ntap OK\n"),
            (Lines{"event refused tap Cancel: the alert on screen has no button \"Cancel\"", "event tap OK",
                   "alert tap [OK]", "dismiss UIAlertController animated=0", "handled ok"}));
  EXPECT_EQ(root->presentedViewController(), nullptr);
  // The same line now reaches the button below, which shows that the alert alone had blocked it.
  EXPECT_EQ(run("tap OK\n"), (Lines{"event tap OK", "tapped button under the alert"})) << "the alert is gone";

  // An old-style alert lies over everything; a disabled button refuses.
  auto sheet = ui::AlertController::make("Sheet", "", ui::AlertController::Style::ActionSheet);
  // The false at the end disables the action.
  sheet->addAction({"Off", ui::AlertAction::Style::Default, {}, false});
  root->presentViewController(sheet, false);
  auto old = std::make_shared<ui::AlertView>("Old", "", "Close", std::vector<std::string>{"Off"});
  // Both alerts now offer "Off". The first tap takes the enabled one of the old-style alert on top
  // and closes it; the second then meets the sheet's disabled one.
  old->show();
  EXPECT_EQ(run("tap Off\n"), (Lines{"event tap Off", "alert tap [Off]"}));
  EXPECT_EQ(run("tap Off\n"),
            (Lines{"event refused tap Off: the button \"Off\" of the alert on screen is disabled"}));
}

TEST_F(EventRunnerTest, TapFindsTheFrontMostVisibleControlByTitleOrIdentifier) {
  ui::View& view = *root->view();
  // The two share title and frame, so only their order among the subviews decides: "front" was
  // added later and wins.
  auto back = button("Same", "back", view);
  auto front = button("Same", "front", view);
  auto veiled = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 667});
  // The transparency is the parent's: its button is the front-most "Same" and not transparent
  // itself, yet it must be passed over. The veil spans the window and must not block the taps
  // below it either.
  veiled->setAlpha(0);
  view.addSubview(veiled);
  button("Same", "invisible", *veiled);
  // A plain control has no title, so the identifier is the one way to find it.
  auto named = std::make_shared<ui::Control>(ui::Rect{0, 100, 50, 50});
  named->setAccessibilityIdentifier("switch");
  named->addTarget(ui::ControlEvent::TouchUpInside, [](ui::Control&) { fnd::trace("tapped switch"); });
  view.addSubview(named);

  EXPECT_EQ(run("tap Same\ntap switch\n"),
            (Lines{"event tap Same", "tapped front", "event tap switch", "tapped switch"}));
  front->setHidden(true);
  EXPECT_EQ(run("tap Same\n"), (Lines{"event tap Same", "tapped back"}));
  // With the front button still hidden, this is the only candidate left, and the refusal names its
  // state instead of calling it missing.
  back->setEnabled(false);
  EXPECT_EQ(run("tap Same\n"), (Lines{"event refused tap Same: \"Same\" is disabled"}));
  back->setEnabled(true);
  // The button itself is enabled again; it is its parent that stops touches, which gets a reason
  // of its own.
  view.setUserInteractionEnabled(false);
  EXPECT_EQ(run("tap Same\n"), (Lines{"event refused tap Same: \"Same\" takes no touches"}));
  view.setUserInteractionEnabled(true);

  // A presented controller covers what is under it.
  auto cover = std::make_shared<ui::ViewController>();
  button("Close", "close", *cover->view());
  root->presentViewController(cover, false);
  // Under a full cover the reason is "nothing on screen", as for a title that does not exist,
  // though "Same" is enabled and takes touches again.
  EXPECT_EQ(run("tap Same\ntap Close\n"),
            (Lines{"event refused tap Same: nothing on screen is called \"Same\"", "event tap Close",
                   "tapped close"}));
}

}  // namespace
}  // namespace qvb::app
