// The navigation policy of every window: native pages and tabs, bundle
// copies of pages, new windows, the host's veto, web payments that must
// return to the app, outside apps and ordinary pages; what a page may open in
// a new window; and the shared cookie storage handed to the user state at
// each response.
//
// What a page may open: file addresses only from the app bundle; about:,
// data: and blob: in place (frames use them); a new-window request loads in
// the asking web view only for http(s) or bundle files, since the app's own
// load skips the engine's rules and a foreign frame's javascript: would run
// in the customer's top page with the whole bridge.

#include <algorithm>
#include <chrono>
#include <utility>

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/Url.h"
#include "pages/ListViewController.h"
#include "pages/MainViewController.h"
#include "pages/PersonViewController.h"
#include "services/social/UserManager.h"
#include "shell/GXViewController.h"
#include "shell/PrimitiveTool.h"
#include "shell/ReadUrlScheme.h"
#include "shell/StringCategories.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"
#include "web/HVKWebView.h"
#include "web/LocalResourceList.h"

namespace qvb {

namespace {

constexpr const char* kSignInPath = "/api/appd/logind";

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}
bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool isWebScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }
// Loads in place without reaching the system's opener.
bool isInPlaceScheme(const std::string& scheme) {
  return scheme == "about" || scheme == "data" || scheme == "blob";
}

std::vector<std::string> splitText(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    pieces.emplace_back(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

std::string fileUrl(const std::filesystem::path& path) {
  return "file://" + fnd::percentEncode(path.string(), fnd::UrlCharacterSet::alphanumericsAnd("-_.~/"));
}

}  // namespace

// ---- Action policy ----

void HVKWebView::decidePolicyForNavigationAction(web::WebView& webView, const web::NavigationAction& action,
                                                 web::DecisionHandler decisionHandler) {
  const web::Request& request = action.request;
  const std::string& url = request.url;
  const std::string link = PrimitiveTool::shareInstance().stringInterceptLink(url).value_or(url);
  const std::string scheme = fnd::Url::schemeOf(url);
  auto cancel = [&decisionHandler] { decisionHandler(web::NavigationActionPolicy::Cancel); };
  auto allowWithPreset = [&] {
    startingUrls_[&webView] = url;
    handleDataFromUrl(link);
    decisionHandler(web::NavigationActionPolicy::Allow);
  };

  // 1. The outside sign-in page hands back to the page below it.
  if (const std::string& host = context().settings().signInHost; !host.empty() && url == host + kSignInPath) {
    if (auto* controller = viewController())
      if (auto* nav = controller->navigationController(); nav && nav->viewControllers().size() > 1)
        nav->popViewControllerAnimated(true);
    return cancel();
  }
  // 2. Native pages and tabs.
  if (openNativePage(link)) return cancel();
  // 3. Resources of every page go through the app's protocol, a form's
  // POST does not.
  openAndCloseWKRegisterSchemeWithSwitch(true);
  if (fnd::equalsIgnoringAsciiCase(request.method, "POST")) openAndCloseWKRegisterSchemeWithSwitch(false);
  // 4. A page the bundle carries loads from there instead.
  if (replacePage(webView, request)) return cancel();
  // 5. A tapped link opens a new window.
  if (action.navigationType == web::NavigationType::LinkActivated && configOn("open_new_window")) {
    openNewWindowWithUrl(link);
    return cancel();
  }
  if (scheme == "file" && !isBundleFileUrl(url)) {
    fnd::log("HVKWebView: a file outside the app bundle is not opened: " + fnd::addressForLog(url));
    return cancel();
  }
  // 6. The host's veto; a host without one takes everything from here.
  auto host = delegate();
  if (!host || !host->implements(HVKWebViewDelegate::Member::ShouldStartLoadWithRequest))
    return allowWithPreset();
  if (!host->webView(*this, request)) return cancel();
  // 7. Web payments return to the app.
  if (returnToAppAfterPayment(webView, request, link, decisionHandler)) return;
  // 8. Outside apps.
  if (openOutsideApp(url)) return cancel();
  // 9. Ordinary pages.
  if (isWebScheme(scheme) || scheme == "file") return allowWithPreset();
  if (isInPlaceScheme(scheme)) return decisionHandler(web::NavigationActionPolicy::Allow);
  openWithSystem(url);
  cancel();
}

bool HVKWebView::openNativePage(const std::string& link) {
  auto& router = PrimitiveTool::shareInstance();
  auto cls = router.classOfPrimitiveWithLink(link);
  if (!cls) return false;
  auto* controller = viewController();
  auto* tabs = controller ? controller->tabBarController() : nullptr;
  int num = router.numOfPrimitiveWithLink(link, dynamic_cast<const BottomItemsHolder*>(tabs), "");
  if (num != PrimitiveTool::kNoTab) {
    jumpTabNum(num);
    return true;
  }
  std::shared_ptr<NativePageViewController> page;
  std::string pattern;
  if (*cls == "MainViewController") {
    page = std::make_shared<MainViewController>();
    pattern = "nativeMainMatchUrl";
  } else if (*cls == "ListViewController") {
    page = std::make_shared<ListViewController>();
    pattern = "nativeListMatchUrl";
  } else {
    page = std::make_shared<PersonViewController>();
    pattern = "nativeMemberMatchUrl";
  }
  page->setParam(jiequRegExpressResult(link, configText(pattern)));
  if (auto* nav = controller ? controller->navigationController() : nullptr)
    nav->pushViewController(page, true);
  else
    fnd::log("HVKWebView: no navigation controller to show " + *cls);
  return true;
}

bool HVKWebView::replacePage(web::WebView& webView, const web::Request& request) {
  auto list = readFile();
  if (!list) return false;
  std::string key = LocalResourceList::addressKey(request.url).value_or("");
  if (!contains(key, ".html")) return false;
  const auto& [keys, values] = *list;
  for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) {
    if (keys[i].empty() || keys[i] != key) continue;
    auto path = LocalResourceList::replacementFile(values[i]);
    if (!path) return false;
    web::Request copy = request;
    copy.url = fileUrl(*path);
    webView.loadRequest(copy);
    return true;
  }
  return false;
}

