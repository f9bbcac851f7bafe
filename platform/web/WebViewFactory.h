#pragma once
// Makes web views. The app chooses the implementation at start
// (HeadlessWebViewFactory or engine::EngineWebViewFactory) and hands it to the
// system, which never names either.

#include <memory>

#include "web/WebView.h"

namespace qvb::web {

class WebViewFactory {
 public:
  virtual ~WebViewFactory() = default;

  // A new pool: web views made with it share cookies and session.
  virtual std::shared_ptr<ProcessPool> makeProcessPool() = 0;
  // A pool of another factory, or none, means this factory's default pool.
  virtual std::shared_ptr<WebView> makeWebView(const Configuration& configuration) = 0;
};

}  // namespace qvb::web
