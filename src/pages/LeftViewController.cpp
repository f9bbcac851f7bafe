/*
 * Runs the side menu: viewDidLoad builds the views and fills the table from the configuration, and
 * a tap becomes a page function, a posted notification or an address to open. Frames are set in
 * layoutContent alone, which runs after building, on each layout pass and when the width changes.
 * Work that belongs to the rest of the app goes through the hooks of the shared NativePageHost,
 * and each hook is tested before it is called because it may be unset. Callbacks hold the
 * controller weakly, so a late reply finds a live menu or does nothing to it.
 */
#include "pages/LeftViewController.h"

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "foundation/Url.h"
#include "foundation/ValueBounds.h"
#include "pages/AboutViewController.h"
#include "pages/ColorFromHexText.h"
#include "pages/NativePageHost.h"
#include "services/social/AppIcon.h"
#include "services/social/PageImage.h"
#include "ui/ActivityViewController.h"
#include "ui/Image.h"
#include "ui/ImageLoader.h"
#include "ui/Label.h"
#include "ui/Pasteboard.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace qvb {

namespace {

constexpr const char* kWho = "side menu";

NativePageHost& host() { return AppContext::current().shared<NativePageHost>(); }

ui::ImagePtr bundleImage(const std::string& name) {
  auto& ctx = AppContext::current();
  return ui::Image::named(ctx.bundle(), name, ctx.ui().screen().scale());
}

}  // namespace

LeftViewController::LeftViewController() : actions_(*this, kWho) {}
LeftViewController::~LeftViewController() = default;

void LeftViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // An offset set after this point no longer reaches the layout, so the container has to call
  // setContentViewX before anything loads the view, contentView() included.
  builtX_ = contentViewX_;
  appNameColor_ = colorFromHexText(configText("LeftAppNameColor"));
  bgImageView_ = std::make_shared<ui::ImageView>();
  bgImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  bgImageView_->setClipsToBounds(true);
  bgImageView_->setImage(bundleImage(configText("LeftBGImage")));
  contentView_ = std::make_shared<ui::View>();
  contentView_->setBackgroundColor(ui::Color::clear());
  // The style picks the background's parent here and its frame in layoutContent, so setStyle
  // belongs before the view loads: a later change would alter the frame rule but not the parent.
  if (style_ == 1) {
    view()->addSubview(contentView_);
    contentView_->addSubview(bgImageView_);
  } else {
    view()->addSubview(bgImageView_);
    view()->addSubview(contentView_);
  }
  if (configOn("is_left_menu_top_image")) {
    // The height that layoutContent gives the top header, so the list starts right under it.
    myTabelViewY_ = 142;
    buildTopHeader();
  } else {
    myTabelViewY_ = 20;
  }
  myTabelVeiw_ = std::make_shared<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Grouped);
  myTabelVeiw_->setBackgroundColor(ui::Color::clear());
  myTabelVeiw_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  myTabelVeiw_->registerCellClass<LeftViewCell>("cell");
  // shared_from_this needs an owner, so the controller must already be held by a shared_ptr when
  // its view loads.
  auto self = std::static_pointer_cast<LeftViewController>(shared_from_this());
  myTabelVeiw_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  myTabelVeiw_->setTableDelegate(self);
  contentView_->addSubview(myTabelVeiw_);
  dataArray_ = sidemenuBtn::list(config("leftMenu"));
  if (configOn("is_leftAdve")) buildAdvStrip();
  // Comes after the optional header and strip are built, since it places them only when their
  // pointers are set.
  layoutContent();
  // Comes after dataArray_ is filled, because the row count and the cells are read straight from
  // it.
  myTabelVeiw_->reloadData();
}

