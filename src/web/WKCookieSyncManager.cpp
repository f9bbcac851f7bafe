/*
 * Carries the HTTP client's cookies into the web engine by way of a hidden page. setCookie()
 * starts a load and returns; the cookies are read and written only when that load reports its end
 * to didFinishNavigation, so ones stored meanwhile are included. The script sent then holds both
 * the helper functions and the calls that use them.
 */
#include "web/WKCookieSyncManager.h"

#include "bridge/ReplyEncoding.h"
#include "core/AppContext.h"

namespace qvb {

const char* const WKCookieSyncManager::kCookieScript =
    "function setCookie(name,value,expires)    {    var oDate=new Date();    "
    "oDate.setDate(oDate.getDate()+expires);    document.cookie=name+'='+value+';expires='+oDate;    }    "
    "function getCookie(name)    {    var arr = document.cookie.match(new "
    "RegExp('(^| )'+name+'=([^;]*)(;|$)'));    if(arr != null) return unescape(arr[2]); return null;    }    "
    "function delCookie(name)    {    var exp = new Date();    exp.setTime(exp.getTime() - 1);    var "
    "cval=getCookie(name);    if(cval!=null) document.cookie= name + '='+cval+';expires='+exp.toGMTString(); "
    "   "
    "}";

WKCookieSyncManager::WKCookieSyncManager(AppContext& ctx) : ctx_(ctx) {}

WKCookieSyncManager::~WKCookieSyncManager() {
  // The view is shared through webView() and may outlive the manager, so it must not keep a
  // pointer to it.
  if (webView_) webView_->setNavigationDelegate(nullptr);
}

WKCookieSyncManager& WKCookieSyncManager::sharedWKCookieSyncManager() {
  return AppContext::current().shared<WKCookieSyncManager>();
}

const std::shared_ptr<web::ProcessPool>& WKCookieSyncManager::processPool() {
  // The factory is asked once, so later calls hand out the same pool.
  std::call_once(poolOnce_, [this] { processPool_ = ctx_.webViewFactory().defaultProcessPool(); });
  return processPool_;
}

void WKCookieSyncManager::setCookie() {
  if (url.empty()) return;
  web::Configuration configuration;
  configuration.processPool = processPool();
  // The replaced view is cut off first, so a load it still has running cannot report here.
  if (webView_) webView_->setNavigationDelegate(nullptr);
  webView_ = ctx_.webViewFactory().makeWebView(configuration);
  webView_->setNavigationDelegate(this);
  webView_->loadRequest(web::Request(url));
}

std::string WKCookieSyncManager::cookieScript(const std::vector<fnd::HttpCookie>& cookies) {
  std::string script = kCookieScript;
  // The final 1 is in days: the script adds it to today's date, whatever expiry the stored cookie
  // had.
  for (const fnd::HttpCookie& cookie : cookies)
    script += "setCookie('" + encodeReplyParameter(cookie.name) + "', '" +
              encodeReplyParameter(cookie.value) + "', 1);";
  return script;
}

void WKCookieSyncManager::didFinishNavigation(web::WebView& webView) {
  if (&webView != webView_.get()) return;
  webView.evaluateJavaScript(cookieScript(ctx_.httpClient().cookieStorage().cookies()));
}

}  // namespace qvb
