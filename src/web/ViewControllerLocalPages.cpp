// The page's local start page and failure page, both from the bundle's
// replace list, and the failure page's one message.

#include <algorithm>

#include "core/AppContext.h"
#include "core/Config.h"
#include "web/LocalResourceList.h"
#include "web/ViewController.h"

namespace qvb {

// Finds the local file for the start address, picks the failure page's file and handles that
// page's reload message. getHtmlPathWithLocalHtml gets the list through readFile, which withholds
// it unless the configuration calls for it. readLoadFail reads the list directly, so those
// switches do not affect it.
std::optional<HVKWebView::ReplaceList> ViewController::readFile() {
  bool use =
      configOn("isReadResource") || (configOn("isNoNetworkToReplace") && !myWebView_->isExistenceNetwork());
  if (!use) return std::nullopt;
  return LocalResourceList::read();
}

std::optional<fnd::Value> ViewController::jsonStringToKeyValues(const std::string& text) {
  return LocalResourceList::parse(text);
}

std::optional<std::string> ViewController::getHtmlPathWithLocalHtml() {
  auto lists = readFile();
  if (!lists) return std::nullopt;
  const auto& [keys, values] = *lists;
  // Only the whole start address, exactly as written, names a local page.
  auto it = std::find(keys.begin(), keys.end(), beginUrl_);
  if (it == keys.end()) return std::nullopt;
  // Keys and values are matched by position: a hit on the third key, index 2, takes values[2].
  auto file = LocalResourceList::replacementFile(values[static_cast<std::size_t>(it - keys.begin())]);
  if (!file) return std::nullopt;
  return file->string();
}

bool ViewController::getIsLocalHTML() { return getHtmlPathWithLocalHtml().has_value(); }

std::optional<std::string> ViewController::readLoadFail() {
  if (auto list = LocalResourceList::readObject(); list && list->contains("loadFail")) {
    const fnd::Value& name = (*list)["loadFail"];
    auto file =
        LocalResourceList::replacementFile(name.is_string() ? name.get<std::string>() : std::string());
    // A loadFail entry without a usable file ends the search; the bundle's own page serves only
    // when the entry is absent.
    if (!file) return std::nullopt;
    return file->string();
  }
  auto path = AppContext::current().bundle().pathForResource("LoadFail/index", "html");
  if (!path) return std::nullopt;
  return path->string();
}

void ViewController::failurePageMessage(const web::ScriptMessage& message) {
  if (!message.body.is_object() || fnd::textValue(fnd::member(message.body, "methodName")) != "localReload")
    return;
  const std::shared_ptr<web::WebView>& page = myWebView_->myWebView();
  // Without history there may be no loaded page to reload, so the start address is loaded afresh.
  if (page->canGoBack())
    page->reload();
  else
    loadStartAddress();
}

}  // namespace qvb
