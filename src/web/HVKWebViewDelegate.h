#pragma once
// What the web view wrapper tells its host: load and scroll events, the
// host's veto on navigations and the window titles. A host overrides the
// members it has and names them in implements(); the wrapper sends a member
// only when the host implements it.

#include <optional>
#include <string>

#include "web/WebTypes.h"

namespace qvb {

class HVKWebView;

class HVKWebViewDelegate {
 public:
  enum class Member {
    ShouldStartLoadWithRequest,  // webView(wrapper, request)
    DidStartLoad,
    DidFinishLoad,
    DidFailLoad,
    Loading,
    DidScroll,
    DidEndDragging,
    DidEndDecelerating,
    WillBeginDragging,
    WebViewTitle,
    SetVCTitle,
  };

  virtual ~HVKWebViewDelegate() = default;
  virtual bool implements(Member member) const { return false; }

  // The host's veto on a navigation; true lets it go on.
  virtual bool webView(HVKWebView& webView, const web::Request& shouldStartLoadWithRequest) { return true; }
  virtual void webViewDidStartLoad(HVKWebView& webView) {}
  virtual void webViewDidFinishLoad(HVKWebView& webView) {}
  virtual void webViewDidFailLoad(HVKWebView& webView, const web::Error& error) {}
  virtual void webViewLoading(HVKWebView& webView) {}
  virtual void webViewDidScroll(HVKWebView& webView) {}
  virtual void webViewDidEndDragging(HVKWebView& webView, bool willDecelerate) {}
  virtual void webViewDidEndDecelerating(HVKWebView& webView) {}
  virtual void webViewWillBeginDragging(HVKWebView& webView) {}
  // The host's title now; nullopt for none.
  virtual std::optional<std::string> webViewTitle() { return std::nullopt; }
  virtual void setVCTitle(const std::string& title) {}
};

}  // namespace qvb
