/*
 * Fills the function slots of the context's shared NativePageHost, which the native pages call in
 * place of the layers above them. The lambdas stored in the host capture nothing and look up
 * shared objects such as the slider or the router when they run, so the host holds no controller
 * alive. Launch runs this after the scale factors are worked out and before setLeftView builds the
 * first page. The scanner slot is the one with a class of its own, which holds a result back until
 * its screen has gone. Slots that return a page or an address can answer null or nothing, and the
 * calling page has to expect that.
 */
#include "launch/AppDelegateNativePages.h"

#include "bridge/BridgeCommands.h"
#include "bridge/ShareCommands.h"
#include "foundation/Log.h"
#include "pages/ClassificationListViewController.h"
#include "pages/ListViewController.h"
#include "pages/MainViewController.h"
#include "pages/NativePageHost.h"
#include "pages/PersonViewController.h"
#include "pages/TabBarHost.h"
#include "services/scan/BarCodeViewController.h"
#include "shell/DataRequest.h"
#include "shell/DocumentStore.h"
#include "shell/GXViewController.h"
#include "shell/PrimitiveTool.h"
#include "shell/RedPacketReport.h"
#include "shell/RootNavigationContoller.h"
#include "shell/SliderViewController.h"
#include "shell/StringCategories.h"
#include "ui/Storyboard.h"
#include "web/BrowserType.h"
#include "web/CacheManager.h"
#include "web/QRCodeResultController.h"
#include "web/ViewController.h"

namespace qvb {

namespace {

// The camera scanner of the native pages: it hands its text to the page's
// block itself, so no other object has to outlive it as its delegate. The
// page hears of the text once the scanner has gone: an alert the page put
// over a scanner still on screen would leave with it.
class NativePageScanner : public BarCodeViewController, public QRCodeDelegate {
 public:
  explicit NativePageScanner(std::function<void(const std::string&)> result) : result_(std::move(result)) {}
  // Delivers at once when the scanner is not presented, since no disappearance is then to be
  // waited for. Otherwise the text is parked for viewDidDisappear, and a second result that comes
  // before then replaces the first.
  void QRCodeScanFinishiResult(const std::string& text, const std::optional<std::string>&) override {
    if (presentingViewController()) {
      pending_ = text;
      return;
    }
    if (result_) result_(text);
  }
  void viewDidDisappear(bool animated) override {
    BarCodeViewController::viewDidDisappear(animated);
    // Covered by the album picker, it is still presented.
    if (!pending_ || presentingViewController()) return;
    // The text is moved out and pending_ cleared before the block runs, so whatever the block sets
    // off, a further disappearance finds nothing to deliver and each parked text is handed over
    // once.
    std::string text = std::move(*pending_);
    pending_.reset();
    if (result_) result_(text);
  }

