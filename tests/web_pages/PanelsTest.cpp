// A page's alert, confirm and prompt as native alerts: buttons, answers,
// configured texts, and the panels that cannot show or lose their wrapper.

#include <gtest/gtest.h>

#include "bridge/BridgeFixture.h"
#include "ui/TextField.h"

namespace qvb::test {
namespace {

using fnd::Value;

// Makes the page raise JavaScript panels through the bridge fixture, then reads and taps the
// native alert that the host controller presents. The answer comes back through the callback given
// to the simulate call, so a test keeps it in a local and looks at it once the loop has run. Loop
// time is advanced after presenting and again after tapping, as the alert is presented animated
// and the answer arrives through the loop. The later tests change the button texts or take away
// the alert's place to show.
TEST(PanelsTest, AlertConfirmAndPromptShowTheirButtonsAndAnswer) {
  BridgeFixture f;
  bool alerted = false;
  EXPECT_FALSE(f.page->simulateAlert("Saved 'it'\nline two", [&] { alerted = true; }));
  auto alert = f.presentedAlert();
  ASSERT_TRUE(alert);
  EXPECT_TRUE(alert->isBeingPresented()) << "presented animated";
  EXPECT_EQ(alert->title(), "Saved 'it'\nline two");
  EXPECT_EQ(alert->message(), "");
  ASSERT_EQ(alert->actions().size(), 1u);
  EXPECT_EQ(alert->actions()[0].style, ui::AlertAction::Style::Cancel);
  f.tc.loop().advance(1);
  // A second has passed and the callback has still not run: showing the alert does not answer the
  // page, the tap does.
  EXPECT_FALSE(alerted);
  ASSERT_TRUE(alert->tapAction("确定"));
  f.tc.loop().advance(1);
  EXPECT_TRUE(alerted);

  for (const auto& [button, expected] : {std::pair{"取消", false}, std::pair{"确定", true}}) {
    SCOPED_TRACE(button);
    // Starts empty, so a "false" from the cancel button can be told from a callback that never
    // ran.
    std::optional<bool> answer;
    f.page->simulateConfirm("Sure?", [&](bool a) { answer = a; });
    auto confirm = f.presentedAlert();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->actionTitles(), (std::vector<std::string>{"取消", "确定"}));
    EXPECT_EQ(confirm->actions()[0].style, ui::AlertAction::Style::Cancel);
    EXPECT_EQ(confirm->actions()[1].style, ui::AlertAction::Style::Default);
    f.tc.loop().advance(1);
    ASSERT_TRUE(confirm->tapAction(button));
    f.tc.loop().advance(1);
    EXPECT_EQ(answer, expected);
  }

  // The empty text matters as much as the typed one: confirming an untouched field must give the
  // page an empty string, not a dismissal.
  for (const char* typed : {"", "typed 'text'"}) {
    SCOPED_TRACE(typed);
    // The outer optional says whether the callback ran, the inner one whether the page got a text
    // or a null.
    std::optional<std::optional<std::string>> answer;
    f.page->simulatePrompt("Your name?", "default name", [&](std::optional<std::string> a) { answer = a; });
    auto prompt = f.presentedAlert();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->title(), "Your name?");
    EXPECT_EQ(prompt->actionTitles(), std::vector<std::string>{"确定"});
    ASSERT_EQ(prompt->textFields().size(), 1u);
    EXPECT_EQ(prompt->textFields()[0]->placeholder(), "default name");
    // The page's default is shown as the placeholder and is not filled in, so it is not sent back
    // as if the user had typed it.
    EXPECT_EQ(prompt->textFields()[0]->text(), "");
    prompt->textFields()[0]->setText(typed);
    f.tc.loop().advance(1);
    ASSERT_TRUE(prompt->tapAction("确定"));
    f.tc.loop().advance(1);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::optional<std::string>(typed));
  }
}

TEST(PanelsTest, ConfiguredButtonTextsAreTrimmedAndFallBackWhenEmpty) {
  struct Case {
    Value sure, cancel;
    std::vector<std::string> titles;
  };
  // The expected titles list cancel first, although the case names sure first. In the second case
  // " \n" trims to nothing and gives the built-in "确定"; in the third the sure key is missing, with
  // the same result.
  for (const auto& c : {Case{" 好的\n", "\t算了 ", {"算了", "好的"}}, Case{" \n", "", {"取消", "确定"}},
                        Case{nullptr, "No", {"No", "确定"}}}) {
    Value config = Value::object();
    // A null here leaves the key out of the configuration instead of storing a null value.
    if (!c.sure.is_null()) config["alert_sure_ios"] = c.sure;
    config["alert_cancel_ios"] = c.cancel;
    BridgeFixture f(config);
    f.page->simulateConfirm("?");
    ASSERT_TRUE(f.presentedAlert());
    EXPECT_EQ(f.presentedAlert()->actionTitles(), c.titles);
  }
}

TEST(PanelsTest, APanelThatCannotShowOrLosesItsWrapperAnswersAsDismissed) {
  {
    // The host is presenting already: the second panel answers at once.
    BridgeFixture f;
    // Left open on purpose, so the host is busy for the two panels that follow.
    f.page->simulateAlert("first");
    ASSERT_TRUE(f.presentedAlert());
    std::optional<bool> second;
    f.page->simulateConfirm("second", [&](bool a) { second = a; });
    f.tc.loop().runUntilIdle();
    EXPECT_EQ(second, false);
    std::optional<std::optional<std::string>> third;
    f.page->simulatePrompt("third", "x", [&](std::optional<std::string> a) { third = a; });
    f.tc.loop().runUntilIdle();
    ASSERT_TRUE(third);
    // A prompt that could not show answers null, which differs from the empty string of a
    // confirmed empty field.
    EXPECT_EQ(*third, std::nullopt);
  }
  {
    // On no window.
    BridgeFixture f;
    f.wrapper->removeFromSuperview();
    bool done = false;
    f.page->simulateAlert("x", [&] { done = true; });
    f.tc.loop().runUntilIdle();
    EXPECT_TRUE(done);
    EXPECT_FALSE(f.root->presentedViewController());
  }
  {
    // The wrapper goes while its confirm is open.
    BridgeFixture f;
    std::optional<bool> answer;
    f.page->simulateConfirm("x", [&](bool a) { answer = a; });
    auto confirm = f.presentedAlert();
    ASSERT_TRUE(confirm);
    f.wrapper->removeFromSuperview();
    // Drops the fixture's own reference too, so it no longer keeps the wrapper alive while the
    // confirm is still held by the test.
    f.wrapper.reset();
    f.tc.loop().runUntilIdle();
    EXPECT_EQ(answer, false);
    // A late tap answers nothing more.
    f.tc.loop().advance(1);
    confirm->tapAction("确定");
    f.tc.loop().advance(1);
    // Still false, so the tap on "确定" did not send a second answer of true.
    EXPECT_EQ(answer, false);
  }
}

}  // namespace
}  // namespace qvb::test
