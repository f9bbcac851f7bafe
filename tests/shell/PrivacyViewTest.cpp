/*
 * Drives the privacy card from configuration to the user's answer: whether it appears, what it
 * shows, how high it grows, and what its buttons and links do. The fixture's launch builds a fresh
 * context, stores the configuration and any earlier consent, and only then brings up the window.
 * After that show() asks the slider controller for the card, which it keeps in pView while the
 * card is up. Agreeing writes to the user defaults, refusing ends the app.
 */
#include <gtest/gtest.h>

#include "foundation/UserDefaults.h"
#include "launch/AppDelegate.h"
#include "shell/GXViewController.h"
#include "shell/PrivacyView.h"
#include "shell/SliderViewController.h"
#include "support/BundleFiles.h"
#include "support/TestContext.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/Window.h"

using qvb::PrivacyView;
using qvb::SliderViewController;
using qvb::fnd::Value;
namespace ui = qvb::ui;
namespace test = qvb::test;

namespace {

// The user defaults key that agreeing sets. The fixture writes it too, to play a user who agreed
// in an earlier launch.
constexpr const char* kConsent = "standardEveryPrivacyStatement";

// The container up on a fresh process with this configuration; `consent`
// stored by an earlier launch.
class Privacy : public ::testing::Test {
 protected:
  // The page maker is set through a static call and would outlive the test. The one installed
  // below holds references to that test's local variables, so it has to be removed here.
  ~Privacy() override { qvb::GXViewController::setWebPageMaker({}); }

  void launch(Value config, bool consent = false) {
    // The window goes first, then the context it lived in. Resetting before the assignment
    // matters, because make_unique would otherwise build the new context while the old one still
    // exists.
    window.reset();
    tc.reset();
    tc = std::make_unique<test::TestContext>([](const std::filesystem::path& dir) {
      test::writeInfoPlist(dir, {{"CFBundleVersion", "1"}});
    });
    // Turns the card on unless the case sets the key itself, so the other tests need not repeat
    // it.
    if (!config.contains("isOpenPrivacyStatement")) config["isOpenPrivacyStatement"] = "1";
    qvb::AppDelegate::shared().setPlistDic(config);
    if (consent) defaults().setObject(kConsent, Value(true));
    auto& s = slider();
    s.MainVC = std::make_shared<ui::ViewController>();
    window = std::make_shared<ui::Window>();
    window->setRootViewController(s.ptr());
    window->makeKeyAndVisible();
  }
  SliderViewController& slider() { return SliderViewController::sharedSliderController(); }
  qvb::fnd::UserDefaults& defaults() { return tc->ctx().userDefaults(); }
  // The card, shown by the launch pages' call.
  std::shared_ptr<PrivacyView> show() {
    // Returns null when the controller decides against showing the card, and the callers rely on
    // that.
    slider().alertPrivacyView();
    return slider().pView;
  }
  ui::Rect screen() { return ui::Screen::main().bounds(); }

