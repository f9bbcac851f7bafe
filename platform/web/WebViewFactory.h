#pragma once
// Makes web views. The app chooses the implementation at start
// (HeadlessWebViewFactory or engine::EngineWebViewFactory) and hands it to the
// system, which never names either.

#include <memory>
#include <string>

#include "web/UrlLoading.h"
#include "web/WebView.h"

namespace qvb::web {

class WebViewFactory {
 public:
  virtual ~WebViewFactory() = default;

  // A new pool: web views made with it share cookies and session.
  virtual std::shared_ptr<ProcessPool> makeProcessPool() = 0;
  // The pool of every web view made without one.
  virtual std::shared_ptr<ProcessPool> defaultProcessPool() = 0;
  // A pool of another factory, or none, means this factory's default pool.
  virtual std::shared_ptr<WebView> makeWebView(const Configuration& configuration) = 0;

  // ---- URL loading, for every web view of this factory (web/UrlLoading.h) ----
  // The app's URL protocol classes.
  UrlProtocolRegistry& urlProtocols() { return urlLoading_->urlProtocols(); }
  // While a scheme is registered, the classes see its subresource requests;
  // not per web view. Main thread.
  void registerSchemeForCustomProtocol(const std::string& scheme) { urlLoading_->registerScheme(scheme); }
  void unregisterSchemeForCustomProtocol(const std::string& scheme) { urlLoading_->unregisterScheme(scheme); }
  // The shared URL cache the web views answer from.
  fnd::UrlCache& urlCache() { return urlLoading_->urlCache(); }
  UrlLoading& urlLoading() { return *urlLoading_; }

  // Runs first in every load of every web view this factory made or makes
  // (the web view's loadRequest and loadHTMLString); empty: nothing. Main
  // thread.
  void setLoadHook(WebView::LoadHook hook) { *loadHook_ = std::move(hook); }

 protected:
  // What each web view made here runs first at each load.
  std::shared_ptr<const WebView::LoadHook> sharedLoadHook() const { return loadHook_; }

  std::shared_ptr<UrlLoading> sharedUrlLoading() const { return urlLoading_; }

 private:
  std::shared_ptr<UrlLoading> urlLoading_ = std::make_shared<UrlLoading>();
  std::shared_ptr<WebView::LoadHook> loadHook_ = std::make_shared<WebView::LoadHook>();
};

}  // namespace qvb::web
