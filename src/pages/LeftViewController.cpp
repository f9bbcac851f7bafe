#include "pages/LeftViewController.h"

#include "foundation/Log.h"
#include "pages/AboutViewController.h"
#include "pages/ColorFromHexText.h"
#include "pages/NativePageHost.h"
#include "pages/PageAddress.h"
#include "services/social/AppIcon.h"
#include "shell/AppContext.h"
#include "shell/Config.h"
#include "ui/Image.h"
#include "ui/ImageLoader.h"
#include "ui/Label.h"
#include "ui/Screen.h"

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
  builtX_ = contentViewX_;
  appNameColor_ = colorFromHexText(configText("LeftAppNameColor"));
  bgImageView_ = std::make_shared<ui::ImageView>();
  bgImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  bgImageView_->setClipsToBounds(true);
  bgImageView_->setImage(bundleImage(configText("LeftBGImage")));
  contentView_ = std::make_shared<ui::View>();
  contentView_->setBackgroundColor(ui::Color::clear());
  if (style_ == 1) {
    view()->addSubview(contentView_);
    contentView_->addSubview(bgImageView_);
  } else {
    view()->addSubview(bgImageView_);
    view()->addSubview(contentView_);
  }
  if (configOn("is_left_menu_top_image")) {
    myTabelViewY_ = 142;
    buildTopHeader();
  } else {
    myTabelViewY_ = 20;
  }
  myTabelVeiw_ = std::make_shared<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Grouped);
  myTabelVeiw_->setBackgroundColor(ui::Color::clear());
  myTabelVeiw_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  myTabelVeiw_->registerCellClass<LeftViewCell>("cell");
  auto self = std::static_pointer_cast<LeftViewController>(shared_from_this());
  myTabelVeiw_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  myTabelVeiw_->setTableDelegate(self);
  contentView_->addSubview(myTabelVeiw_);
  dataArray_ = sidemenuBtn::list(config("leftMenu"));
  if (configOn("is_leftAdve")) buildAdvStrip();
  layoutContent();
  myTabelVeiw_->reloadData();
}

void LeftViewController::buildAdvStrip() {
  advImgView_ = std::make_shared<ui::ImageView>();
  advImgView_->setUserInteractionEnabled(true);
  advButton_ = std::make_shared<ui::Button>();
  advButton_->setBackgroundColor(ui::Color::clear());
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  advButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    auto self = weak.lock();
    if (!self) return;
    auto stored = AppContext::current().userDefaults().objectForKey("advdata");
    if (stored)
      static_cast<LeftViewController&>(*self).openAddress(fnd::textOrEmpty(fnd::member(*stored, "ad_url")));
  });
  advImgView_->addSubview(advButton_);
  contentView_->addSubview(advImgView_);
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
  if (fnd::textOrEmpty(fnd::member(reply, "code")) != "200") {
    defaults.removeObjectForKey("advdata");
    return;
  }
  const fnd::Value* datas = fnd::member(reply, "datas");
  if (!datas || !datas->is_object()) {
    fnd::log(std::string(kWho) + ": the advertisement reply has no \"datas\"");
    return;
  }
  // The user defaults hold no nulls.
  fnd::Value stored = fnd::Value::object();
  for (auto it = datas->begin(); it != datas->end(); ++it)
    if (!it.value().is_null()) stored[it.key()] = it.value();
  defaults.setObject("advdata", stored);
  const std::string picture = fnd::textOrEmpty(fnd::member(stored, "ad_pic"));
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
  topIcon_->setCornerRadius(configOn("is_left_menu_top_image_circle") ? 25 : 8);
  topIcon_->setClipsToBounds(true);
  appNameLabel_ = std::make_shared<ui::Label>();
  appNameLabel_->setText(
      fnd::textOrEmpty(fnd::member(AppContext::current().bundle().infoDictionary(), "CFBundleDisplayName")));
  appNameLabel_->setTextColor(appNameColor_);
  appNameLabel_->setTextAlignment(ui::TextAlignment::Center);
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
  contenViewWidth_ = width < 0 ? 0 : width;
  if (isViewLoaded()) layoutContent();
}

void LeftViewController::layoutContent() {
  if (!contentView_) return;
  const ui::Rect root = view()->bounds();
  const double width = contenViewWidth_ > 0 ? static_cast<double>(contenViewWidth_) : root.width();
  // Style 1 moves by its own frame; other styles fill the menu view. Bounds
  // and centre, so a transform the drawer set stays in force.
  const double contentWidth = style_ == 1 ? width : root.width();
  contentView_->setBounds({0, 0, contentWidth, root.height()});
  contentView_->setCenter({contentWidth / 2, root.height() / 2});
  if (style_ == 1) {
    contentView_->setX(builtX_);
    bgImageView_->setFrame(contentView_->bounds());
  } else {
    bgImageView_->setFrame(root);
  }
  if (advImgView_) {
    advImgView_->setFrame({0, root.height() - 49, width, 49});
    advButton_->setFrame({0, 49 - 40, width, 40});
  }
  if (topHeader_) {
    topHeader_->setFrame({0, 0, width, 142});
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
  if (!cell || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= dataArray_.size()) return cell;
  cell->setEntry(dataArray_[static_cast<std::size_t>(indexPath.row)],
                 colorFromHexText(configText("leftMenuTextColor")),
                 AppContext::current().ui().screen().profile().systemMajorVersion());
  return cell;
}

double LeftViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return 51;
}
double LeftViewController::tableViewHeightForHeaderInSection(ui::TableView&, std::int64_t) { return 20; }

void LeftViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= dataArray_.size()) return;
  const sidemenuBtn entry = dataArray_[static_cast<std::size_t>(indexPath.row)];
  const std::string& type = entry.menuType;
  fnd::log(std::string(kWho) + ": entry " + std::to_string(indexPath.row) + " type \"" + type + "\"");
  if (type == "1") {
    scan();
  } else if (type == "2") {
    presentFullScreen(std::make_shared<AboutViewController>());
  } else if (type == "3") {
    actions_.cleanCache();
  } else if (type == "4") {
    openInBrowser();
  } else if (type == "5" || type == "6" || type == "7" || type == "8") {
    AppContext::current().notificationCenter().post("functionHVKWebview", type);
    closeDrawer();
  } else if (type != "0" && type != "13") {
    openAddress(entry.url);
  }
}

void LeftViewController::openAddress(const std::string& address) {
  auto checked = pageLink(address, kWho);
  if (!checked) return;
  fnd::log(std::string(kWho) + ": opening " + addressForLog(*checked));
  AppContext::current().notificationCenter().post("QRCodeResult", fnd::Value{{"urlString", *checked}});
  closeDrawer();
}

void LeftViewController::closeDrawer() {
  if (host().closeLeftMenu) host().closeLeftMenu();
}

void LeftViewController::QRCodeScanFinishiResult(const std::string& result) { openAddress(result); }

void LeftViewController::scan() {
  if (!configOn("is_qcode")) return actions_.showAlert("提示", "没有开启扫码功能", "确定");
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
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
  if (kind.empty()) kind = "0";
  auto address = host().currentWebAddress ? host().currentWebAddress() : std::nullopt;
  if (!address) return;
  if (kind != "0" && kind != "1" && kind != "2" && kind != "3") return;
  if (host().openURLWithBrowser) host().openURLWithBrowser(*address, std::stol(kind));
}

void LeftViewController::presentFullScreen(const std::shared_ptr<ui::ViewController>& controller) {
  controller->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  presentViewController(controller, true);
}

}  // namespace qvb
