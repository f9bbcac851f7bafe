/*
 * Shows alerts, action sheets and the older alert view, taps their buttons by title or index, and
 * checks what the handlers saw and what was traced. A controller-based alert has to be presented
 * from a controller whose view is in a window, so the fixture puts a root controller on screen
 * first. The older view needs no presenter and is found again through the context's list of shown
 * views.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/AlertController.h"
#include "ui/AlertView.h"
#include "ui/Window.h"

namespace qvb::ui::test {
namespace {

class AlertTest : public UiTest {
 protected:
  // Showing the window leaves a trace of its own, so the traces are cleared last and the tests can
  // compare whole trace lists or take the front line.
  AlertTest() {
    window = std::make_shared<Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    traces.clear();
  }
  ViewControllerPtr root = std::make_shared<ViewController>();
  std::shared_ptr<Window> window;
};

TEST_F(AlertTest, ShownAlertIsTracedAndATapRunsTheHandlerAfterItIsGone) {
  auto alert = AlertController::make("提示", "没有开启扫码功能");
  std::vector<std::string> tapped;
  bool goneWhenHandled = false;
  alert->addAction(
      {"取消", AlertAction::Style::Cancel, [&](const AlertAction& a) { tapped.push_back(a.title); }});
  alert->addAction({"确定", AlertAction::Style::Default, [&](const AlertAction& a) {
                      tapped.push_back(a.title);
                      // Read inside the handler, so it records whether the alert had already left
                      // its presenter when the handler ran.
                      goneWhenHandled = root->presentedViewController() == nullptr;
                    }});
  alert->setModalPresentationStyle(ModalPresentationStyle::FullScreen);  // alerts float whatever is asked
  root->presentViewController(alert, true);
  // Lets the animated presentation finish before the tap.
  loop.advance(0.35);
  EXPECT_EQ(root->view()->window(), window.get());  // the presenter stays shown
  EXPECT_TRUE(alert->tapAction("确定"));
  EXPECT_TRUE(goneWhenHandled);
  EXPECT_EQ(tapped, std::vector<std::string>{"确定"});
  EXPECT_FALSE(alert->tapAction("取消"));  // no longer shown
  // The alert was presented animated, yet the tap takes it away with animated=0, and the tap is
  // traced before the dismissal.
  EXPECT_EQ(traces.lines(),
            (std::vector<std::string>{"alert \"提示\" \"没有开启扫码功能\" [取消] [确定]", "alert tap [确定]",
                                      "dismiss UIAlertController animated=0"}));
}

TEST_F(AlertTest, TapsOnMissingOrDisabledButtonsAreRefused) {
  auto sheet = AlertController::make("", "pick", AlertController::Style::ActionSheet);
  int runs = 0;
  // The trailing false disables the action: it keeps its place and its title in the trace, but a
  // tap on it returns false and its handler does not run.
  sheet->addAction({"a", AlertAction::Style::Default, [&](const AlertAction&) { ++runs; }, false});
  sheet->addAction({"x", AlertAction::Style::Cancel, {}});
  sheet->addAction({"y", AlertAction::Style::Cancel, {}});  // a second cancel
  // The second cancel is dropped, which leaves "x" at index 1 for the tap by index below.
  EXPECT_EQ(sheet->actionTitles(), (std::vector<std::string>{"a", "x"}));
  root->presentViewController(sheet, false);
  EXPECT_FALSE(sheet->tapAction("a"));
  EXPECT_FALSE(sheet->tapAction("nope"));
  EXPECT_FALSE(sheet->tapActionAt(9));
  EXPECT_EQ(runs, 0);
  // An action with an empty handler can still be tapped.
  EXPECT_TRUE(sheet->tapActionAt(1));
  EXPECT_EQ(traces.lines().front(), "sheet \"\" \"pick\" [a] [x]");
}

TEST_F(AlertTest, TracedTextsStayOnOneLine) {
  auto alert = AlertController::make("a \"quoted\"\nline", "m");
  alert->addAction({"o\nk", AlertAction::Style::Default, {}});
  root->presentViewController(alert, false);
  // Once the C++ escapes are undone, the expected trace holds a backslash before each inner quote
  // and a backslash and n for the line break.
  EXPECT_EQ(traces.lines().front(), "alert \"a \\\"quoted\\\"\\nline\" \"m\" [o\\nk]");
}

TEST_F(AlertTest, OldAlertViewKeepsItselfAliveUntilTapped) {
  int clicked = -1;
  {
    auto view = std::make_shared<AlertView>("t", "m", "OK");
    view->setClickHandler([&](AlertView&, int index) { clicked = index; });
    view->show();
  }
  ASSERT_EQ(ctx->shownAlertViews().size(), 1u);
  // This copy holds the view after it leaves the shown list, so it can be tapped a second time and
  // refuse.
  auto shown = ctx->shownAlertViews().front();
  EXPECT_TRUE(shown->tapButton("OK"));
  EXPECT_EQ(clicked, 0);
  EXPECT_TRUE(ctx->shownAlertViews().empty());
  EXPECT_FALSE(shown->tapButtonAt(0));
  EXPECT_EQ(traces.lines(), (std::vector<std::string>{"alert \"t\" \"m\" [OK]", "alert tap [OK]"}));
}

}  // namespace
}  // namespace qvb::ui::test