 private:
  // May be empty; both places that deliver a text test it first.
  std::function<void(const std::string&)> result_;
  // Holds a value only from a result read while presented until the disappearance that delivers
  // it.
  std::optional<std::string> pending_;
};

}  // namespace

// The factors are copied into the host, so a later change to the delegate's own values does not
// reach the pages; they must be final before this call.
void installNativePageHost(AppContext& ctx, double scaleW, double scaleH) {
  NativePageHost& host = ctx.shared<NativePageHost>();
  host.scaleW = scaleW;
  host.scaleH = scaleH;
  // Both callbacks are captured by copy, because the references end with this call while the reply
  // comes later. The page sees neither the request handle nor the error: the message is logged
  // here and failure is called bare. Both are called untested, so a page must pass real functions.
  host.getForUrl = [](const std::string& url, const std::function<void(const fnd::Value&)>& success,
                      const std::function<void()>& failure) {
    DataRequest().getForUrl(
        url, [success](const DataRequest::Handle&, const fnd::Value& reply) { success(reply); },
        [failure](const DataRequest::Handle&, const fnd::HttpError& error) {
          fnd::log("native page: request failed: " + error.message);
          failure();
        });
  };
  // Works as getForUrl does, with the form sent along and the same duty to pass two real
  // callbacks.
  host.postForUrl = [](const std::string& url, const fnd::Value& form,
                       const std::function<void(const fnd::Value&)>& success,
                       const std::function<void()>& failure) {
    DataRequest().PostForUrl(
        url, form, [success](const DataRequest::Handle&, const fnd::Value& reply) { success(reply); },
        [failure](const DataRequest::Handle&, const fnd::HttpError& error) {
          fnd::log("native page: request failed: " + error.message);
          failure();
        });
  };
  host.writeDic = [](const fnd::Value& dic, const std::string& file) {
    return DocumentStore::writeDic(dic, file);
  };
  host.readDicFromFile = [](const std::string& file) { return DocumentStore::readDicFromFile(file); };
  host.classOfPrimitiveWithLink = [](const std::string& link) {
    return PrimitiveTool::shareInstance().classOfPrimitiveWithLink(link);
  };
  // The tab bar is found through the page that asks. A page outside a tab bar, or in one that is
  // no BottomItemsHolder, makes the cast null, and the router is asked with null tabs.
  host.numOfPrimitiveWithLink = [](const std::string& link, const ui::ViewController& page) -> std::int64_t {
    auto* tabs = dynamic_cast<const BottomItemsHolder*>(page.tabBarController());
    return PrimitiveTool::shareInstance().numOfPrimitiveWithLink(link, tabs, "");
  };
  // Builds a new page on each call, by exact class name. A native page class missing from this
  // list comes back null, so a new one has to be added here as well.
  host.nativePage = [](const std::string& cls) -> std::shared_ptr<NativePageViewController> {
    if (cls == "MainViewController") return std::make_shared<MainViewController>();
    if (cls == "ListViewController") return std::make_shared<ListViewController>();
    if (cls == "PersonViewController") return std::make_shared<PersonViewController>();
    if (cls == "ClassificationListViewController")
      return std::make_shared<ClassificationListViewController>();
    return nullptr;
  };
  host.jiequRegExpressResult = [](const std::string& link, const std::string& pattern) {
    return jiequRegExpressResult(link, pattern);
  };
  host.hiddenLunchImage = [] {
    SliderViewController::sharedSliderController().hiddenLunchImageWithResult([](bool) {});
  };
  host.showLeftViewController = [] {
    SliderViewController::sharedSliderController().showLeftViewController();
  };
  host.closeLeftMenu = [] {
    SliderViewController::sharedSliderController().showContentControllerWithModel();
  };
  // Finds the web page the user is looking at and answers its beginUrl. From a tab bar holding a
  // navigation stack with a web page on top, the walk goes tab bar, stack, web page; if that page
  // presents another controller, the walk goes on into that one.
  host.currentWebAddress = []() -> std::optional<std::string> {
    ui::ViewControllerPtr content = SliderViewController::sharedSliderController().MainVC;
    if (auto* tabs = dynamic_cast<ui::TabBarController*>(content.get()))
      content = tabs->selectedViewController();
    // The cast serves only as a test. Content that is null or no RootNavigationContoller ends
    // here, so the loop below starts from a real controller; each of its branches moves on only to
    // a non-null one.
    if (!std::dynamic_pointer_cast<RootNavigationContoller>(content)) return std::nullopt;
    // The controller on screen: a presented one first, then into tab bars
    // and navigation stacks.
    for (;;) {
      if (auto presented = content->presentedViewController()) {
        content = presented;
      } else if (auto* tabs = dynamic_cast<ui::TabBarController*>(content.get());
                 tabs && tabs->selectedViewController()) {
        content = tabs->selectedViewController();
      } else if (auto* nav = dynamic_cast<ui::NavigationController*>(content.get());
                 nav && nav->visibleViewController()) {
        content = nav->visibleViewController();
      } else {
        break;
      }
    }
    if (auto* web = dynamic_cast<ViewController*>(content.get())) return web->beginUrl();
    return std::nullopt;
  };
  // Makes a web page for a link without showing it; the caller gets null when the storyboard scene
  // yields no ViewController. Without navBgColor the page keeps the bar colour it has.
  host.webPage = [](const std::string& link, const ui::Color& titleColor,
                    std::optional<ui::Color> navBgColor) -> std::shared_ptr<ui::ViewController> {
    // The scene is registered on first need. setLeftView makes the same test, so whichever runs
    // first registers it and the other finds it there.
    if (!ui::Storyboard::hasScene(ViewController::kStoryboard, ViewController::kSceneId))
      ViewController::registerScene();
    auto page = std::dynamic_pointer_cast<ViewController>(
        ui::Storyboard::instantiate(ViewController::kStoryboard, ViewController::kSceneId));
    if (!page) return nullptr;
    page->setBeginUrl(link);
    page->loadUrl = true;
    page->setTitleColor(titleColor);
    if (navBgColor) page->setNavBgColor(*navBgColor);
    return page;
  };
  host.openURLWithBrowser = [](const std::string& url, long kind) {
    BrowserType browser;
    browser.setUrl(url);
    browser.dealWithBrowserBType(static_cast<int>(kind));
  };
  host.scanner =
      [](std::function<void(const std::string& text)> result) -> std::shared_ptr<ui::ViewController> {
    auto scanner = std::make_shared<NativePageScanner>(std::move(result));
    // The scanner is its own delegate. This can't move into the constructor, where no shared_ptr
    // owns the object yet.
    scanner->delegate = std::static_pointer_cast<QRCodeDelegate>(scanner);
    return scanner;
  };
  // Asks the root page of the selected tab for its share message. With a stack of a list page and
  // a detail page above it, the list page is asked. True means that a page was given the block,
  // not that a message has come; without a tab bar, or with another kind of root, the answer is
  // false and the block is never called.
  host.tabRootShareMsg = [](std::function<void(const ShareMsg&)> block) -> bool {
    auto* tabs =
        dynamic_cast<ui::TabBarController*>(SliderViewController::sharedSliderController().MainVC.get());
    auto selected = tabs ? tabs->selectedViewController() : nullptr;
    ui::ViewControllerPtr root = selected;
    // An empty stack has no front element to read, so root becomes null and every cast below
    // fails.
    if (auto* nav = dynamic_cast<ui::NavigationController*>(selected.get()))
      root = nav->viewControllers().empty() ? nullptr : nav->viewControllers().front();
    if (auto* page = dynamic_cast<MainViewController*>(root.get())) return page->getshareMsg(block), true;
    if (auto* page = dynamic_cast<ListViewController*>(root.get())) return page->getshareMsg(block), true;
    if (auto* page = dynamic_cast<PersonViewController*>(root.get())) return page->getshareMsg(block), true;
    // Last of the four casts, so the block can be moved; the ones before it must leave it whole.
    if (auto* page = dynamic_cast<ViewController*>(root.get()))
      return page->getshareMsg(std::move(block)), true;
    return false;
  };
  host.sharePanelItems = [] { return ShareCommands::panelItems(true); };
  host.shareToPlatform = [](const std::string& platform, const ShareMsg& msg,
                            const std::optional<fnd::Bytes>& imageData, bool isLocal) {
    // No page asked, so no page hears the outcome.
    ShareCommands::shareToPlatform(CommandCall{}, platform, msg, imageData, isLocal);
  };
  // Unpacks the reply into three strings. The id passed on is the one in the reply, not the one
  // the page sent. onSuccess may be empty.
  host.redPacketReport =
      [](const std::string& redpacketID,
         std::function<void(const std::string&, const std::string&, const std::string&)> onSuccess) {
        RedPacketReport::send(redpacketID, [onSuccess = std::move(onSuccess)](const RedPacketReply& reply) {
          if (onSuccess) onSuccess(reply.url, reply.title, reply.redpacketID);
        });
      };
  host.openSecondaryPage = [](const std::string& url, const std::string& title,
                              ui::ViewController& from) -> std::shared_ptr<ui::ViewController> {
    SecondaryPageOptions options;
    options.title = title;
    // A bare pointer to the asking page, which must stay alive for as long as the options are in
    // use.
    options.from = &from;
    options.who = "side menu";
    return openSecondaryPage(url, options);
  };
  // A partial failure is only logged; the page is not told.
  host.cleanCache = [] {
    if (!CacheManager::cleanCache()) fnd::log("native page: some caches could not be removed");
  };
}

}  // namespace qvb