bool HVKWebView::returnToAppAfterPayment(web::WebView& webView, const web::Request& request,
                                         const std::string& link, web::DecisionHandler& decisionHandler) {
  const std::string& url = request.url;
  std::string prefix = configText("xxpw");
  std::string scheme = ReadUrlScheme::getmyUrlScheme().value_or("");
  if (prefix.empty() || scheme.empty() || !startsWith(url, prefix)) return false;
  if (contains(url, scheme + "%3A%2F%2F")) {
    startingUrls_[&webView] = url;
    decisionHandler(web::NavigationActionPolicy::Allow);
    handleDataFromUrl(link);
    return true;
  }
  decisionHandler(web::NavigationActionPolicy::Cancel);
  constexpr std::string_view kRedirect = "redirect_url=";
  std::size_t first = url.find(kRedirect);
  std::string head = url.substr(0, first);
  std::string tail;
  if (first != std::string::npos) {
    std::size_t from = first + kRedirect.size();
    std::size_t next = url.find(kRedirect, from);
    tail = url.substr(from, next == std::string::npos ? std::string::npos : next - from);
  }
  web::Request again;
  again.headers = request.headers;
  again.url = head + "&redirect_url=" + URLEncodedString(scheme + "://") + tail;
  webView.loadRequest(again);
  if (myWebView_) context().shared<PaymentReturnWebView>().webview = myWebView_;
  return true;
}

bool HVKWebView::openOutsideApp(const std::string& url) {
  const fnd::Value* list = config("target_prefix_url_jump_to_Schemes");
  if (!list || !list->is_array()) return false;
  bool listed = false;
  for (const auto& entry : *list) {
    if (entry.is_string() && !entry.get<std::string>().empty() && contains(url, entry.get<std::string>())) {
      listed = true;
      break;
    }
  }
  if (!listed) return false;

  const std::string& qqHost = context().settings().qqWebChatHost;
  std::string partner = configText("aapa");
  if ((!qqHost.empty() && contains(url, qqHost)) || contains(url, "mqqwpa://")) {
    // The number is what follows "uin=", also in the piece that carries
    // the address before its "?".
    for (const auto& piece : splitText(url, '&'))
      if (auto at = piece.find("uin="); at != std::string::npos)
        openWithSystem("mqq://im/chat?chat_type=wpa&uin=" + piece.substr(at + 4) + "&version=1&src_type=web");
  } else if (contains(url, "tel:")) {
    openWithSystem("telprompt://" + splitText(url, ':').back());
  } else if (!partner.empty() && contains(url, partner)) {
    std::string rest = URLDecodedString(url).value_or(url);
    std::string marker = partner + "/?";
    for (std::size_t at; (at = rest.find(marker)) != std::string::npos;) rest.erase(at, marker.size());
    fnd::Value dic = dictionaryWithJsonString(rest).value_or(fnd::Value::object());
    dic["fromAppUrlScheme"] = ReadUrlScheme::getBundleUrlScheme().value_or("");
    openWithSystem(partner + "/?" + URLEncodedString(dataTOjsonString(dic).value_or("{}")));
  } else {
    openWithSystem(url);
  }
  return true;
}