void LeftViewController::buildAdvStrip() {
  advImgView_ = std::make_shared<ui::ImageView>();
  // The button sits inside this image view, so the image view has to accept touches for a tap to
  // get through.
  advImgView_->setUserInteractionEnabled(true);
  advImgView_->setTraceName("menu strip");
  advButton_ = std::make_shared<ui::Button>();
  advButton_->setBackgroundColor(ui::Color::clear());
  // Named like the other cells' pictures: it has no title to be found by.
  advButton_->setAccessibilityIdentifier("adv-0");
  // The menu owns the button and the button owns its handler; a strong pointer in there would keep
  // the menu alive for good.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  advButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    auto self = weak.lock();
    if (!self) return;
    // The address is looked up at the tap, not captured, so the newest stored reply counts. That
    // can be one from an earlier run while this run's request is pending or after it has failed.
    auto stored = AppContext::current().userDefaults().objectForKey("advdata");
    if (stored)
      static_cast<LeftViewController&>(*self).openAddress(fnd::textOrEmpty(fnd::member(*stored, "ad_url")));
  });
  advImgView_->addSubview(advButton_);
  contentView_->addSubview(advImgView_);
  // Without the hook the strip stays as built, with no picture, and its button still opens a
  // stored address.
  if (!host().postForUrl) return;
  host().postForUrl(
      configText("api_adve"), fnd::Value::object(),
      [weak](const fnd::Value& reply) {
        if (auto self = weak.lock()) static_cast<LeftViewController&>(*self).applyAdvReply(reply);
      },
      [] { fnd::log(std::string(kWho) + ": the advertisement request failed"); });
}

void LeftViewController::applyAdvReply(const fnd::Value& reply) {
  auto& defaults = AppContext::current().userDefaults();
  fnd::log(std::string(kWho) + ": the advertisement answered");
  // Any code but "200" removes the stored reply, which leaves the strip's button with nothing to
  // open. A "200" reply without a "datas" object returns further down and leaves the older one in
  // place.
  if (fnd::textOrEmpty(fnd::member(reply, "code")) != "200") {
    defaults.removeObjectForKey("advdata");
    return;
  }
  const fnd::Value* datas = fnd::member(reply, "datas");
  if (!datas || !datas->is_object()) {
    fnd::log(std::string(kWho) + ": the advertisement reply has no \"datas\"");
    return;
  }
  // The user defaults hold no nulls, at any depth.
  const fnd::Value stored = fnd::withoutNulls(*datas);
  defaults.setObject("advdata", stored);
  const std::string picture = fnd::textOrEmpty(fnd::member(stored, "ad_pic"));
  fnd::trace("menu strip " +
             (picture.empty() ? std::string("hidden") : "picture=" + fnd::addressForLog(picture)));
  // Hides the whole strip, the button inside it included, although the reply stays stored.
  if (picture.empty()) {
    advImgView_->setHidden(true);
    return;
  }
  advImgView_->setHidden(false);
  ui::ImageLoader::shared().setImage(advImgView_, picture);
}

void LeftViewController::buildTopHeader() {
  topHeader_ = std::make_shared<ui::View>();
  topIcon_ = std::make_shared<ui::ImageView>();
  topIcon_->setImage(bundleImage(appIconFileName()));
  // Goes with the 50-point icon frame in layoutContent: a radius of 25 gives a full circle, 8 a
  // rounded square.
  topIcon_->setCornerRadius(configOn("is_left_menu_top_image_circle") ? 25 : 8);
  topIcon_->setClipsToBounds(true);
  appNameLabel_ = std::make_shared<ui::Label>();
  appNameLabel_->setText(
      fnd::textOrEmpty(fnd::member(AppContext::current().bundle().infoDictionary(), "CFBundleDisplayName")));
  // viewDidLoad reads this colour before it calls buildTopHeader; the other way round the name
  // would be drawn in the clear default.
  appNameLabel_->setTextColor(appNameColor_);
  appNameLabel_->setTextAlignment(ui::TextAlignment::Center);
  fnd::trace("menu header icon=" + appIconFileName() + " name=" + appNameLabel_->text());
  topHeader_->addSubview(topIcon_);
  topHeader_->addSubview(appNameLabel_);
  contentView_->addSubview(topHeader_);
}

void LeftViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  layoutContent();
}

const ui::ViewPtr& LeftViewController::contentView() {
  loadViewIfNeeded();
  return contentView_;
}

void LeftViewController::setContentViewX(double x) {
  // The drawer reports every offset; the layout keeps the one it was built with.
  contentViewX_ = x;
}

void LeftViewController::setStyle(long style) { style_ = style; }

void LeftViewController::setContenViewWidth(long width) {
  // A negative width counts as 0, and layoutContent takes 0 as "use the full width of the menu
  // view": with a view 375 wide, both -1 and 0 give 375.
  contenViewWidth_ = width < 0 ? 0 : width;
  // Before the view is loaded the number is only stored; viewDidLoad applies it through its own
  // layoutContent call.
  if (isViewLoaded()) layoutContent();
}

