// Outside browsers: the URL each code opens, the fallback to the system
// browser, the reporting form, and page function "4".

#include <gtest/gtest.h>

#include "PageFixture.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/Window.h"
#include "web/BrowserType.h"
#include "web/HVKWebView.h"

namespace qvb::test {
namespace {

// canOpenURL says yes to a browser's scheme only when it is listed here as well as installed.
// Without this list the installed browsers would look missing and the tests would see the fallback
// instead. "weixin" is absent, which the last test relies on.
void queriesBrowsers(const std::filesystem::path& bundle) {
  writeInfoPlist(bundle, Value{{"CFBundleIdentifier", "com.qvb.page"},
                               {"LSApplicationQueriesSchemes",
                                Value::array({"UCBrowser", "mttbrowser", "googlechrome"})}});
}

struct Browsers {
  explicit Browsers(Value config = Value::object()) : page(std::move(config), kPlain, queriesBrowsers) {}
  ui::Application& app() { return page.ctx().ui().application(); }
  // The application's list of opened URLs keeps growing, so the size before the call marks where
  // this call's part begins: with two earlier openings, only entries from index 2 on are returned.
  // The loop is not run in between, so an opening has to be recorded during the call itself.
  std::vector<std::string> open(const std::string& url, int code) {
    auto before = app().openedURLs().size();
    BrowserType browser;
    browser.setUrl(url);
    browser.dealWithBrowserBType(code);
    return {app().openedURLs().begin() + static_cast<long>(before), app().openedURLs().end()};
  }
  Page page;
};

using Urls = std::vector<std::string>;

TEST(BrowserTypeTest, EachCodeBuildsItsBrowsersUrl) {
  const std::string a = "https://a.example/?r=https://b.example/";
  using F = BrowserType::Form;
  EXPECT_EQ(BrowserType::browserUrl(a, 0, F::Instance), a);
  EXPECT_EQ(BrowserType::browserUrl(a, 1, F::Instance), "ucbrowser://" + a);
  EXPECT_EQ(BrowserType::browserUrl(a, 2, F::Class), "mttbrowser://url=" + a);
  // Only the leading scheme goes: the query's address must not be opened.
  EXPECT_EQ(BrowserType::browserUrl(a, 3, F::Instance), "googlechrome://a.example/?r=https://b.example/");
  EXPECT_EQ(BrowserType::browserUrl(a, 3, F::Class), "googlechrome://" + a);
  EXPECT_EQ(BrowserType::browserUrl(a, 4, F::Instance), "");
  EXPECT_EQ(BrowserType::browserUrl(a, -1, F::Class), "");
}

TEST(BrowserTypeTest, AMissingBrowserFallsBackToTheSystemOneAndOnlyWebAddressesOpen) {
  Browsers f;
  const std::string a = "https://a.example/p";
  EXPECT_EQ(f.open(a, 0), Urls{a});
  EXPECT_EQ(f.open(a, 1), Urls{a});  // not installed
  f.app().setSchemeInstalled("ucbrowser", true);
  f.app().setSchemeInstalled("googlechrome", true);
  EXPECT_EQ(f.open(a, 1), Urls{"ucbrowser://" + a});
  EXPECT_EQ(f.open(a, 3), Urls{"googlechrome://a.example/p"});
  // "mttbrowser" is listed but not installed at this point, so code 2 falls back to the plain
  // address. Code 4 builds no URL and gets no fallback either.
  EXPECT_EQ(f.open(a, 2), Urls{a});
  EXPECT_TRUE(f.open(a, 4).empty());
  // Both the prefixed form and the fallback must be refused. "ucbrowser" and "googlechrome" are
  // installed by now, so an empty result for codes 1 and 3 cannot be put down to a missing
  // browser.
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "weixin://x", "https://a b", ""})
    for (int code = 0; code < 4; ++code) EXPECT_TRUE(f.open(refused, code).empty()) << refused << code;
}

