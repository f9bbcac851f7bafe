#include "home/MainViewController.h"

#include <utility>

#include "foundation/Log.h"
#include "foundation/Text.h"
#include "home/HomeCells.h"
#include "home/ListViewController.h"
#include "pages/AboutViewController.h"
#include "pages/ColorFromHexText.h"
#include "pages/NativePageHost.h"
#include "pages/PersonViewController.h"
#include "pages/TabBarHost.h"
#include "shell/AppContext.h"
#include "shell/Config.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TabBarController.h"
#include "ui/Window.h"

namespace qvb {

namespace {

constexpr const char* kCacheFile = "mainData.plist";
constexpr const char* kGrey = "0xF5F5F5";
constexpr std::int64_t kNoTab = 999;

bool hasPrefix(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

std::shared_ptr<ui::ImageView> gifView(const char* name) {
  auto view = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 48, 48));
  view->setContentMode(ui::ContentMode::ScaleAspectFill);
  view->setClipsToBounds(true);
  if (auto path = AppContext::current().bundle().pathForResource(name, "gif"))
    view->setImage(ui::Image::fromFile(*path));
  return view;
}

ui::ImagePtr bundleImage(const std::string& name) {
  if (name.empty()) return nullptr;
  return ui::Image::named(AppContext::current().bundle(), name, ui::Screen::main().scale());
}

}  // namespace

const std::vector<std::string>& MainViewController::cellArray() {
  static const std::vector<std::string> identifiers = {
      "PageScrollCollectionViewCell", "NavigationCollectionViewCell", "GoodsViewCollectionViewCell",
      "FourMapCollectionViewCell",    "ThreeMapCollectionViewCell",   "ListLeftImgCollectionViewCell",
      "TitleImgCollectionViewCell",   "TitleImg2CollectionViewCell",  "TitleImg3CollectionViewCell",
      "GoodsView2CollectionViewCell", "GoodsView3CollectionViewCell", "ImgRowCollectionViewCell",
      "TwoTextCollectionViewCell"};
  return identifiers;
}

MainViewController::MainViewController() = default;

MainViewController::~MainViewController() {
  if (notifications_ && qrToken_) notifications_->removeObserver(qrToken_);
}

NativePageHost& MainViewController::host() const {
  if (!host_) host_ = &AppContext::current().shared<NativePageHost>();
  return *host_;
}

LayoutMetrics MainViewController::metrics() const {
  return {ui::Screen::main().bounds().width(), host().scaleW, host().scaleH};
}

void MainViewController::viewDidLoad() {
  view()->setBackgroundColor(ui::Color::white());
  // The tab functions' observer.
  NativePageViewController::viewDidLoad();
  notifications_ = &AppContext::current().notificationCenter();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  qrToken_ = notifications_->addObserver("QRCodeResult", [weak, this](const fnd::Notification& note) {
    if (weak.lock()) QRCodeResult(note);
  });
  initHeadView();

  collectionView_ = std::make_shared<ui::CollectionView>();
  collectionView_->setBackgroundColor(colorFromHexText(kGrey));
  auto self = std::static_pointer_cast<MainViewController>(shared_from_this());
  collectionView_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
  collectionView_->setCollectionDelegate(self);
  registerHomeCells(*collectionView_);
  collectionView_->registerSupplementaryViewClass(ui::kCollectionElementKindSectionHeader, "header", [] {
    return std::make_shared<ui::CollectionReusableView>();
  });
  view()->addSubview(collectionView_);

  std::weak_ptr<MainViewController> weakSelf = self;
  header_ = MyDIYHeader::headerWithRefreshingTarget([weakSelf] {
    if (auto page = weakSelf.lock()) page->reload();
  });
  collectionView_->setRefreshHeader(header_);

  navShown_ = configOn("isNativeMainNav");
  tableViewFrame();
  getData();
}

void MainViewController::viewWillAppear(bool animated) {
  NativePageViewController::viewWillAppear(animated);
  // Pushed or a tab root changes the list's bottom.
  tableViewFrame();
}

void MainViewController::viewDidLayoutSubviews() { tableViewFrame(); }

void MainViewController::initHeadView() {
  navView_ = std::make_shared<NavView>(host().scaleW, host().scaleH);
  navView_->setTitle(configText("nativeMainNavTitleName"));
  navView_->setDelegate(std::static_pointer_cast<MainViewController>(shared_from_this()));
  navView_->setBackgroundColor(colorFromHexText(configText("nativeMainNavColor")));
  navView_->setTitleColor(colorFromHexText(configText("nativeMainNavTitleColor")));
  navView_->setLeftBtnImage(bundleImage(configText("nativeMainNavLeftImg")));
  navView_->setRightBtnImage(bundleImage(configText("nativeMainNavRightImg")));
  view()->addSubview(navView_);
}