void LeftViewController::layoutContent() {
  // Until viewDidLoad has made the content view there is nothing to place, so an early layout pass
  // ends here.
  if (!contentView_) return;
  const ui::Rect root = view()->bounds();
  const double width = contenViewWidth_ > 0 ? static_cast<double>(contenViewWidth_) : root.width();
  // Style 1 moves by its own frame; other styles fill the menu view. Bounds
  // and centre, so a transform the drawer set stays in force.
  const double contentWidth = style_ == 1 ? width : root.width();
  contentView_->setBounds({0, 0, contentWidth, root.height()});
  contentView_->setCenter({contentWidth / 2, root.height() / 2});
  if (style_ == 1) {
    // Has to follow the centre: for a width of 300 the centre of 150 puts the left edge at 0, and
    // this moves it to builtX_. The list then sits at 0 inside the shifted view, while in other
    // styles the list itself carries the offset.
    contentView_->setX(builtX_);
    // Here the background is a child of the content view, so it takes that view's own bounds and
    // moves along with it.
    bgImageView_->setFrame(contentView_->bounds());
  } else {
    bgImageView_->setFrame(root);
  }
  if (advImgView_) {
    advImgView_->setFrame({0, root.height() - 49, width, 49});
    // The button covers the lower 40 of the strip's 49 points, so a tap on the top 9 opens
    // nothing.
    advButton_->setFrame({0, 49 - 40, width, 40});
  }
  if (topHeader_) {
    topHeader_->setFrame({0, 0, width, 142});
    // The icon runs from (142 - 50) / 2 = 46 down to 96, and the 24-point name follows to 120,
    // inside the header's 142.
    topIcon_->setFrame({(width - 50) / 2, (142 - 50) / 2.0, 50, 50});
    appNameLabel_->setFrame({0, topIcon_->frame().maxY(), width, 24});
  }
  // The list's left is the offset read while the view is built.
  myTabelVeiw_->setFrame(
      {style_ == 1 ? 0 : builtX_, myTabelViewY_, width, std::max(0.0, root.height() - 40 - myTabelViewY_)});
}

std::int64_t LeftViewController::tableViewNumberOfRowsInSection(ui::TableView&, std::int64_t) {
  return static_cast<std::int64_t>(dataArray_.size());
}

ui::TableViewCellPtr LeftViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                        const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<LeftViewCell>(tableView.dequeueReusableCell("cell", indexPath));
  // A row outside the list gets the cell back unfilled, and a cell of another class comes out of
  // the cast as null.
  if (!cell || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= dataArray_.size()) return cell;
  const sidemenuBtn& entry = dataArray_[static_cast<std::size_t>(indexPath.row)];
  cell->setEntry(entry, colorFromHexText(configText("leftMenuTextColor")),
                 AppContext::current().ui().screen().profile().systemMajorVersion());
  // What a person sees of the row as it comes into view.
  fnd::trace("menu row " + std::to_string(indexPath.row) + " text=" + entry.txt +
             " icon=" + (entry.ico.empty() ? "none" : entry.ico) +
             " right=" + (cell->rightImageView()->image() ? entry.menuRightImage : "none") +
             " align=" + entry.menuTextAlignment);
  return cell;
}

double LeftViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return 51;
}
double LeftViewController::tableViewHeightForHeaderInSection(ui::TableView&, std::int64_t) { return 20; }

void LeftViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= dataArray_.size()) return;
  // A copy, so that `type`, which refers into it, stays valid through the action whatever happens
  // to dataArray_.
  const sidemenuBtn entry = dataArray_[static_cast<std::size_t>(indexPath.row)];
  const std::string& type = entry.menuType;
  fnd::log(std::string(kWho) + ": entry " + std::to_string(indexPath.row) + " type \"" + type + "\"");
  if (type == "0") {
    share();
  } else if (type == "1") {
    scan();
  } else if (type == "2") {
    presentFullScreen(std::make_shared<AboutViewController>());
  } else if (type == "3") {
    actions_.cleanCache();
  } else if (type == "4") {
    openInBrowser();
  } else if (type == "5" || type == "6" || type == "7" || type == "8") {
    // These four types share one notification and travel as its object, so the observer has to
    // tell them apart.
    AppContext::current().notificationCenter().post("functionHVKWebview", type);
    closeDrawer();
  } else if (type == "13") {
    redPacket();
  } else {
    // Every type not named above ends here, an empty or missing one included, so an entry with
    // just a "menuUrl" works as a plain link.
    openAddress(entry.url);
  }
}