TEST(BrowserTypeTest, TheReportingFormAnswersZeroOneOrTwo) {
  Browsers f;
  f.app().setSchemeInstalled("ucbrowser", true);
  // Installed and listed, yet refusing: the query succeeds and the opening then fails. That is
  // what separates answer 1 from answer 2.
  f.app().setSchemeInstalled("mttbrowser", true, /*refuses=*/true);
  std::vector<int> results;
  auto record = [&](int r) { results.push_back(r); };
  BrowserType::openUrl("https://a.example/", 1, record);
  BrowserType::openUrl("https://a.example/", 2, record);
  // This form has no fallback: "googlechrome" is not installed, so the answer is 2 and the plain
  // address is not opened in its place.
  BrowserType::openUrl("https://a.example/", 3, record);
  BrowserType::openUrl("https://a.example/", 5, record);  // an empty URL
  BrowserType::openUrl(std::nullopt, 0, record);
  BrowserType::openUrl("file:///etc/passwd", 1, record);
  EXPECT_TRUE(results.empty());  // answered later
  f.page.loop().runUntilIdle();
  // In call order: opened 0, refused by the browser 1, not installed 2, code without a URL 2, no
  // address 2, an address that is not a web one 1.
  EXPECT_EQ(results, (std::vector<int>{0, 1, 2, 2, 2, 1}));
  EXPECT_EQ(f.app().openedURLs(), Urls{"ucbrowser://https://a.example/"});
}

TEST(BrowserTypeTest, TheConfiguredCodeIsZeroToThreeAndEmptyIsZero) {
  struct Case {
    Value value;
    std::optional<int> code;
  };
  // A null value stands for a configuration without the key. Absent and empty both give 0, while
  // "7" is out of range and "03" is not taken as 3.
  for (const auto& c : {Case{nullptr, 0}, Case{"", 0}, Case{"2", 2}, Case{3, 3}, Case{"7", std::nullopt},
                        Case{"03", std::nullopt}, Case{"UC", std::nullopt}}) {
    SCOPED_TRACE(c.value.dump());
    Browsers f(c.value.is_null() ? Value::object() : Value{{"BrowserType", c.value}});
    EXPECT_EQ(BrowserType::configuredCode(), c.code);
  }
}

TEST(BrowserTypeTest, PageFunctionFourOpensTheShownPageOrAlerts) {
  {
    Browsers f;
    auto vc = f.page.load();
    // The page sits in a key window so that it can present the alert. With an empty configuration
    // JSControlOpenUrl is not set, and the alert replaces the opening.
    auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 375, 667));
    window->setRootViewController(vc);
    window->makeKeyAndVisible();
    vc->openURLWithBrowser();
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(vc->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "没有开启浏览器打开地址功能");
    EXPECT_EQ(alert->actionTitles(), std::vector<std::string>{"确定"});
  }
  // Code "7" is not a configured browser, so nothing opens, not even the system one. That differs
  // from a valid code whose browser is missing.
  for (const char* code : {"1", "7"}) {
    SCOPED_TRACE(code);
    Browsers f(Value{{"JSControlOpenUrl", "1"}, {"BrowserType", code}});
    f.app().setSchemeInstalled("ucbrowser", true);
    auto vc = f.page.load();
    pageWebView(*vc)->simulateLoad("https://shop.example/item?id=3");
    vc->openURLWithBrowser();
    EXPECT_EQ(f.app().openedURLs(),
              std::string(code) == "1" ? Urls{"ucbrowser://https://shop.example/item?id=3"} : Urls{});
  }
}

TEST(ApplicationTest, CanOpenAskOnlyAboutListedSchemesWhileOpeningNeedsNone) {
  Browsers f;
  auto& app = f.app();
  app.setSchemeInstalled("ucbrowser", true);
  app.setSchemeInstalled("weixin", true);
  // A web address needs no entry in the list, whereas a custom scheme is compared with it
  // regardless of case.
  EXPECT_TRUE(app.canOpenURL("https://x.example"));
  EXPECT_TRUE(app.canOpenURL("UCBROWSER://x"));   // listed as "UCBrowser"
  EXPECT_FALSE(app.canOpenURL("weixin://"));      // installed, not listed
  EXPECT_FALSE(app.canOpenURL("mttbrowser://"));  // listed, not installed
  std::vector<bool> outcomes;
  // Asking about "weixin" was refused above, yet opening it succeeds, so a refused query does not
  // prove that an address cannot be opened.
  app.openURL("weixin://x", [&](bool ok) { outcomes.push_back(ok); });
  f.page.loop().runUntilIdle();
  EXPECT_EQ(outcomes, std::vector<bool>{true});
}

}  // namespace
}  // namespace qvb::test