  // Declared before the window, so it is destroyed after it.
  std::unique_ptr<test::TestContext> tc;
  std::shared_ptr<ui::Window> window;
};

TEST_F(Privacy, ShownWhenConfiguredAndNotYetAgreed) {
  struct Case {
    const char* open;
    const char* every;
    bool consent;
    bool shown;
  };
  // The first flag turns the card on. The second asks again in spite of stored consent: "1","0"
  // with consent shows nothing, while "1","1" with consent shows the card.
  for (const Case& c : {Case{"0", "1", false, false}, Case{"1", "0", false, true},
                        Case{"1", "0", true, false}, Case{"1", "1", true, true}}) {
    SCOPED_TRACE(std::string(c.open) + c.every + (c.consent ? "+" : "-"));
    launch({{"isOpenPrivacyStatement", c.open}, {"everyPrivacyStatement", c.every}}, c.consent);
    auto card = show();
    ASSERT_EQ(card != nullptr, c.shown);
    if (!c.shown) continue;
    EXPECT_EQ(card->superview(), slider().view().get());
    EXPECT_DOUBLE_EQ(card->frame().width(), screen().width() - 80);
    EXPECT_DOUBLE_EQ(card->center().x, screen().width() / 2);
    EXPECT_DOUBLE_EQ(card->center().y, screen().height() / 2);
    // Agreeing stores consent and takes the card away; the card comes at
    // most once in a process.
    card->sureButton()->tap();
    EXPECT_TRUE(defaults().boolForKey(kConsent));
    EXPECT_FALSE(slider().pView);
    // The local pointer keeps the card alive after the controller has let go of it, so its
    // superview can still be checked.
    EXPECT_EQ(card->superview(), nullptr);
    EXPECT_FALSE(show());
  }
}

TEST_F(Privacy, CardTextsPlaceholdersAndLinks) {
  // A value made of "_" and the key's own name counts as not configured, so the title ends up
  // empty and the refuse button has no title. In the content both the two characters "\n" and the
  // marker "[n]" become a line break.
  launch({{"privacy_statement_title", "_privacy_statement_title"},
          {"privacy_statement_content", "第一行\\n第二行《用户协议》[n]第三行《隐私政策》《用户协议》"},
          {"privacy_statement_clause_left", "《用户协议》"},
          {"privacy_statement_clause_right", "《不存在》"},
          {"privacy_statement_sure_text", "同意"},
          {"privacy_statement_sureBt_bg_color", "0xFF0000"},
          {"privacy_statement_refuse_text", "_privacy_statement_refuse_text"}});
  auto card = show();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->titleLabel()->text(), "");
  // Link positions are byte offsets into UTF-8 text. The clause starts at 19, after two runs of
  // three characters at 3 bytes plus one line break, and is 18 bytes long.
  const std::string text = "第一行\n第二行《用户协议》\n第三行《隐私政策》《用户协议》";
  EXPECT_EQ(card->myContentView->text(), text);
  EXPECT_FALSE(card->myContentView->isEditable());
  // Only the first occurrence links; a clause not in the text none.
  EXPECT_EQ(card->myContentView->links(),
            (std::vector<ui::TextView::Link>{
                {text.find("《用户协议》"), std::string("《用户协议》").size(), "2"}}));
  EXPECT_EQ(card->sureButton()->titleForState(ui::ControlState::Normal), "同意");
  EXPECT_EQ(card->sureButton()->backgroundColor(), ui::Color::rgb255(255, 0, 0));
  EXPECT_EQ(card->refuseButton()->titleForState(ui::ControlState::Normal), std::nullopt);

  EXPECT_EQ(PrivacyView::displayText("a\\tb\\nc[n]d"), "a\tb\nc\nd");
}

TEST_F(Privacy, HeightFollowsTheTextUpToTheScreenLessFourHundred) {
  // Three lines fit and eighty do not, so both sides of the limit are covered. On a screen 667
  // high the limit would be 267.
  for (int lines : {3, 80}) {
    SCOPED_TRACE(lines);
    std::string content;
    for (int i = 0; i < lines; ++i) content += "隐私条款第" + std::to_string(i) + "行[n]";
    launch({{"privacy_statement_content", content}});
    auto card = show();
    ASSERT_TRUE(card);
    auto& tv = *card->myContentView;
    double most = screen().height() - 400;
    bool tooLong = lines == 80;
    EXPECT_EQ(tv.isScrollEnabled(), tooLong);
    if (tooLong)
      EXPECT_DOUBLE_EQ(tv.frame().height(), most);
    else
      EXPECT_LT(tv.frame().height(), most);
    EXPECT_GT(tv.frame().height(), 40);  // three lines at least
    EXPECT_GE(tv.flashCount(), 1);
    EXPECT_DOUBLE_EQ(card->sureButton()->frame().y(), tv.frame().maxY() + 10);
    EXPECT_DOUBLE_EQ(card->refuseButton()->frame().y(), card->sureButton()->frame().maxY() + 10);
    // The card is the text plus fixed room for the rest, 40 above it and 100 below, so it grows
    // and shrinks with the text alone.
    EXPECT_DOUBLE_EQ(card->frame().height(), 40 + tv.frame().height() + 100);
  }
}

