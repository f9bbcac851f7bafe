#include "web/WebView.h"

namespace qvb::web {

Error Error::withCode(long long code, std::string message, std::string failingUrl) {
  bool engine = code >= errors::kCannotShowMimeType && code <= errors::kCannotUseRestrictedPort;
  return Error{std::string(engine ? errors::kWebKitDomain : errors::kUrlDomain), code, std::move(message),
               std::move(failingUrl)};
}

WebView::WebView() : scrollView_(std::make_shared<ui::ScrollView>()) { addSubview(scrollView_); }

void WebView::layoutSubviews() {
  // Keep the offset (the bounds' origin); only the size follows.
  scrollView_->setCenter({bounds().midX(), bounds().midY()});
  ui::Rect b = scrollView_->bounds();
  b.size = bounds().size;
  scrollView_->setBounds(b);
}

int WebView::addObserver(PropertyObserver observer) {
  int id = nextObserver_++;
  observers_.emplace(id, std::move(observer));
  return id;
}

void WebView::removeObserver(int id) { observers_.erase(id); }

void WebView::notify(WebViewProperty property) {
  // Observers may add or remove observers while called; run the ones present
  // now that are still registered.
  std::vector<int> ids;
  for (auto& [id, o] : observers_) ids.push_back(id);
  for (int id : ids) {
    auto it = observers_.find(id);
    if (it == observers_.end()) continue;
    auto observer = it->second;
    observer(*this, property);
  }
}

}  // namespace qvb::web
