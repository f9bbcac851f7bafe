// The web page's promotion button in both modes, its red-packet page and the
// "99" report over HTTP.

#include <gtest/gtest.h>

#include "foundation/NotificationCenter.h"
#include "support/CounterEndpoint.h"
#include "support/LogCapture.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"
#include "web/QRCodeResultController.h"
#include "web_pages/PageFixture.h"

namespace qvb::test {
namespace {

// Builds the configuration the tests share, in which the mode string decides what the promotion
// button does. In mode "3" the button keeps its credit title and opens the credit address outside
// the app; in mode "1" it follows the "setCopyrightBtn" notification, opens the named address on a
// secondary page and reports to the builder host. PromotionPage points that host at a local
// counter, whose canned reply may then rename the button and replace the address. As the report is
// a real HTTP exchange, tests wait for its outcome before reading the counter or the page's
// fields.
Value promotionConfig(const char* mode) {
  return Value{{"is_copyrightBtn", "1"},
               {"WebAppCodeVersion", mode},
               {"copyrightTitle", "技术支持"},
               {"copyrightUrl", "https://credit.example/"},
               {"inid", "42"},
               {"hb_mark", "m1"}};
}

// A main page (no tab bar) on a key window.
struct PromotionPage {
  // The default reply carries code "500", which is not accepted, so a test that does not care
  // about the reply sees the page's state unchanged and a log line to wait for.
  explicit PromotionPage(const char* mode, std::string reply = R"({"code":"500"})")
      : counter(std::move(reply)), page(promotionConfig(mode)) {
    // Set before the page loads, so its requests to the builder host reach the counter.
    page.ctx().settings().builderHost = counter.host();
    vc = page.load();
    window->setRootViewController(vc);
    window->makeKeyAndVisible();
  }
  // The secondary page the main page presents now, noted (address and
  // title) and closed, so the next opening can present again.
  void noteOpened() {
    // The cast gives null for an alert or when nothing is presented, and then nothing is noted or
    // closed. Calling this after a tap that opened nothing is therefore harmless.
    auto shown = std::dynamic_pointer_cast<QRCodeResultController>(vc->presentedViewController());
    if (!shown) return;
    opened.push_back({shown->beginUrl, shown->title()});
    vc->dismissViewControllerAnimated(false);
    page.loop().runUntilIdle();
  }
  void promotion(Value object) { page.ctx().notificationCenter().post("setCopyrightBtn", std::move(object)); }
  // Waits for the report's answer to have been handled (or dropped).
  bool reported(LogCapture& log, const std::string& title) {
    // Two ends are possible: an accepted reply changes the button to the given title, a refused
    // one is logged. Give a title the button does not have yet, or the wait ends before the reply
    // is in.
    return page.loop().waitUntil(
        [&] { return vc->copyrightBtn()->currentTitle() == title || log.contains("red-packet report"); });
  }
  std::shared_ptr<ui::AlertController> alert() {
    return std::dynamic_pointer_cast<ui::AlertController>(vc->presentedViewController());
  }