// On its side a phone leaves less than nothing of screen height minus 400:
// the text keeps a readable height and scrolls, and the buttons stay below
// it on the card.
TEST_F(Privacy, OnAShortScreenTheTextKeepsAReadableHeightAndScrolls) {
  std::string content;
  for (int i = 0; i < 20; ++i) content += "隐私条款第" + std::to_string(i) + "行[n]";
  // The launch image stays up, so the card is first shown on the turned phone.
  launch({{"privacy_statement_content", content}, {"isRemoveLaunchImg", "1"}});
  // The turn has to come after launch and before show(), since the height is worked out from the
  // screen as it is when the card appears.
  ui::Screen::main().setInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft);
  // Guards the premise: with a height of 375, for example, the usual limit would be -25.
  ASSERT_LT(screen().height() - 400, 0);
  auto card = show();
  ASSERT_TRUE(card);
  auto& tv = *card->myContentView;
  EXPECT_DOUBLE_EQ(tv.frame().height(), PrivacyView::kLeastTextHeight);
  EXPECT_TRUE(tv.isScrollEnabled());
  // The text is higher than its view, so scrolling is needed here and not just switched on.
  EXPECT_GT(tv.contentSize().height, tv.frame().height());
  EXPECT_DOUBLE_EQ(card->sureButton()->frame().y(), tv.frame().maxY() + 10);
  EXPECT_LE(card->frame().height(), screen().height());
}

TEST_F(Privacy, RefusingEndsTheAppAfterTheWindowLeaves) {
  launch(Value::object());
  auto card = show();
  ASSERT_TRUE(card);
  card->refuseButton()->tap();
  // Brackets the exit between 0.7 and 0.9 seconds after the tap, so that the window can fade out
  // first.
  tc->loop().advance(0.7);
  EXPECT_EQ(ui::Application::shared().exitCode(), std::nullopt);
  tc->loop().advance(0.2);
  EXPECT_EQ(ui::Application::shared().exitCode(), std::optional(0));
  EXPECT_DOUBLE_EQ(window->alpha(), 0);
  // Refusing leaves no consent behind.
  EXPECT_FALSE(defaults().boolForKey(kConsent));
}

TEST_F(Privacy, ClauseLinksOpenTheirAddressOrNothing) {
  struct Case {
    const char* browser;
    const char* leftUrl;
    std::string opened;     // with the system
    std::string presented;  // in the secondary web page
  };
  for (const Case& c : {Case{"1", " https://a.example/ 条款 ", "https://a.example/条款", ""},
                        Case{"0", "https://a.example/x", "", "https://a.example/x"},
                        Case{"1", "_privacy_statement_clause_url_left", "", ""}, Case{"0", "  ", "", ""}}) {
    SCOPED_TRACE(c.leftUrl);
    launch({{"privacy_statement_content", "请阅读《协议》"},
            {"privacy_statement_clause_left", "《协议》"},
            {"privacy_statement_clause_url_left", c.leftUrl},
            {"browserOpenPrivacy", c.browser},
            {"is_nav_menu", "0"},
            {"StatusBarColor", "0x00FF00"}});
    std::string presented;
    // Stands in for the real web page and records the address it is given. The bar colour is the
    // configured status bar colour with zero alpha.
    qvb::GXViewController::setWebPageMaker([&](const std::string& scene, const qvb::WebTabPage& page) {
      EXPECT_EQ(scene, "qrcode");
      EXPECT_EQ(page.navBgColor, ui::Color::rgb255(0, 255, 0, 0));
      presented = page.beginUrl;
      return std::make_shared<ui::ViewController>();
    });
    auto card = show();
    ASSERT_TRUE(card);
    ASSERT_EQ(card->myContentView->links().size(), 1u);
    EXPECT_FALSE(card->myContentView->tapLink(0)) << "links never open by themselves";
    const auto& opened = ui::Application::shared().openedURLs();
    EXPECT_EQ(opened.empty() ? "" : opened.back(), c.opened);
    EXPECT_EQ(presented, c.presented);
    // A controller is presented exactly when the page maker was asked for one, so the system
    // browser route must leave nothing on screen.
    EXPECT_EQ(slider().presentedViewController() != nullptr, !c.presented.empty());
    EXPECT_FALSE(card->myContentView->beginEditing());
  }
}

}  // namespace
