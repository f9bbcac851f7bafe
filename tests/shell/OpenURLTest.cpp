// Addresses other apps hand the app: the order of both chains, deep links
// and web-payment returns on and off the customer's hosts, universal links.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/AppDelegateLaunchFixture.h"
#include "shell/DeepLink.h"
#include "ui/Application.h"
#include "ui/Window.h"
#include "web/HVKWebView.h"
#include "web/HeadlessWebView.h"
#include "web/QRCodeResultController.h"
#include "web/WebViewFactory.h"

namespace qvb::test {
namespace {

using Chain = AppDelegate::OpenURLChain;

// The two entries differ by "CFBundleURLName": "qvbdemo" carries deep links and "qvbpay" the
// returns from web payments. The tests below rely on these schemes.
fnd::Value urlTypes() {
  fnd::Value info = portraitInfo();
  info["CFBundleURLTypes"] = fnd::Value::array({
      {{"CFBundleURLName", "QVBUrlScheme"}, {"CFBundleURLSchemes", fnd::Value::array({"qvbdemo"})}},
      {{"CFBundleURLName", "H5WXPayScheme"}, {"CFBundleURLSchemes", fnd::Value::array({"qvbpay"})}},
  });
  return info;
}

// The main address has capitals in its host and the second tab has no address, so reading the
// hosts has to ignore case and skip tabs without a link.
fnd::Value customerConfig() {
  return {{"MainUrl", "https://Shop.Example/index"},
          {"Tabbar", fnd::Value::array({{{"btn_url", "http://m.shop.example/tab"}}, {{"btn_txt", "none"}}})}};
}

// A launched app with the customer's configuration. The constructor uses EXPECT because
// googletest's fatal assertions return from the function, which a constructor doesn't allow; a
// failed launch is reported but the test goes on.
struct Launched {
  Launched() : f(LaunchBundle(customerConfig(), urlTypes())) { EXPECT_TRUE(f.launch()); }
  ui::ViewControllerPtr presented() {
    return ui::Application::shared().keyWindow()->rootViewController()->presentedViewController();
  }
  LaunchFixture f;
};

TEST(OpenURLChain, EachChainAsksItsHandlersInOrderUntilOneTakesTheAddress) {
  struct Case {
    Chain chain;
    const char* taker;  // "" for none
    std::vector<std::string> asked;
  };
  const std::vector<std::string> a{"qq login", "qq login knows", "weibo",     "wechat",      "wechat pay",
                                   "qq",       "alipay",         "deep link", "web payment", "unionpay"};
  std::vector<std::string> b = a;
  // The chains differ only here: A asks "alipay" before "deep link", B the other way round. So
  // "alipay" is the seventh to be asked in A and the eighth in B.
  std::swap(b[6], b[7]);
  const Case cases[] = {
      {Chain::A, "qq login knows", {a.begin(), a.begin() + 2}},
      {Chain::A, "alipay", {a.begin(), a.begin() + 7}},
      {Chain::A, "deep link", {a.begin(), a.begin() + 8}},
      {Chain::B, "deep link", {b.begin(), b.begin() + 7}},
      {Chain::B, "alipay", {b.begin(), b.begin() + 8}},
      {Chain::A, "", a},
      {Chain::B, "unionpay", b},
  };
  Launched l;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.chain == Chain::A ? "A " : "B ") + c.taker);
    std::vector<std::string> asked;
    auto steps = l.f.app().openURLSteps(c.chain);
    // Each handler is replaced by a stub that notes its name and accepts only when it is the
    // chosen taker. Names and order remain those of the app, so the list in `asked` shows the real
    // chain up to the point where it stopped.
    for (auto& step : steps)
      step.take = [&asked, name = step.name, taker = std::string(c.taker)](const std::string&) {
        asked.push_back(name);
        return name == taker;
      };
    EXPECT_EQ(AppDelegate::runOpenURLChain(steps, "x://y"), !std::string(c.taker).empty());
    EXPECT_EQ(asked, c.asked);
  }
}

