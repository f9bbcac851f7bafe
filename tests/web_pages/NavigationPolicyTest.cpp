// The navigation policy on the headless web view: one decision per action,
// and what the app does beside it (a tab, a native page, a window, another
// app, a load).

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pages/ListViewController.h"
#include "pages/MainViewController.h"
#include "services/social/UserManager.h"
#include "shell/ButtonDataModel.h"
#include "shell/GXViewController.h"
#include "shell/StringCategories.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "web_pages/WebPagesFixture.h"

namespace qvb::test {
namespace {

using Policy = web::NavigationActionPolicy;
using fnd::Value;

// A tab bar whose tabs show these addresses.
class Tabs : public GXViewController {
 public:
  // One item per address in the given order, so an item's position is also the index of its tab.
  explicit Tabs(const std::vector<std::string>& urls) {
    for (const auto& url : urls) {
      ButtonDataModel item;
      item.btn_url = url;
      items_.push_back(item);
    }
  }
  const std::vector<ButtonDataModel>& bottomItems() const override { return items_; }
  // No bar is loaded here: a jump selects the tab itself.
  void selectedIndex(std::int64_t index) override {
    // A negative index is ignored, as the cast to an unsigned type would turn it into a huge one.
    if (index >= 0) setSelectedIndex(static_cast<std::size_t>(index));
  }
  using GXViewController::selectedIndex;

 private:
  std::vector<ButtonDataModel> items_;
};

// The page controller: a veto it may or may not have.
class Host : public ui::ViewController, public HVKWebViewDelegate {
 public:
  // With hasVeto off the host reports that it does not implement the question at all, which
  // differs from implementing it and answering yes through allows.
  bool hasVeto = true;
  bool allows = true;
  std::vector<std::string> asked;
  bool implements(Member m) const override { return hasVeto && m == Member::ShouldStartLoadWithRequest; }
  bool webView(HVKWebView&, const web::Request& request) override {
    // Noted before the answer is given, so an empty list proves that the host was never consulted.
    asked.push_back(request.url);
    return allows;
  }
};

// The star in the list address stands for the part handed to the native page. The prefix list
// starts with an empty entry on purpose: taken as a prefix it would match each address, and
// ordinary pages would no longer load.
Value policyConfig() {
  return Value{
      {"nativeMainMatchUrl", "https://shop.example/home"},
      {"nativeListMatchUrl", "https://shop.example/list/*"},
      {"xxpw", "https://pay.example/h5"},
      {"aapa", "partner://open"},
      {"target_prefix_url_jump_to_Schemes", Value{"", "tel:", "mqqwpa://", "weixin://", "partner://"}}};
}

// The two schemes differ so that a test can see which was used: shoppay in the return address of a
// payment page, shopapp in what a partner app receives.
Value urlTypes() {
  return Value{
      {"CFBundleURLTypes",
       Value{Value{{"CFBundleURLName", "H5WXPayScheme"}, {"CFBundleURLSchemes", Value{"shoppay"}}},
             Value{{"CFBundleURLName", "BundleUrlScheme"}, {"CFBundleURLSchemes", Value{"shopapp"}}}}}};
}

// A wrapper in a page controller, inside a navigation controller that is the
// first tab of a tab bar (tabs: home, then the member page).
struct PolicyPage {
  explicit PolicyPage(Value config = policyConfig())
      : f(config, urlTypes(), [](const std::filesystem::path& dir) {
          // The page is written into the bundle directory so that the file tests have a real file
          // inside it to ask for.
          std::filesystem::create_directories(dir / "pages");
          std::ofstream(dir / "pages" / "about.html") << "<p>bundle</p>";
        }) {
    // These addresses stand in the same order as the controllers set below: index 0 is the
    // navigation controller with the web page, index 1 an empty page.
    tabs = std::make_shared<Tabs>(
        std::vector<std::string>{"https://shop.example/home", "https://shop.example/me"});
    host = std::make_shared<Host>();
    nav = std::make_shared<ui::NavigationController>(host);
    tabs->setViewControllers({nav, std::make_shared<ui::ViewController>()});
    wrapper = HVKWebView::initWithCoder(ui::Rect(0, 0, 375, 600));
    host->view()->addSubview(wrapper);
    wrapper->setDelegate(std::static_pointer_cast<HVKWebViewDelegate>(host));
    view = f.headless(wrapper->myWebView());
    // These are the schemes that leave the app, not the ones in the links: tel: goes out as
    // telprompt: and mqqwpa: as mqq:, so neither of the original two is needed here.
    for (const char* scheme : {"telprompt", "mqq", "weixin", "partner", "itms-apps"})
      f.ctx().ui().application().setSchemeInstalled(scheme, true);
  }