// The bar: sH(64), 24 more on a notched screen, 0 with the bar off. The
// list: below it, down to the tab bar (or the home indicator when pushed).
void MainViewController::tableViewFrame() {
  if (!navView_ || !collectionView_) return;
  const ui::Rect bounds = view()->bounds();
  const bool notched = ui::isNotchedScreen();
  const double barHeight = host().scaleH * 64 + (notched ? 24 : 0);
  navView_->setFrame({0, 0, bounds.width(), navShown_ ? barHeight : 0});
  const double top = navShown_ ? barHeight : 0;
  const double bottom = isTabItemVC() ? (notched ? 83 : 49) : (notched ? 34 : 0);
  collectionView_->setFrame({0, top, bounds.width(), std::max(0.0, bounds.height() - top - bottom)});
}

bool MainViewController::isTabItemVC() const {
  auto* nav = navigationController();
  return nav && nav->viewControllers().size() == 1;
}

std::string MainViewController::dataAddress() const {
  std::string address = configText("nativeMainApiUrl");
  std::string out;
  for (char c : address) {
    if (c == '*')
      out += param();
    else
      out += c;
  }
  return out;
}

void MainViewController::getData() {
  showHUDImage();
  const std::uint64_t fetch = ++fetch_;
  std::weak_ptr<MainViewController> weak = std::static_pointer_cast<MainViewController>(shared_from_this());
  auto failure = [weak, fetch] {
    auto page = weak.lock();
    if (!page || fetch != page->fetch_) return;
    page->header_->endRefreshing();
    auto copy = page->host().readDicFromFile ? page->host().readDicFromFile(kCacheFile) : std::nullopt;
    // Moved, not copied: the kept copy may be hundreds of kilobytes.
    page->updateDataWithDic(std::move(copy).value_or(fnd::Value()), "kept copy");
    if (page->host().hiddenLunchImage) page->host().hiddenLunchImage();
    page->hiddenHUDImage();
  };
  const std::string address = dataAddress();
  if (address.empty() || !host().getForUrl) {
    fnd::log("MainViewController: no data address; showing the kept copy");
    AppContext::current().runLoop().post(failure);
    return;
  }
  host().getForUrl(
      address,
      [weak, fetch](const fnd::Value& reply) {
        auto page = weak.lock();
        if (!page || fetch != page->fetch_) return;
        page->header_->endRefreshing();
        // The reply itself may be hundreds of kilobytes: its kind is enough.
        fnd::log(std::string("MainViewController: reply received, ") + reply.type_name());
        page->updateDataWithDic(reply, "reply");
        // An error body must not replace the last good copy.
        const fnd::Value* all = fnd::member(reply, "all_data");
        if (all && all->is_array() && page->host().writeDic) page->host().writeDic(reply, kCacheFile);
        // The launch image waits for the first content.
        if (page->host().hiddenLunchImage) page->host().hiddenLunchImage();
      },
      failure);
}

void MainViewController::updateDataWithDic(const fnd::Value& dic, const char* source) {
  if (const fnd::Value* all = fnd::member(dic, "all_data"))
    LayoutBuilder(metrics()).dealDataWithArray(*all, dataArray_);
  hiddenHUDImage();
  collectionView_->reloadData();
  fnd::log(std::string("MainViewController: applied ") + source +
           ", sections=" + std::to_string(dataArray_.size()));
}

void MainViewController::reload() {
  dataArray_.clear();
  collectionView_->reloadData();
  getData();
}

void MainViewController::getshareMsg(const std::function<void(const ShareMsg&)>& block) const {
  ShareMsg msg;
  msg.imageurl = std::string();
  if (block) block(msg);
}

// ---- Loading display ----

void MainViewController::showHUDImage() {
  if (!hudImage_) {
    hudImage_ = std::make_shared<ui::ProgressHUD>(view()->bounds());
    hudImage_->setBoxCornerRadius(6);
    hudImage_->setDetailsColor(ui::Color::black());
    hudImage_->setAnimationType(ui::ProgressHUD::AnimationType::Fade);
    hudImage_->setBoxColor(ui::Color::clear());
    hudImage_->setMode(ui::ProgressHUD::Mode::CustomView);
    hudImage_->setCustomView(gifView("hud"));
    hudImage_->setExtraWidth(16);
    hudImage_->setMargin(15);
    hudImage_->setRemoveFromSuperViewOnHide(true);
  }
  // Touches reach the page under it.
  hudImage_->setUserInteractionEnabled(false);
  view()->addSubview(hudImage_);
  hudImage_->showAnimated(true);
}

