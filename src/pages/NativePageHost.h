#pragma once
// What the native pages need of the layers above them: the HTTP helper and
// the Documents store, the router, the root container, the web page
// controller, the outside browser, cache clearing and the scanner. The
// launch fills it once per app context (installNativePageHost); a member
// left empty makes its operation fail or do nothing, logged by the page.
// Reached with AppContext::current().shared<NativePageHost>(). Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "services/social/ShareMsg.h"
#include "ui/Color.h"
#include "ui/ViewController.h"
#include "views/YPopView.h"

namespace qvb {

class NativePageViewController;

struct NativePageHost {
  // A GET through the HTTP helper ("text/html" JSON only); exactly one of
  // the blocks is called, on the main queue.
  std::function<void(const std::string& url, std::function<void(const fnd::Value& reply)> success,
                     std::function<void()> failure)>
      getForUrl;
  // A form POST through the HTTP helper, answered like getForUrl.
  std::function<void(const std::string& url, const fnd::Value& form,
                     std::function<void(const fnd::Value& reply)> success, std::function<void()> failure)>
      postForUrl;
  // The Documents store of the pages' last replies.
  std::function<bool(const fnd::Value& dic, const std::string& file)> writeDic;
  std::function<std::optional<fnd::Value>(const std::string& file)> readDicFromFile;

  // The router: the native page class of a link, and the tab that shows it
  // under `page`'s tab bar (999: none).
  std::function<std::optional<std::string>(const std::string& link)> classOfPrimitiveWithLink;
  std::function<std::int64_t(const std::string& link, const ui::ViewController& page)> numOfPrimitiveWithLink;
  // A new native page of the router's class name ("MainViewController",
  // "ListViewController", "PersonViewController"); none for another name.
  std::function<std::shared_ptr<NativePageViewController>(const std::string& cls)> nativePage;
  // The part of `link` that stands where the configured pattern has "*".
  std::function<std::string(const std::string& link, const std::string& pattern)> jiequRegExpressResult;

  // The root container: the first content is on screen; open the side menu.
  std::function<void()> hiddenLunchImage;
  std::function<void()> showLeftViewController;
  // Closes the side menu and shows the main content.
  std::function<void()> closeLeftMenu;
  // The address of the web page on screen in the main content's selected
  // tab; none when a native page or no web page shows.
  std::function<std::optional<std::string>()> currentWebAddress;

  // The storyboard's web page controller, set up to load `link` with the
  // given title and bar colours (no bar colour: none given).
  std::function<std::shared_ptr<ui::ViewController>(const std::string& link, const ui::Color& titleColor,
                                                    std::optional<ui::Color> navBgColor)>
      webPage;
  // Opens `url` in the browser of kind 0 to 3.
  std::function<void(const std::string& url, long kind)> openURLWithBrowser;
  // Clears the caches; any thread.
  std::function<void()> cleanCache;
  // A scanner controller that calls `result` with the scanned text; none
  // when the app has no scanner.
  std::function<std::shared_ptr<ui::ViewController>(std::function<void(const std::string& text)> result)>
      scanner;

  // The share data of the selected tab's root page, handed to `block` once on
  // the main thread; false (the block never called) when the main content
  // has no tab bar or that page offers none.
  std::function<bool(std::function<void(const ShareMsg& msg)> block)> tabRootShareMsg;
  // The share panel's items for a link, in panel order: the outside apps
  // configured and installed, then the app's own.
  std::function<std::vector<YItemPtr>()> sharePanelItems;
  // Shares to "WEIXIN_TIMELINE", "WEIXIN", "QZONE", "QQ" or "SINA"; the
  // outcome reaches no page.
  std::function<void(const std::string& platform, const ShareMsg& msg,
                     const std::optional<fnd::Bytes>& imageData, bool isLocal)>
      shareToPlatform;
  // The red-packet report with the last reply's identifier; `onSuccess`
  // hears a "200" reply's "url", "title" and "redpacket_id", main queue.
  std::function<void(
      const std::string& redpacketID,
      std::function<void(const std::string& url, const std::string& title, const std::string& redpacketID)>
          onSuccess)>
      redPacketReport;
  // The secondary web page for `url` in the configured bar, titled `title`
  // (empty: the page's own), shown over `from`; none when it could not show.
  std::function<std::shared_ptr<ui::ViewController>(const std::string& url, const std::string& title,
                                                    ui::ViewController& from)>
      openSecondaryPage;

  // The application delegate's design scale factors.
  double scaleW = 1;
  double scaleH = 1;
};

}  // namespace qvb