TEST(OpenURLChain, DeepLinksOpenOnlyTheCustomersHostsInTheApp) {
  // Where an address ends up: in a page inside the app, in the system browser, or nowhere. This is
  // separate from `answer`, which says whether the app took the address: a rejected deep link is
  // still answered with true, so no later handler gets it.
  enum class Seen { Page, Browser, Nothing };
  struct Case {
    const char* url;
    bool answer;
    Seen seen;
    const char* address;
  };
  const Case cases[] = {
      {"qvbdemo://url=https://shop.example/a?q=%20x#f", true, Seen::Page, "https://shop.example/a?q=%20x#f"},
      {"qvbdemo://url=HTTP://SHOP.EXAMPLE/b", true, Seen::Page, "http://SHOP.EXAMPLE/b"},
      {"qvbdemo://url=http://m.shop.example/c", true, Seen::Page, "http://m.shop.example/c"},
      {"qvbdemo://url=https://elsewhere.example/", true, Seen::Browser, "https://elsewhere.example/"},
      {"qvbdemo://url=https://shop.example.evil.example/", true, Seen::Browser,
       "https://shop.example.evil.example/"},
      {"qvbdemo://url=https://user:pw@shop.example/", true, Seen::Nothing, ""},
      {"qvbdemo://url=https://@shop.example/", true, Seen::Nothing, ""},
      {"qvbdemo://url=https://evil.example\\@shop.example/", true, Seen::Nothing, ""},
      {"qvbdemo://url=https://shop.example\\evil", true, Seen::Nothing, ""},
      {"qvbdemo://url=https://shop.example/a b", true, Seen::Nothing, ""},
      {"qvbdemo://url=https://shop.example/\t", true, Seen::Nothing, ""},
      {"qvbdemo://url=https://shop.example/\xC2\x85", true, Seen::Nothing, ""},
      {"qvbdemo://url=javascript:alert(1)//shop.example", true, Seen::Nothing, ""},
      {"qvbdemo://url=file:///etc/passwd", true, Seen::Nothing, ""},
      {"qvbdemo://url=", true, Seen::Nothing, ""},
      {"qvbdemo://https://shop.example/", false, Seen::Nothing, ""},
      {"other://url=https://shop.example/", false, Seen::Nothing, ""},
  };
  for (Chain chain : {Chain::A, Chain::B})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.url);
      // A new launch for each address, since a page still presented or an address opened earlier
      // would be counted in the next case.
      Launched l;
      const bool answer = chain == Chain::A ? l.f.app().handleOpenURL(c.url)
                                            : l.f.app().openURL(c.url, "com.other.app", nullptr);
      EXPECT_EQ(answer, c.answer);
      // The cast gives null when nothing is presented and also when it is another kind of
      // controller, so only a real result page counts as `Page`.
      auto page = std::dynamic_pointer_cast<QRCodeResultController>(l.presented());
      EXPECT_EQ(bool(page), c.seen == Seen::Page);
      if (page) {
        EXPECT_EQ(page->beginUrl, c.address);
        EXPECT_EQ(page->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
      }
      const auto& opened = ui::Application::shared().openedURLs();
      EXPECT_EQ(opened,
                c.seen == Seen::Browser ? std::vector<std::string>{c.address} : std::vector<std::string>{});
    }
}

TEST(OpenURLChain, AWebPaymentReturnLoadsInThePayingWebViewWhileItLives) {
  Launched l;
  std::shared_ptr<web::WebView> paying = l.f.ctx().webViewFactory().makeWebView(web::Configuration{});
  auto headless = std::dynamic_pointer_cast<web::HeadlessWebView>(paying);
  ASSERT_TRUE(headless);
  // The payment return finds its page through this shared entry, which must not keep the web view
  // alive; the end of the test depends on that.
  l.f.ctx().shared<PaymentReturnWebView>().webview = paying;

  // Unlike a deep link, the return address follows the scheme directly, without "url=".
  EXPECT_TRUE(l.f.app().handleOpenURL("qvbpay://https://shop.example/paid?id=1"));
  ASSERT_EQ(headless->loadedRequests().size(), 1u);
  EXPECT_EQ(headless->loadedRequests()[0].url, "https://shop.example/paid?id=1");

  // Foreign and hostile returns never reach the page.
  EXPECT_TRUE(l.f.app().handleOpenURL("qvbpay://https://evil.example/"));
  EXPECT_TRUE(l.f.app().handleOpenURL("qvbpay://javascript:alert(1)"));
  EXPECT_EQ(headless->loadedRequests().size(), 1u);
  // The foreign https address went to the browser and the script address nowhere, though both were
  // answered as taken.
  EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"https://evil.example/"});

  // Both pointers own the same web view, so both have to be released before it is gone. A late
  // return is then still taken, but no page is opened in its place.
  paying.reset();
  headless.reset();
  EXPECT_TRUE(l.f.app().handleOpenURL("qvbpay://https://shop.example/late"));
  EXPECT_FALSE(l.presented());
}

// The bundle's payment scheme is the unfilled placeholder here, so it has to count as no scheme at
// all. The handler is called directly first, also with an empty scheme, and then through the whole
// chain, where no other handler may take the address either.
TEST(OpenURLChain, APlaceholderPaymentSchemeTakesNothing) {
  fnd::Value info = portraitInfo();
  info["CFBundleURLTypes"] =
      fnd::Value::array({{{"CFBundleURLName", "H5WXPayScheme"},
                          {"CFBundleURLSchemes", fnd::Value::array({"QVBWEBWXPayScheme"})}}});
  LaunchFixture f(LaunchBundle(customerConfig(), info));
  ASSERT_TRUE(f.launch());
  EXPECT_FALSE(f.app().MYheCallbackULR("QVBWEBWXPayScheme://https://shop.example/"));
  EXPECT_FALSE(f.app().MYheCallbackULR("://https://shop.example/"));
  EXPECT_FALSE(f.app().handleOpenURL("QVBWEBWXPayScheme://https://shop.example/"));
}

TEST(OpenURLChain, UniversalLinksGoToWeChatUnlessQQKnowsThem) {
  Launched l;
  // An activity other than web browsing is answered with true at once, although neither WeChat nor
  // QQ is there to take it.
  EXPECT_TRUE(l.f.app().continueUserActivity({"com.other.activity", "https://shop.example/"}));
  // Neither app is here: WeChat's answer, NO, is the answer.
  EXPECT_FALSE(l.f.app().continueUserActivity({ui::UserActivity::kBrowsingWeb, "https://shop.example/"}));
}

TEST(IncomingAddress, CustomerHostsComeFromTheMainAddressAndTheTabs) {
  LaunchFixture f(LaunchBundle(customerConfig(), urlTypes()));
  // The main address comes first, then the tabs in order. "Shop.Example" is returned in lower
  // case, and the tab that has only a text adds no entry.
  EXPECT_EQ(customerHosts(), (std::vector<std::string>{"shop.example", "m.shop.example"}));
}

}  // namespace
}  // namespace qvb::test