  // Declared before the page, so it is running when the constructor needs its host and is still
  // there while the page is torn down.
  CounterEndpoint counter;
  Page page;
  std::vector<std::pair<std::string, std::string>> opened;
  std::shared_ptr<ViewController> vc;
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
};

TEST(RedPacket, CopyrightModeKeepsTheCreditTitleAndOpensTheCreditOutsideWithoutAReport) {
  PromotionPage p("3");
  ASSERT_TRUE(p.vc->copyrightBtn());
  EXPECT_EQ(p.vc->copyrightBtn()->currentTitle(), "技术支持");
  p.promotion(Value{{"urlStr", "红包"}, {"url", "https://r.example/"}, {"redpacketID", "r1"}});
  EXPECT_EQ(p.vc->copyrightBtn()->currentTitle(), "技术支持");
  // The notification named an address, yet nothing was stored: in this mode it is ignored
  // altogether, not merely kept off the button.
  EXPECT_EQ(p.vc->hongbaoURL, "");
  p.vc->copyrightBtn()->tap();
  p.page.loop().advance(1);
  p.noteOpened();
  EXPECT_EQ(ui::Application::shared().openedURLs(), (std::vector<std::string>{"https://credit.example/"}));
  EXPECT_TRUE(p.opened.empty());
  EXPECT_EQ(p.counter.hits(), 0);
}

TEST(RedPacket, TheButtonOpensThePageOnceTheLaunchNamedItAndTheReplyRefreshesIt) {
  PromotionPage p("1",
                  R"({"code":"200","title":"再领一个","url":"https://r.example/2","redpacket_id":"r2"})");
  // Before the launch's reply: no address.
  p.vc->copyrightBtn()->tap();
  auto alert = p.alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "提示");
  EXPECT_EQ(alert->message(), "红包地址为空");
  ASSERT_EQ(alert->actions().size(), 1u);
  EXPECT_TRUE(alert->tapAction("确定"));
  p.page.loop().advance(1);
  // A tap without an address stops at the alert and sends no report, unlike page function "13" in
  // the next test.
  EXPECT_EQ(p.counter.hits(), 0);

  p.promotion(Value{{"urlStr", "领红包"}, {"url", "https://r.example/1"}, {"redpacketID", "r1"}});
  EXPECT_EQ(p.vc->copyrightBtn()->currentTitle(), "领红包");
  // Capturing starts before the tap, so a refused report cannot be logged unseen.
  LogCapture log(LogCapture::Log);
  p.vc->copyrightBtn()->tap();
  p.noteOpened();
  // The page opened is the one named at launch; the reply's "/2" address serves the next tap.
  EXPECT_EQ(p.opened, (std::vector<std::pair<std::string, std::string>>{{"https://r.example/1", "领红包"}}));
  ASSERT_TRUE(p.reported(log, "再领一个"));
  auto fields = p.counter.fields();
  // Comparing the whole map also proves that no further field is sent. The device id varies, so it
  // is compared with itself here and checked for being non-empty below.
  EXPECT_EQ(fields, (std::map<std::string, std::string>{{"inid", "42"},
                                                        {"deviceid", fields["deviceid"]},
                                                        {"type", "99"},
                                                        {"mark", "m1"},
                                                        {"redpacket_id", "r1"}}));
  EXPECT_FALSE(fields["deviceid"].empty());
  EXPECT_EQ(p.vc->hongbaoURL, "https://r.example/2");
  EXPECT_EQ(p.vc->redpacketID, "r2");

  // A reply without "url" empties the address: the next tap alerts again.
  p.counter.setReply(R"({"code":"200","title":"没有了"})");
  p.vc->copyrightBtn()->tap();
  p.noteOpened();
  ASSERT_TRUE(p.reported(log, "没有了"));
  EXPECT_EQ(p.vc->hongbaoURL, "");
  p.vc->copyrightBtn()->tap();
  ASSERT_TRUE(p.alert());
  EXPECT_EQ(p.alert()->message(), "红包地址为空");
  // Three taps had gone by since launch, but the last one alerted: the pages noted are "/1" and
  // "/2".
  EXPECT_EQ(p.opened.size(), 2u);
}

TEST(RedPacket, CodeThirteenWithoutAnAddressOpensNothingButReportsAndFailuresChangeNothing) {
  struct Case {
    const char* name;
    std::string reply;
  };
  // The code must be the string "200". The number 200 is refused like "201" and like a body that
  // is not JSON, so neither title nor address is taken over.
  for (const Case& c : {Case{"other code", R"({"code":"201","title":"x","url":"https://x.example/"})"},
                        Case{"number code", R"({"code":200,"title":"x"})"}, Case{"not json", "<html>"}}) {
    SCOPED_TRACE(c.name);
    PromotionPage p("1", c.reply);
    LogCapture log(LogCapture::Log);
    p.vc->navBarFuntion("13");
    ASSERT_TRUE(p.page.loop().waitUntil([&] { return log.contains("red-packet report"); }));
    p.noteOpened();
    EXPECT_TRUE(p.opened.empty());
    // No address is stored, but function "13" stays silent where a tap on the button would alert.
    EXPECT_FALSE(p.alert());
    auto fields = p.counter.fields();
    EXPECT_EQ(fields["type"], "99");
    EXPECT_EQ(fields["mark"], "m1");
    EXPECT_EQ(fields["redpacket_id"], "");
    EXPECT_EQ(fields.count("redpacket_id"), 1u);
    // Mode "1" does not fall back to the configured credit title; without a promotion the button
    // has no text.
    EXPECT_EQ(p.vc->copyrightBtn()->currentTitle(), "");
    EXPECT_EQ(p.vc->hongbaoURL, "");
  }
}

// The secondary page itself, not a second web page controller with its own
// promotion and page functions: pushed on a stack, presented without one,
// and its back button closes it either way.
TEST(RedPacket, TheSecondaryPageIsPushedOnAStackOrPresentedWithoutOneAndItsBackClosesIt) {
  for (bool stacked : {false, true}) {
    SCOPED_TRACE(stacked);
    Page page(promotionConfig("1"));
    auto vc = page.load();
    auto window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::NavigationController> nav;
    if (stacked) {
      nav = std::make_shared<ui::NavigationController>(vc);
      window->setRootViewController(nav);
    } else {
      window->setRootViewController(vc);
    }
    window->makeKeyAndVisible();
    // Posted before opening, as openRedPacket takes both the address and the title from it.
    page.ctx().notificationCenter().post("setCopyrightBtn",
                                         Value{{"urlStr", "领红包"}, {"url", "https://r.example/1"}});
    vc->openRedPacket();
    page.loop().advance(1);
    // On a stack the page is found on top of the navigation controller, otherwise as what the main
    // page presents.
    auto shown = std::dynamic_pointer_cast<QRCodeResultController>(stacked ? nav->topViewController()
                                                                           : vc->presentedViewController());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->beginUrl, "https://r.example/1");
    EXPECT_EQ(shown->title(), "领红包");
    EXPECT_EQ(shown->titleLabel()->text(), "领红包");
    if (!stacked) {
      EXPECT_EQ(shown->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
    }
    shown->leftButton()->tap();
    page.loop().advance(1);
    if (stacked)
      EXPECT_EQ(nav->topViewController(), vc);
    else
      EXPECT_FALSE(vc->presentedViewController());
  }
}

// An address from the builder platform that would run script or show raw
// data opens nothing; the report still goes.
TEST(RedPacket, AnAddressThatIsNoWebPageOpensNothing) {
  for (const char* url : {"javascript:alert(1)", "data:text/html,<p>x</p>", "file:///etc/passwd"}) {
    SCOPED_TRACE(url);
    PromotionPage p("1");
    p.promotion(Value{{"urlStr", "领红包"}, {"url", url}, {"redpacketID", "r1"}});
    LogCapture log(LogCapture::Log);
    p.vc->copyrightBtn()->tap();
    // The default reply is a refused one, so the log line marks the point where the report has
    // been answered and the counter can be read.
    ASSERT_TRUE(p.page.loop().waitUntil([&] { return log.contains("red-packet report"); }));
    p.noteOpened();
    EXPECT_TRUE(p.opened.empty());
    EXPECT_EQ(p.counter.hits(), 1);
  }
}

}  // namespace
}  // namespace qvb::test