void HVKWebView::openWithSystem(const std::string& url) { context().ui().application().openURL(url); }

bool HVKWebView::isBundleFileUrl(const std::string& url) const {
  auto parsed = fnd::Url::parse(url);
  if (!parsed || parsed->scheme() != "file" || !parsed->host().empty()) return false;
  auto path = fnd::percentDecode(parsed->path());
  if (!path) return false;
  std::error_code error;
  auto file = std::filesystem::weakly_canonical(*path, error);
  if (error) return false;
  for (const auto& root : {context_->bundle().path(), context_->bundle().sharedResourcesPath()}) {
    auto folder = std::filesystem::weakly_canonical(root, error);
    if (error || folder.empty()) continue;
    auto relative = file.lexically_relative(folder);
    if (!relative.empty() && *relative.begin() != "..") return true;
  }
  return false;
}

// ---- New windows ----

std::shared_ptr<web::WebView> HVKWebView::createWebView(web::WebView& webView, const web::Configuration&,
                                                        const web::NavigationAction& action,
                                                        const web::WindowFeatures&) {
  if (action.targetFrame && action.targetFrame->isMainFrame) return nullptr;
  const std::string& url = action.request.url;
  std::string scheme = fnd::Url::schemeOf(url);
  if (isWebScheme(scheme) || (scheme == "file" && isBundleFileUrl(url))) {
    webView.loadRequest(action.request);
  } else if (!scheme.empty() && scheme != "file" && scheme != "javascript" && !isInPlaceScheme(scheme)) {
    // Another app's address: as the policy opens it.
    if (!openOutsideApp(url)) openWithSystem(url);
  } else {
    fnd::log("HVKWebView: a new window for " + scheme + " addresses is not opened");
  }
  return nullptr;
}

// ---- Tabs ----

void HVKWebView::jumpTabNum(std::int64_t num) {
  auto* controller = viewController();
  if (!controller) return;
  if (auto* tabs = dynamic_cast<GXViewController*>(controller->tabBarController()))
    tabs->selectedIndex(num);
  else if (auto* plain = controller->tabBarController(); plain && num >= 0)
    plain->setSelectedIndex(static_cast<std::size_t>(num));
  if (!isTabItemVC())
    if (auto* nav = controller->navigationController()) nav->popToRootViewControllerAnimated(true);
}

bool HVKWebView::isTabItemVC() const {
  auto* controller = viewController();
  auto* nav = controller ? controller->navigationController() : nullptr;
  return nav && nav->viewControllers().size() == 1;
}

// ---- Response policy ----

void HVKWebView::decidePolicyForNavigationResponse(web::WebView& webView, const web::NavigationResponse&,
                                                   web::ResponseDecisionHandler decisionHandler) {
  // Each cookie keeps its domain and path, so a native request sends a host
  // only its own, and two sites' cookies of one name both stay.
  // A later cookie of the same slot replaces the value in its place.
  std::vector<UserManager::DomainCookie> cookies;
  for (const auto& cookie : context().httpClient().cookieStorage().cookies()) {
    auto same = std::find_if(cookies.begin(), cookies.end(), [&cookie](const UserManager::DomainCookie& c) {
      return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
    });
    if (same != cookies.end())
      same->value = cookie.value;
    else
      cookies.push_back({cookie.name, cookie.value, cookie.domain, cookie.path});
  }
  UserManager::shareInstance().setCookies(std::move(cookies));

  // The site's cookies join the shared storage for 360 days, session ones
  // included, so native requests and the next launch have them. They arrive
  // after this response is allowed.
  webView.websiteDataStore().getAllCookies(
      [alive = std::weak_ptr<bool>(alive_), ctx = context_](const std::vector<web::Cookie>& siteCookies) {
        if (alive.expired()) return;
        using std::chrono::system_clock;
        const long long expires =
            std::chrono::duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch()).count() +
            31104000;
        auto& shared = ctx->httpClient().cookieStorage();
        for (const auto& c : siteCookies) {
          fnd::HttpCookie cookie;
          cookie.domain = c.domain;
          cookie.path = c.path;
          cookie.name = c.name;
          cookie.value = c.value;
          cookie.secure = c.secure;
          cookie.httpOnly = c.httpOnly;
          cookie.expires = expires;
          shared.setCookie(cookie);
        }
      });
  decisionHandler(web::NavigationResponsePolicy::Allow);
}

}  // namespace qvb
