#pragma once
// The security origin of a frame (scheme, host, port), as the engine reports
// it. Bridge checks compare origins, so two origins are equal only when all
// three parts are.

#include <string>
#include <string_view>

namespace qvb::web {

struct SecurityOrigin {
  // Lower-case scheme and host; empty for an opaque origin (a sandboxed frame,
  // a data: document), which equals no other origin, itself included.
  std::string scheme;
  std::string host;
  // 0 when the port is the scheme's default or there is none.
  int port = 0;

  bool isOpaque() const { return scheme.empty(); }
  // "scheme://host" or "scheme://host:port"; "null" when opaque.
  std::string toString() const;

  // Reads a serialised origin ("https://a.example:8443", "null"); anything
  // that is not one gives the opaque origin.
  static SecurityOrigin parse(std::string_view serialized);
  // The origin of an absolute http(s)/ws(s)/file URL, the default port
  // folded to 0; opaque for anything else (about:blank, data:, garbage).
  static SecurityOrigin ofUrl(std::string_view url);

  friend bool operator==(const SecurityOrigin& a, const SecurityOrigin& b) {
    return !a.isOpaque() && a.scheme == b.scheme && a.host == b.host && a.port == b.port;
  }
  friend bool operator!=(const SecurityOrigin& a, const SecurityOrigin& b) { return !(a == b); }
};

// Facts about one frame of a page, taken from the engine, never from the page.
struct FrameInfo {
  bool isMainFrame = false;
  SecurityOrigin securityOrigin;
  // The frame's document address ("about:blank" for a fresh frame).
  std::string url;
  // Names this document of this frame within its web view, for
  // WebView::evaluateJavaScriptInFrame; opaque. A new document of the same
  // frame gets a new one. Empty when unknown.
  std::string frameId;
};

}  // namespace qvb::web