void LeftViewController::openAddress(const std::string& address) {
  // Menu entries, the strip and scanned text all come through this check, and the steps below use
  // the checked form, not the raw text.
  auto checked = fnd::loadableAddress(address, kWho);
  if (!checked) return;
  fnd::log(std::string(kWho) + ": opening " + fnd::addressForLog(*checked));
  AppContext::current().notificationCenter().post("QRCodeResult", fnd::Value{{"urlString", *checked}});
  closeDrawer();
}

void LeftViewController::closeDrawer() {
  if (host().closeLeftMenu) host().closeLeftMenu();
}

void LeftViewController::QRCodeScanFinishiResult(const std::string& result) { openAddress(result); }

void LeftViewController::scan() {
  // The switch is read at the tap, so the entry stays in the menu while scanning is off and
  // answers with an alert.
  if (!configOn("is_qcode")) return actions_.showAlert("提示", "没有开启扫码功能", "确定");
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // An unset hook and a hook that returns nothing both end as a null scanner, handled once below.
  auto scanner = host().scanner ? host().scanner([weak](const std::string& text) {
    if (auto self = weak.lock()) static_cast<LeftViewController&>(*self).QRCodeScanFinishiResult(text);
  })
                                : nullptr;
  if (!scanner) {
    fnd::log(std::string(kWho) + ": this app has no scanner");
    return;
  }
  presentFullScreen(scanner);
}

void LeftViewController::openInBrowser() {
  if (!configOn("JSControlOpenUrl")) return actions_.showAlert("提示", "没有开启浏览器打开地址功能", "确定");
  std::string kind = configText("BrowserType");
  // A missing setting counts as "0", which passes the test below.
  if (kind.empty()) kind = "0";
  auto address = host().currentWebAddress ? host().currentWebAddress() : std::nullopt;
  if (!address) return;
  // Lets just these four texts through, which also keeps std::stol from throwing on text that is
  // not a number.
  if (kind != "0" && kind != "1" && kind != "2" && kind != "3") return;
  if (host().openURLWithBrowser) host().openURLWithBrowser(*address, std::stol(kind));
}

void LeftViewController::presentFullScreen(const std::shared_ptr<ui::ViewController>& controller) {
  // Has to be set before the controller is presented to have an effect on how it appears.
  controller->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  presentViewController(controller, true);
}

// ---- Sharing ----

// What the panel's choice reads: the page's share data and its picture.
struct LeftViewController::ShareRequest {
  ShareMsg msg;
  // Unset or empty when the picture could not be read; the panel still opens, and systemShare then
  // tries the bundle.
  std::optional<fnd::Bytes> imageData;
  // True only when the page named no picture and the app icon was filled in; a page that names
  // "AppIcon60x60" itself leaves it false.
  bool isLocal = false;
};

// First step of a chain that can finish later: the page on screen hands its data to the block,
// shareWithMsg adds the picture, showSharePanel offers the choices and shareChoice carries one
// out.
void LeftViewController::share() {
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto block = [weak](const ShareMsg& msg) {
    if (auto self = weak.lock()) static_cast<LeftViewController&>(*self).shareWithMsg(msg);
  };
  if (!host().tabRootShareMsg || !host().tabRootShareMsg(block))
    fnd::log(std::string(kWho) + ": the page on screen offers no share data");
}

void LeftViewController::shareWithMsg(ShareMsg msg) {
  if (!configOn("is_share")) return actions_.showAlert("提示", "没有开启分享功能", "确定");
  // Shared, because the picture's callback and later the panel's handler read it after this method
  // has returned.
  auto request = std::make_shared<ShareRequest>();
  request->msg = std::move(msg);
  const std::string image = request->msg.imageurl.value_or("");
  if (image.empty() || image == "AppIcon60x60") {
    // Fills in the name before the next line dereferences it; an absent imageurl and an empty one
    // are treated alike.
    request->msg.imageurl = image.empty() ? appIconFileName() : image;
    request->imageData = bundleImageBytes(*request->msg.imageurl);
    request->isLocal = image.empty();
    showSharePanel(request);
    return;
  }
  // The panel waits for the picture, fetched or failed, never the main thread.
  std::weak_ptr<ViewController> weak = weak_from_this();
  PageImage::fetch(image, [weak, request](const std::optional<fnd::Bytes>& bytes) {
    request->imageData = bytes;
    if (auto self = weak.lock()) static_cast<LeftViewController&>(*self).showSharePanel(request);
  });
}