  std::optional<Policy> decide(const std::string& url,
                               web::NavigationType type = web::NavigationType::LinkActivated) {
    web::NavigationAction action;
    action.request = web::Request(url);
    action.navigationType = type;
    // A target frame marks the action as staying in this view. An action without one is a request
    // for a new window, which simulateNewWindow covers.
    action.targetFrame = view->mainFrameInfo();
    return view->simulateNavigationAction(action);
  }
  const std::vector<std::string>& opened() { return f.ctx().ui().application().openedURLs(); }
  std::vector<std::string> loads() const {
    std::vector<std::string> urls;
    for (const auto& request : view->loadedRequests()) urls.push_back(request.url);
    return urls;
  }

  // Declared first and so destroyed last: the views and controllers below are released while the
  // context they were made in still exists.
  WebPagesFixture f;
  std::shared_ptr<Tabs> tabs;
  std::shared_ptr<Host> host;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<HVKWebView> wrapper;
  std::shared_ptr<web::HeadlessWebView> view;
};

TEST(NavigationPolicy, EachAddressGetsOneDecisionAndItsSideEffect) {
  struct Case {
    const char* url;
    Policy policy;
    std::vector<std::string> opened;
    std::vector<std::string> loaded;
  };
  const std::vector<Case> cases = {
      // Ordinary pages; pages load in place, empty list entries match nothing.
      {"https://shop.example/page", Policy::Allow, {}, {}},
      {"http://shop.example/page", Policy::Allow, {}, {}},
      {"about:blank", Policy::Allow, {}, {}},
      {"data:text/html,<p>x</p>", Policy::Allow, {}, {}},
      {"blob:https://shop.example/1b2c", Policy::Allow, {}, {}},
      // A file outside the bundle is neither loaded nor handed on.
      {"file:///etc/passwd", Policy::Cancel, {}, {}},
      {"file://host/etc/passwd", Policy::Cancel, {}, {}},
      // A scheme nobody listed goes to the system.
      {"itms-apps://app/1", Policy::Cancel, {"itms-apps://app/1"}, {}},
      // Listed outside apps.
      {"tel:10086", Policy::Cancel, {"telprompt://10086"}, {}},
      {"weixin://dl/scan", Policy::Cancel, {"weixin://dl/scan"}, {}},
      {"mqqwpa://im/chat?chat_type=wpa", Policy::Cancel, {}, {}},
      {"mqqwpa://im/chat?chat_type=wpa&uin=12345&version=1",
       Policy::Cancel,
       {"mqq://im/chat?chat_type=wpa&uin=12345&version=1&src_type=web"},
       {}},
      {"mqqwpa://im/chat?uin=1&uin=2",
       Policy::Cancel,
       {"mqq://im/chat?chat_type=wpa&uin=1&version=1&src_type=web",
        "mqq://im/chat?chat_type=wpa&uin=2&version=1&src_type=web"},
       {}},
      // A payment page goes again with a return to the app; one that
      // already returns loads.
      {"https://pay.example/h5?order=1&redirect_url=https%3A%2F%2Fshop.example%2Fdone",
       Policy::Cancel,
       {},
       {"https://pay.example/h5?order=1&&redirect_url=shoppay%3A%2F%2Fhttps%3A%2F%2Fshop.example%2Fdone"}},
      {"https://pay.example/h5?order=1",
       Policy::Cancel,
       {},
       {"https://pay.example/h5?order=1&redirect_url=shoppay%3A%2F%2F"}},
      {"https://pay.example/h5?redirect_url=shoppay%3A%2F%2Fdone", Policy::Allow, {}, {}},
  };
  for (const auto& c : cases) {
    // A new page for each address, since opened addresses and loads add up over the life of a
    // page.
    PolicyPage page;
    // The type is Other so that the rules for tapped links play no part. The window count of 1
    // below confirms that nothing opened beside the page.
    EXPECT_EQ(page.decide(c.url, web::NavigationType::Other), c.policy) << c.url;
    EXPECT_EQ(page.opened(), c.opened) << c.url;
    EXPECT_EQ(page.loads(), c.loaded) << c.url;
    EXPECT_EQ(page.wrapper->webArray().size(), 1u) << c.url;
  }
}

TEST(NavigationPolicy, APartnerAppGetsItsJsonBackWithTheAppScheme) {
  PolicyPage page;
  // The JSON travels as one escaped piece after the question mark, so its quotes and commas cannot
  // be taken for parts of the address.
  std::string body = URLEncodedString(R"({"page":"detail","id":7})");
  EXPECT_EQ(page.decide("partner://open/?" + body), Policy::Cancel);
  ASSERT_EQ(page.opened().size(), 1u);
  const std::string prefix = "partner://open/?";
  ASSERT_EQ(page.opened()[0].substr(0, prefix.size()), prefix);
  // Compared as parsed JSON, because the order of the keys and the exact escaping may change when
  // the object is written again.
  auto sent = fnd::parseJson(URLDecodedString(page.opened()[0].substr(prefix.size())).value_or(""));
  EXPECT_EQ(sent, (Value{{"page", "detail"}, {"id", 7}, {"fromAppUrlScheme", "shopapp"}}));

  // A rest that is not JSON still opens the partner, with the scheme only.
  PolicyPage other;
  EXPECT_EQ(other.decide("partner://open/?nonsense"), Policy::Cancel);
  ASSERT_EQ(other.opened().size(), 1u);
  EXPECT_EQ(fnd::parseJson(URLDecodedString(other.opened()[0].substr(prefix.size())).value_or("")),
            (Value{{"fromAppUrlScheme", "shopapp"}}));
}

TEST(NavigationPolicy, TabLinksSelectTheTabAndNativeLinksPushTheirPage) {
  for (const char* link : {"https://shop.example/home", "https://shop.example/home/"}) {
    PolicyPage page;
    // Starting on the other tab with a page pushed makes both effects visible: the selection goes
    // back to 0 and the stack to its root.
    page.tabs->setSelectedIndex(1);
    page.nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    EXPECT_EQ(page.decide(link), Policy::Cancel) << link;
    EXPECT_EQ(page.tabs->selectedIndex(), 0u) << link;
    // The home address is a tab and also nativeMainMatchUrl. A single controller shows that the
    // tab wins and no native page is pushed.
    EXPECT_EQ(page.nav->viewControllers().size(), 1u) << link;
    EXPECT_TRUE(page.loads().empty());
  }
  PolicyPage page;
  EXPECT_EQ(page.decide("https://shop.example/list/shoes/"), Policy::Cancel);
  ASSERT_EQ(page.nav->viewControllers().size(), 2u);
  auto list = std::dynamic_pointer_cast<ListViewController>(page.nav->viewControllers().back());
  ASSERT_TRUE(list);
  // The star covers "shoes/", and the closing slash is dropped before the page gets its parameter.
  EXPECT_EQ(list->param(), "shoes");
}

TEST(NavigationPolicy, TappedLinksOpenAWindowDespiteTheVetoScriptNavigationsDoNot) {
  Value config = policyConfig();
  config["open_new_window"] = "1";
  PolicyPage page(config);
  // The host refuses everything, so a window that opens all the same shows that tapped links are
  // handled before it is asked.
  page.host->allows = false;
  EXPECT_EQ(page.decide("https://shop.example/item/", web::NavigationType::LinkActivated), Policy::Cancel);
  ASSERT_EQ(page.wrapper->webArray().size(), 2u);
  // After the tap myWebView is the new window's view, while page.view is still the first one, so
  // the new view has to be fetched to see its load.
  auto pushed = page.f.headless(page.wrapper->myWebView());
  ASSERT_EQ(pushed->loadedRequests().size(), 1u);
  // The slash at the end of the tapped address is gone in the window's request.
  EXPECT_EQ(pushed->loadedRequests()[0].url, "https://shop.example/item");
  EXPECT_TRUE(page.host->asked.empty());

  // Not tapped: the host decides.
  EXPECT_EQ(page.decide("https://shop.example/item", web::NavigationType::Other), Policy::Cancel);
  EXPECT_EQ(page.host->asked, std::vector<std::string>{"https://shop.example/item"});
  EXPECT_EQ(page.wrapper->webArray().size(), 2u);
}

TEST(NavigationPolicy, WithoutAVetoEverythingPastTheWindowsIsAllowed) {
  PolicyPage page;
  page.host->hasVeto = false;
  // Handling tel: and payment addresses belongs to the step that asks the host. Without a veto
  // that step is skipped, and the same addresses that are cancelled elsewhere pass unchanged.
  EXPECT_EQ(page.decide("tel:10086"), Policy::Allow);
  EXPECT_EQ(page.decide("https://pay.example/h5?order=1"), Policy::Allow);
  EXPECT_TRUE(page.opened().empty());
  // Files still come only from the bundle.
  EXPECT_EQ(page.decide("file:///etc/passwd"), Policy::Cancel);
}

TEST(NavigationPolicy, BundleFilesLoadAndTheWayOutOfTheBundleDoesNot) {
  PolicyPage page;
  auto inside = "file://" + (page.f.bundleDir() / "pages" / "about.html").string();
  // From pages, the first .. leads to the bundle and the second above it. As text the address
  // still begins with the bundle's path, so the decision has to rest on the resolved path.
  auto escape = "file://" + (page.f.bundleDir() / "pages" / ".." / ".." / "secret.html").string();
  EXPECT_EQ(page.decide(inside), Policy::Allow);
  EXPECT_EQ(page.decide(escape), Policy::Cancel);
  EXPECT_TRUE(page.opened().empty());
}

TEST(NavigationPolicy, NewWindowsLoadOnlyWebAndBundlePagesInTheAskingView) {
  struct Case {
    const char* url;
    bool loads;
    std::vector<std::string> opened;
  };
  const std::vector<Case> cases = {
      {"https://shop.example/popup", true, {}},
      {"javascript:alert(document.cookie)", false, {}},
      {"file:///etc/passwd", false, {}},
      {"data:text/html,<script>alert(1)</script>", false, {}},
      {"about:blank", false, {}},
      {"tel:10086", false, {"telprompt://10086"}},
      {"itms-apps://app/1", false, {"itms-apps://app/1"}},
  };
  for (const auto& c : cases) {
    PolicyPage page;
    web::NavigationAction action;
    action.request = web::Request(c.url);
    // The null result means that no second view is created. What may load goes into the view that
    // asked, and schemes for other apps are opened as they are for links.
    EXPECT_EQ(page.view->simulateNewWindow(action), nullptr);
    EXPECT_EQ(page.loads(), c.loads ? std::vector<std::string>{c.url} : std::vector<std::string>{}) << c.url;
    EXPECT_EQ(page.opened(), c.opened) << c.url;
  }
  // A request aimed at the main frame itself loads nothing more.
  PolicyPage page;
  web::NavigationAction action;
  action.request = web::Request("https://shop.example/popup");
  // With a target frame set, the request belongs to a frame that exists already, so loading it
  // here as well would fetch the page twice.
  action.targetFrame = page.view->mainFrameInfo();
  page.view->simulateNewWindow(action);
  EXPECT_TRUE(page.loads().empty());
}

TEST(NavigationPolicy, TheSignInPageIsNeverLoadedAndTakesTheUserBack) {
  PolicyPage page;
  page.nav->pushViewController(std::make_shared<ui::ViewController>(), false);
  // The address is built from the settings, so the test follows whatever host they name.
  std::string signIn = page.f.ctx().settings().signInHost + "/api/appd/logind";
  EXPECT_EQ(page.decide(signIn), Policy::Cancel);
  EXPECT_EQ(page.nav->viewControllers().size(), 1u);
  // Only the exact address counts as the sign-in page: with a query added it is an ordinary page
  // again.
  EXPECT_EQ(page.decide(signIn + "?x=1"), Policy::Allow);
}

TEST(NavigationResponse, TheSharedCookiesGoToTheUserStateEachWithItsDomain) {
  PolicyPage page;
  auto& storage = page.f.ctx().httpClient().cookieStorage();
  ASSERT_TRUE(storage.setCookie({"shop.example", "/", "cart", "3"}));
  // The value holds a quote and a semicolon. It must come through unchanged, although a semicolon
  // also separates the cookies in the joined string.
  ASSERT_TRUE(storage.setCookie({"other.example", "/", "track", "x';alert(1)//"}));

  web::NavigationResponse response;
  response.response.url = "https://shop.example/";
  EXPECT_EQ(page.view->simulateNavigationResponse(response), web::NavigationResponsePolicy::Allow);
  auto& user = UserManager::shareInstance();
  EXPECT_EQ(user.cookieString(), "cart=3;track=x';alert(1)//;");
  // A cookie for shop.example is also given to a host below it such as m.shop.example, while an
  // unrelated host gets an empty string.
  EXPECT_EQ(user.cookieStringForHost("m.shop.example"), "cart=3;");
  EXPECT_EQ(user.cookieStringForHost("evil.example"), "");
}

// Two sites' cookies of one name are two cookies: neither replaces the other.
TEST(NavigationResponse, CookiesOfOneNameOnTwoHostsBothReachTheUserState) {
  PolicyPage page;
  auto& storage = page.f.ctx().httpClient().cookieStorage();
  ASSERT_TRUE(storage.setCookie({"127.0.0.1", "/", "sid", "a"}));
  ASSERT_TRUE(storage.setCookie({"localhost", "/", "sid", "b"}));
  // Same host and name as the one before, but another path, which makes it a third cookie.
  ASSERT_TRUE(storage.setCookie({"localhost", "/shop", "sid", "c"}));

  web::NavigationResponse response;
  response.response.url = "http://localhost/";
  EXPECT_EQ(page.view->simulateNavigationResponse(response), web::NavigationResponsePolicy::Allow);
  auto& user = UserManager::shareInstance();
  EXPECT_EQ(user.cookieString(), "sid=a;sid=b;sid=c;");
  EXPECT_EQ(user.cookieStringForHost("127.0.0.1"), "sid=a;");
  // No path is passed in, so both cookies of the host are returned, whatever path they were set
  // for.
  EXPECT_EQ(user.cookieStringForHost("localhost"), "sid=b;sid=c;");
}

}  // namespace
}  // namespace qvb::test