void MainViewController::hiddenHUDImage() {
  if (hudImage_ && hudImage_->isShowing()) hudImage_->hideAnimated(true);
}

// ---- Sections, items, cells ----

std::int64_t MainViewController::numberOfSectionsInCollectionView(ui::CollectionView&) {
  return static_cast<std::int64_t>(dataArray_.size());
}

std::int64_t MainViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&,
                                                                      std::int64_t section) {
  const LayoutBlockEntry& entry = dataArray_.at(static_cast<std::size_t>(section));
  if (entry.hasArr) return static_cast<std::int64_t>(entry.arr.size());
  if (auto row = entry.as<ImgRowModel>()) return static_cast<std::int64_t>(row->itemModelArray.size());
  return 1;
}

ui::CollectionViewCellPtr MainViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
  const LayoutBlockEntry& entry = dataArray_.at(static_cast<std::size_t>(indexPath.section));
  return homeCell(collectionView, entry, indexPath,
                  std::static_pointer_cast<MainViewController>(shared_from_this()), metrics());
}

ui::CollectionReusableViewPtr MainViewController::collectionViewViewForSupplementaryElementOfKind(
    ui::CollectionView& collectionView, const std::string& kind, const ui::IndexPath& indexPath) {
  auto header = collectionView.dequeueReusableSupplementaryViewOfKind(kind, "header", indexPath);
  if (!header) return nullptr;
  header->setBackgroundColor(colorFromHexText(kGrey));
  while (!header->subviews().empty()) header->subviews().back()->removeFromSuperview();
  return header;
}

std::optional<ui::Size> MainViewController::collectionViewSizeForItemAtIndexPath(
    ui::CollectionView&, const ui::IndexPath& indexPath) {
  return homeItemSize(dataArray_.at(static_cast<std::size_t>(indexPath.section)),
                      static_cast<std::size_t>(indexPath.row), metrics());
}

std::optional<ui::EdgeInsets> MainViewController::collectionViewInsetForSectionAtIndex(ui::CollectionView&,
                                                                                       std::int64_t section) {
  const LayoutBlockEntry& entry = dataArray_.at(static_cast<std::size_t>(section));
  if (entry.kind == RowKind::Navigation) return ui::EdgeInsets{};
  if (entry.kind == RowKind::ImgRow)
    if (auto row = entry.as<ImgRowModel>(); row && row->radius != "1") return ui::EdgeInsets{};
  return ui::EdgeInsets{0, 5, 0, 5};
}

double MainViewController::collectionViewMinimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                             std::int64_t section) {
  if (dataArray_.at(static_cast<std::size_t>(section)).kind == RowKind::Navigation) return 0;
  return metrics().sH(10);
}

double MainViewController::collectionViewMinimumInteritemSpacingForSectionAtIndex(ui::CollectionView&,
                                                                                  std::int64_t section) {
  const LayoutBlockEntry& entry = dataArray_.at(static_cast<std::size_t>(section));
  if (entry.kind == RowKind::Navigation) return 0;
  if (entry.kind == RowKind::ImgRow)
    if (auto row = entry.as<ImgRowModel>(); row && row->radius != "1") return 0;
  return metrics().sW(10);
}

std::optional<ui::Size> MainViewController::collectionViewReferenceSizeForHeaderInSection(
    ui::CollectionView&, std::int64_t section) {
  if (section == 0) return ui::Size{0, 0};
  return ui::Size{metrics().width, metrics().sH(10)};
}

void MainViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                const ui::IndexPath& indexPath) {
  const LayoutBlockEntry& entry = dataArray_.at(static_cast<std::size_t>(indexPath.section));
  const auto n = static_cast<std::size_t>(indexPath.row);
  std::string link;
  if (entry.kind == RowKind::Navigation) {
    if (auto m = std::dynamic_pointer_cast<const NavigationModel>(entry.modelAt(n))) link = m->link;
  } else if (entry.kind == RowKind::GoodsListImg2) {
    if (auto m = std::dynamic_pointer_cast<const GoodsListImgModel>(entry.modelAt(n))) link = m->link;
  } else if (auto goods = entry.as<GoodsViewModel>()) {
    link = goods->link;
  } else if (auto list = entry.as<ListImgModel>()) {
    link = list->link;
  } else if (auto goodsList = entry.as<GoodsListImgModel>()) {
    link = goodsList->link;
  } else if (auto two = entry.as<TwoTextModel>()) {
    link = two->link;
  } else if (auto row = entry.as<ImgRowModel>()) {
    if (n < row->itemModelArray.size()) link = row->itemModelArray[n].link;
  } else {
    // The picture cells report their own taps.
    return;
  }
  jumpWithLink(link);
}

void MainViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (header_) header_->scrollViewContentOffsetDidChange(scrollView.contentOffset().y);
}

// ---- Links ----

void MainViewController::jumpWithLink(const std::string& link) {
  if (link.empty()) return;
  std::int64_t num = host().numOfPrimitiveWithLink ? host().numOfPrimitiveWithLink(link, *this) : kNoTab;
  if (num == kNoTab)
    pushVCWithLink(link);
  else
    jumpTabNum(num);
}

void MainViewController::jumpTabNum(std::int64_t index) {
  if (TabBarHost* tabs = TabBarHost::of(*this)) tabs->selectedIndex(index);
  if (!isTabItemVC())
    if (auto* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

void MainViewController::pushVCWithLink(const std::string& link) {
  auto* nav = navigationController();
  if (!nav) {
    fnd::log("MainViewController: no navigation controller to push " + link + " on");
    return;
  }
  auto cls = host().classOfPrimitiveWithLink ? host().classOfPrimitiveWithLink(link) : std::nullopt;
  std::shared_ptr<NativePageViewController> page;
  std::string pattern;
  if (cls == "MainViewController") {
    page = std::make_shared<MainViewController>();
    pattern = "nativeMainMatchUrl";
  } else if (cls == "ListViewController") {
    page = std::make_shared<ListViewController>();
    pattern = "nativeListMatchUrl";
  } else if (cls == "PersonViewController") {
    page = std::make_shared<PersonViewController>();
    pattern = "nativeMemberMatchUrl";
  }
  if (page) {
    if (host().jiequRegExpressResult) page->setParam(host().jiequRegExpressResult(link, configText(pattern)));
    nav->pushViewController(page, true);
    return;
  }
  if (!host().webPage) {
    fnd::log("MainViewController: no web page controller for " + link);
    return;
  }
  std::optional<ui::Color> navBg;
  if (configText("navBackgroundType") == "0")
    navBg = colorFromHexText(configText("NavBarBgColor"), configFloat("NavBarAlpha"));
  if (auto web = host().webPage(link, colorFromHexText(configText("NavBarTitleColor")), navBg))
    nav->pushViewController(web, true);
}

// ---- Page functions ----

void MainViewController::leftBtnAction() {
  if (!isTabItemVC()) {
    // A pushed page's left button always goes back.
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
    return;
  }
  runFunction(configText("nativeMainNavLeftFuntion"), false);
}

void MainViewController::rightBtnAction() { runFunction(configText("nativeMainNavRightFuntion"), true); }

void MainViewController::runFunction(const std::string& code, bool fromRightButton) {
  if (code == "2") {
    gotoAbout();
  } else if (code == "4") {
    openURLWithBrowser();
  } else if (code == "9") {
    openLeftMenu();
  } else if (code == "7") {
    reload();
  } else if (code == "1") {
    scanQRCode();
  } else if (code == "6" && fromRightButton && !isTabItemVC()) {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
  }
}

void MainViewController::tabBarFunctionClick(const fnd::Notification& note) {
  if (!note.object.is_object()) return;
  const std::int64_t previous = fnd::integerText(fnd::textOrEmpty(fnd::member(note.object, "previousIndex")));
  const std::string function = fnd::textOrEmpty(fnd::member(note.object, "function"));
  if (!tabBarController() || TabBarHost::tabIndexOf(*this) != previous || function == "0") return;
  if (function == "1") {
    scanQRCode();
  } else if (function == "2") {
    gotoAbout();
  } else if (function == "3") {
    cleanCache();
  } else if (function == "4") {
    openURLWithBrowser();
  } else if (function == "7") {
    reload();
  } else if (function == "8") {
    askToQuit();
  } else if (function == "9") {
    openLeftMenu();
  }
}

void MainViewController::QRCodeResult(const fnd::Notification& note) {
  // The tab bar lists navigation controllers, so a page inside one never
  // matches its selected index; outside any tab bar both read 0.
  bool matches = true;
  if (auto* tabs = tabBarController()) {
    matches = false;
    const auto& children = tabs->viewControllers();
    for (std::size_t i = 0; i < children.size(); ++i)
      if (children[i].get() == this) matches = i == tabs->selectedIndex();
  }
  if (!matches) return;
  const std::string url = fnd::textOrEmpty(fnd::member(note.object, "urlString"));
  if (!hasPrefix(url, "http")) showAlert("", url, "确定");
}

void MainViewController::QRCodeScanFinishiResult(const std::string& result, const std::string&) {
  if (hasPrefix(result, "http")) return pushVCWithLink(result);
  std::string button(fnd::trimWhitespaceAndNewlines(configText("qrcode_sure_ios")));
  showAlert("", result, button.empty() ? "确定" : button);
}

void MainViewController::openLeftMenu() {
  if (!configOn("is_left_menu")) return showAlert("提示", "没有开启展示左栏功能", "确定");
  if (host().showLeftViewController) host().showLeftViewController();
}

void MainViewController::gotoAbout() {
  if (auto* nav = navigationController())
    nav->pushViewController(std::make_shared<AboutViewController>(), true);
}

void MainViewController::openURLWithBrowser() {
  if (!configOn("JSControlOpenUrl")) return showAlert("提示", "没有开启浏览器打开地址功能", "确定");
  std::string kind = configText("BrowserType");
  if (kind.empty()) kind = "0";
  if (kind != "0" && kind != "1" && kind != "2" && kind != "3") return;
  if (host().openURLWithBrowser) host().openURLWithBrowser(configText("nativeMainMatchUrl"), std::stol(kind));
}

void MainViewController::scanQRCode() {
  if (!configOn("is_qcode")) return showAlert("提示", "没有开启扫码功能", "确定");
  std::weak_ptr<MainViewController> weak = std::static_pointer_cast<MainViewController>(shared_from_this());
  auto scanner = host().scanner ? host().scanner([weak](const std::string& text) {
    if (auto page = weak.lock()) page->QRCodeScanFinishiResult(text, "");
  })
                                : nullptr;
  if (!scanner) {
    fnd::log("MainViewController: this app has no scanner");
    return;
  }
  scanner->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  presenter().presentViewController(scanner, true);
}

void MainViewController::cleanCache() {
  if (!configOn("is_clear_cache")) return showAlert("提示", "没有开启清除缓存功能", "确定");
  ui::View* window = view()->window();
  ui::View& on = window ? *window : *view();
  cleanHud_ = std::make_shared<ui::ProgressHUD>(on.bounds());
  cleanHud_->setMode(ui::ProgressHUD::Mode::CustomView);
  cleanHud_->setText("正在清缓存");
  cleanHud_->setLabelColor(ui::Color::black());
  cleanHud_->setBoxColor(ui::Color::white());
  cleanHud_->setExtraWidth(8);
  cleanHud_->setCustomView(gifView("clean"));
  cleanHud_->setRemoveFromSuperViewOnHide(true);
  on.addSubview(cleanHud_);
  cleanHud_->showAnimated(true);
  auto hud = cleanHud_;
  auto clean = host().cleanCache;
  auto& loop = AppContext::current().runLoop();
  // myMixedTask: the files go on a worker; the texts change on the main thread.
  AppContext::current().globalQueue().async([hud, clean, &loop] {
    if (clean) clean();
    loop.post([hud] {
      hud->setText("缓存已清除");
      hud->hideAnimated(true);
    });
  });
}

void MainViewController::askToQuit() {
  auto alert = ui::AlertController::make("提醒", "是否关闭应用", ui::AlertController::Style::Alert);
  alert->addAction({"取消", ui::AlertAction::Style::Cancel, {}});
  alert->addAction({"确定", ui::AlertAction::Style::Default,
                    [](const ui::AlertAction&) { ui::Application::shared().exit(0); }});
  alert->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  presenter().presentViewController(alert, true);
}

void MainViewController::showAlert(const std::string& title, const std::string& message,
                                   const std::string& button) {
  auto alert = ui::AlertController::make(title, message, ui::AlertController::Style::Alert);
  alert->addAction({button, ui::AlertAction::Style::Default, {}});
  presenter().presentViewController(alert, true);
}

// A page under a navigation or tab bar controller presents from the top of
// its chain, so an alert shows whichever controller is on screen.
ui::ViewController& MainViewController::presenter() {
  ui::ViewController* top = rootAncestor();
  while (top->presentedViewController()) top = top->presentedViewController().get();
  return *top;
}

}  // namespace qvb