void LeftViewController::showSharePanel(const std::shared_ptr<ShareRequest>& request) {
  if (!host().sharePanelItems) {
    fnd::log(std::string(kWho) + ": this app has no share panel");
    return;
  }
  std::vector<YItemPtr> items = host().sharePanelItems();
  std::string titles;
  for (const YItemPtr& item : items) titles += (titles.empty() ? "" : ",") + item->title;
  fnd::trace("menu share panel " + titles +
             " picture=" + (request->imageData && !request->imageData->empty() ? "1" : "0"));
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The handler holds the request itself strongly but the menu weakly: the share data lasts as
  // long as the panel may need it, without keeping the menu alive.
  YPopView::showToView(view()->window(), std::move(items), [weak, request](const YItemPtr& item) {
    auto self = weak.lock();
    if (self && item && !item->isGroup())
      static_cast<LeftViewController&>(*self).shareChoice(*request, item->title);
  });
}

void LeftViewController::shareChoice(const ShareRequest& request, const std::string& title) {
  // Choices are recognised by their visible title, so a title changed in the host's panel items
  // has to be changed here as well. These five map to a platform name, three more are handled
  // below, and an unknown title does nothing.
  static const std::pair<const char*, const char*> kPlatforms[] = {{"朋友圈", "WEIXIN_TIMELINE"},
                                                                   {"微信好友", "WEIXIN"},
                                                                   {"QQ空间", "QZONE"},
                                                                   {"QQ好友", "QQ"},
                                                                   {"微博", "SINA"}};
  for (const auto& [itemTitle, platform] : kPlatforms)
    if (title == itemTitle) {
      if (host().shareToPlatform)
        host().shareToPlatform(platform, request.msg, request.imageData, request.isLocal);
      return;
    }
  if (title == "系统分享")
    systemShare(request);
  else if (title == "浏览器打开")
    openInBrowser();
  else if (title == "复制链接")
    copyLink(request.msg.targetUrl);
}

void LeftViewController::systemShare(const ShareRequest& request) {
  const ShareMsg& msg = request.msg;
  const std::string image = msg.imageurl.value_or("");
  ui::ImagePtr picture;
  if (request.imageData && !request.imageData->empty()) picture = ui::Image::fromData(*request.imageData);
  // Reached when there are no bytes or they do not decode. rfind with position 0 tests for the
  // prefix "http": such a text is a web address and no bundle image name, so the share goes on
  // without a picture.
  if (!picture && image.rfind("http", 0) != 0) picture = bundleImage(image);
  std::vector<ui::ActivityItem> items;
  if (!msg.title.empty()) items.push_back(ui::ActivityItem::ofText(msg.title));
  if (picture) items.push_back(ui::ActivityItem::ofImage(picture));
  // Like the title and the picture, the address is added only when usable, so the list handed over
  // may hold fewer than three items, or none.
  if (fnd::Url::parse(msg.targetUrl)) items.push_back(ui::ActivityItem::ofUrl(msg.targetUrl));
  presentFullScreen(std::make_shared<ui::ActivityViewController>(std::move(items)));
}

void LeftViewController::copyLink(const std::string& address) {
  // Nothing copied is no success to report.
  if (address.empty()) {
    fnd::log(std::string(kWho) + ": no address to copy");
    return;
  }
  ui::Pasteboard::general().setString(address);
  actions_.showAlert("复制成功", "", "确定");
}

// ---- Red packet ----

// A tap opens the page of the last reply, then asks again: the first tap
// after a start only fetches.
void LeftViewController::redPacket() {
  // A stored address that fails the check opens nothing, but the request below is still sent and
  // can replace it.
  if (!hongbaoURL_.empty())
    if (auto checked = fnd::loadableAddress(hongbaoURL_, kWho); checked && host().openSecondaryPage)
      host().openSecondaryPage(*checked, hongbaoTitle_, *this);
  if (!host().redPacketReport) {
    fnd::log(std::string(kWho) + ": this app sends no red-packet report");
    return;
  }
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Sends the ID of the last reply, empty on the first tap. The reply replaces address, title and
  // ID together, so the three belong to the same packet.
  host().redPacketReport(
      redpacketID_, [weak](const std::string& url, const std::string& title, const std::string& redpacketID) {
        auto self = weak.lock();
        if (!self) return;
        auto& menu = static_cast<LeftViewController&>(*self);
        menu.hongbaoURL_ = url;
        menu.hongbaoTitle_ = title;
        menu.redpacketID_ = redpacketID;
      });
}

}  // namespace qvb
