// Addresses other apps hand the app: returns from the WeChat, QQ and Weibo
// apps and the payment providers, the app's own deep links and universal
// links. Each goes down a fixed chain of handlers until one takes it.

#include "core/AppContext.h"
#include "foundation/Log.h"
#include "launch/AppDelegate.h"
#include "sdk/PeerURLHandling.h"
#include "services/login/QQLoginAndShare.h"
#include "services/login/WBLoginAndShare.h"
#include "services/login/WXLoginAndShare.h"
#include "services/pay/AboutRm.h"
#include "shell/DeepLink.h"
#include "shell/ReadUrlScheme.h"
#include "web/HVKWebView.h"
#include "web/QRCodeResultController.h"

namespace qvb {

// Builds the ordered list of handlers for one address. The steps hold raw client pointers and
// this, so the list is meant to be run at once, as both callers do, and not stored. A client that
// offers no URL handling leaves its pointer null, and its steps then decline.
std::vector<AppDelegate::OpenURLStep> AppDelegate::openURLSteps(OpenURLChain chain) {
  sdk::Clients& clients = ctx_.clients();
  auto* qq = sdk::urlHandling<sdk::QQURLHandling>(clients.qq);
  auto* weibo = sdk::urlHandling<sdk::WeiboURLHandling>(clients.weibo);
  auto* weChat = sdk::urlHandling<sdk::WeChatURLHandling>(clients.weChat);
  std::weak_ptr<AppDelegate> self = weak_from_this();
  // Order decides, as the first step to answer true ends the run. "qq login knows" only asks
  // whether the address belongs to the QQ login: if the step before it failed on such an address,
  // this one still claims it and keeps it from the later handlers. WeChat is tried twice, first
  // with the app delegate as receiver, then with AboutRm::omg().
  std::vector<OpenURLStep> steps{
      {"qq login", [qq](const std::string& url) { return qq && qq->loginHandleOpenURL(url); }},
      {"qq login knows", [qq](const std::string& url) { return qq && qq->loginCanHandleOpenURL(url); }},
      {"weibo", [weibo, self](const std::string& url) { return weibo && weibo->handleOpenURL(url, self); }},
      {"wechat",
       [weChat, self](const std::string& url) { return weChat && weChat->handleOpenURL(url, self); }},
      {"wechat pay",
       [weChat](const std::string& url) { return weChat && weChat->handleOpenURL(url, AboutRm::omg()); }},
      {"qq",
       [qq](const std::string& url) {
         return qq && qq->handleOpenURL(url, QQLoginAndShare::loginAndShare());
       }},
      {"alipay", [](const std::string& url) { return AboutRm::apCallbackURL(url); }},
      {"deep link", [this](const std::string& url) { return qvbOpenUrl(url); }},
      {"web payment", [this](const std::string& url) { return MYheCallbackULR(url); }},
      {"unionpay", [](const std::string& url) { return AboutRm::UPPayCallbackURL(url); }},
  };
  // Counting from 0, step 6 is "alipay" and step 7 "deep link", so chain B asks the deep link
  // first. A step added or removed ahead of them shifts these indexes.
  if (chain == OpenURLChain::B) std::swap(steps[6], steps[7]);
  return steps;
}

// With ten steps the loop asks 0 to 8 and the answer of step 9 becomes the chain's. Writing i + 1
// < size keeps an empty list from wrapping below zero; such a list answers false.
bool AppDelegate::runOpenURLChain(const std::vector<OpenURLStep>& steps, const std::string& url) {
  for (std::size_t i = 0; i + 1 < steps.size(); ++i)
    if (steps[i].take(url)) return true;
  return !steps.empty() && steps.back().take(url);
}

bool AppDelegate::handleOpenURL(const std::string& url) {
  return runOpenURLChain(openURLSteps(OpenURLChain::A), url);
}

// Uses order B and leaves the other two arguments unread.
bool AppDelegate::openURL(const std::string& url, const std::string&, const fnd::Value&) {
  return runOpenURLChain(openURLSteps(OpenURLChain::B), url);
}

// Activities other than web browsing are answered true with nothing done. For a web link QQ is
// asked first, and once it says it can handle the link its result is final, even false; WeChat is
// asked only when QQ does not know the link.
bool AppDelegate::continueUserActivity(const ui::UserActivity& activity) {
  if (activity.activityType != ui::UserActivity::kBrowsingWeb) return true;
  sdk::Clients& clients = ctx_.clients();
  auto* qq = sdk::urlHandling<sdk::QQURLHandling>(clients.qq);
  if (qq && !activity.webpageURL.empty() && qq->loginCanHandleUniversalLink(activity.webpageURL))
    return qq->loginHandleUniversalLink(activity.webpageURL);
  auto* weChat = sdk::urlHandling<sdk::WeChatURLHandling>(clients.weChat);
  return weChat && weChat->handleOpenUniversalLink(activity.webpageURL, weak_from_this());
}

bool AppDelegate::qvbOpenUrl(const std::string& url) {
  std::optional<std::string> scheme = ReadUrlScheme::getQVBUrlScheme();
  if (!scheme) return false;
  const std::string prefix = *scheme + "://url=";
  if (url.rfind(prefix, 0) != 0) return false;
  openIncomingAddress(std::string_view(url).substr(prefix.size()), "deep link",
                      [](const std::string& address) {
                        SecondaryPageOptions options;
                        options.who = "deep link";
                        openSecondaryPage(address, options);
                      });
  return true;
}

bool AppDelegate::MYheCallbackULR(const std::string& url) {
  std::optional<std::string> scheme = ReadUrlScheme::getmyUrlScheme();
  // An empty scheme would leave "://" as the prefix, so it counts as none.
  if (!scheme || scheme->empty()) return false;
  const std::string prefix = *scheme + "://";
  if (url.rfind(prefix, 0) != 0) return false;
  // Every occurrence goes, as the payment page wrote it into its return.
  std::string address;
  for (std::size_t at = 0;;) {
    std::size_t found = url.find(prefix, at);
    address.append(url, at, found == std::string::npos ? std::string::npos : found - at);
    if (found == std::string::npos) break;
    at = found + prefix.size();
  }
  openIncomingAddress(address, "web payment return", [this](const std::string& checked) {
    // The paying page is held weakly and may have closed while the user was in the other app. The
    // address still counts as taken: the method answers true either way.
    std::shared_ptr<web::WebView> webView = ctx_.shared<PaymentReturnWebView>().webview.lock();
    if (!webView) {
      fnd::log("web payment return: the paying page is gone; nothing loaded");
      return;
    }
    webView->loadRequest(web::Request(checked));
  });
  return true;
}

void AppDelegate::onResp(const sdk::WeChatResponse& response) {
  WXLoginAndShare::loginAndShare()->wxLoginWithResp(response);
}

void AppDelegate::didReceiveWeiboResponse(const sdk::WeiboResponse& response) {
  WBLoginAndShare::loginAndShare()->wbResponse(response);
}

}  // namespace qvb
