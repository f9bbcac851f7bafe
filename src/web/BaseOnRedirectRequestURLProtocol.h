#pragma once
// The local-resource protocol: while "http" and "https" are registered for
// custom protocols, it serves the pages' resource requests that the bundle's
// replace list maps to a bundle file, from that file. Only those: every
// other request stays with the engine, which keeps the page's cookies and
// request body that fetching it again here would drop. A request it sends
// itself carries the mark and is never taken again.
//
// Its class operations run on the main thread (the loading system's rule
// here) and read the list from the bundle each time, so nothing is shared;
// the file is read on a global queue and reported on the main thread.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "web/HVKWebView.h"
#include "web/UrlProtocol.h"
#include "web/WebViewFactory.h"

namespace qvb {

class BaseOnRedirectRequestURLProtocol : public web::UrlProtocol {
 public:
  // The class's name and the request property it marks its own requests with.
  static constexpr const char* kName = "BaseOnRedirectRequestURLProtocol";

  BaseOnRedirectRequestURLProtocol(web::Request request, std::weak_ptr<web::UrlProtocolClient> client);
  ~BaseOnRedirectRequestURLProtocol() override;

  // Registers the class with the loading system of `factory`.
  static void registerClass(web::WebViewFactory& factory);

  // An unmarked http(s) GET whose address the list serves from a bundle file.
  static bool canInitWithRequest(const web::Request& request);
  // A copy; its address is the replacement file's when the list names one
  // that exists.
  static web::Request canonicalRequestForRequest(const web::Request& request);
  // The list's keys that name an existing file, for "http" and "https".
  static std::vector<web::ResourceRoute> routes();

  void startLoading() override;
  void stopLoading() override;

  // The replace list as [keys, values]; nullopt when "isReadResource" is
  // off, the list is missing or not a JSON object.
  static std::optional<HVKWebView::ReplaceList> readFile();
  static std::optional<fnd::Value> jsonStringToKeyValues(const std::string& text);
  // The index of the first key whose pattern ("*" any run, "?" any one
  // character) matches the whole address key; -1 for none.
  static int isContainsWithURL(const std::string& key, const std::vector<std::string>& keys);
  // The bundle file that serves `url`, or nullopt.
  static std::optional<std::filesystem::path> replacementFileFor(const std::string& url);

 private:
  struct Task;
  std::shared_ptr<Task> task_;
};

}  // namespace qvb
