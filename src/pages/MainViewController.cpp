/*
 * Shows the home page as one collection view with a section for each layout block, under an
 * optional bar. getData asks for the page's data; updateDataWithDic hands the reply to
 * LayoutBuilder, which fills dataArray_, and the data source and layout callbacks then read that
 * array by section index. Whenever dataArray_ changes, reloadData has to follow on the same path,
 * or the view keeps asking for sections that are gone. A fetch that fails goes through the same
 * update with the copy kept on disk. The counter fetch_ lets only the newest fetch touch the page.
 */
#include "pages/MainViewController.h"

#include <utility>

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "pages/ColorFromHexText.h"
#include "pages/HomeCells.h"
#include "pages/NativePageHost.h"
#include "pages/PageAddress.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TabBarController.h"

namespace qvb {

namespace {

// Written only after a reply whose "all_data" is an array, and read back only when a fetch fails.
constexpr const char* kCacheFile = "mainData.plist";
constexpr const char* kGrey = "0xF5F5F5";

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

// The reload callback holds a bare this, so it must not be kept by anything that outlives the
// page; actions_ is a member of it.
MainViewController::MainViewController()
    : actions_(*this, "MainViewController", "nativeMainMatchUrl", [this] { reload(); }) {}

// Both are still unset when viewDidLoad never ran, and then there is nothing to unregister.
MainViewController::~MainViewController() {
  if (notifications_ && qrToken_) notifications_->removeObserver(qrToken_);
}

// Looked up on first use and kept as a plain pointer; the page does not own the host.
NativePageHost& MainViewController::host() const {
  if (!host_) host_ = &AppContext::current().shared<NativePageHost>();
  return *host_;
}

// Built anew on each call, so a change of screen width or scale reaches the next layout pass
// without any cached value to refresh.
LayoutMetrics MainViewController::metrics() const {
  return {ui::Screen::main().bounds().width(), host().scaleW, host().scaleH};
}

void MainViewController::viewDidLoad() {
  view()->setBackgroundColor(ui::Color::white());
  // The tab functions' observer.
  NativePageViewController::viewDidLoad();
  notifications_ = &AppContext::current().notificationCenter();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The weak pointer is tested before this is used, so a notification that arrives after the page
  // is gone is dropped.
  qrToken_ = notifications_->addObserver("QRCodeResult", [weak, this](const fnd::Notification& note) {
    if (weak.lock()) QRCodeResult(note);
  });
  initHeadView();

  collectionView_ = std::make_shared<ui::CollectionView>();
  collectionView_->setBackgroundColor(colorFromHexText(kGrey));
  // shared_from_this needs a shared_ptr that already owns the page, which is why this wiring is
  // done here and not in the constructor.
  auto self = std::static_pointer_cast<MainViewController>(shared_from_this());
  collectionView_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
  collectionView_->setCollectionDelegate(self);
  registerHomeCells(*collectionView_);
  collectionView_->registerSupplementaryViewClass(ui::kCollectionElementKindSectionHeader, "header", [] {
    return std::make_shared<ui::CollectionReusableView>();
  });
  view()->addSubview(collectionView_);

  std::weak_ptr<MainViewController> weakSelf = self;
  // The page owns the header and the header owns this block; a strong pointer here would close a
  // cycle and keep the page alive for good.
  header_ = MyDIYHeader::headerWithRefreshingTarget([weakSelf] {
    if (auto page = weakSelf.lock()) page->reload();
  });
  collectionView_->setRefreshHeader(header_);

  // Has to be set before tableViewFrame, which takes both the bar's height and the list's top from
  // it.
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
  navView_->setLeftBtnImage(NativePageActions::barButtonImage(configText("nativeMainNavLeftImg")));
  navView_->setRightBtnImage(NativePageActions::barButtonImage(configText("nativeMainNavRightImg")));
  navView_->leftButton().setAccessibilityIdentifier("nav-left");
  navView_->rightButton().setAccessibilityIdentifier("nav-right");
  view()->addSubview(navView_);
}

// The bar: sH(64), 24 more on a notched screen, 0 with the bar off. The
// list: below it, down to the tab bar (or the home indicator when pushed).
void MainViewController::tableViewFrame() {
  // Layout can be asked for before viewDidLoad has built both views; the call at the end of
  // viewDidLoad then sets the first frames.
  if (!navView_ || !collectionView_) return;
  const ui::Rect bounds = view()->bounds();
  const bool notched = ui::isNotchedScreen();
  const double barHeight = NativePageActions::navBarHeight(host().scaleH);
  navView_->setFrame({0, 0, bounds.width(), navShown_ ? barHeight : 0});
  const double top = navShown_ ? barHeight : 0;
  const double bottom = isTabItemVC() ? (notched ? 83 : 49) : (notched ? 34 : 0);
  // A view 812 high with a top of 88 and a bottom of 83 leaves 641 for the list. The max holds the
  // height at 0 while the view has no size yet.
  collectionView_->setFrame({0, top, bounds.width(), std::max(0.0, bounds.height() - top - bottom)});
}

std::string MainViewController::dataAddress() const {
  return replaceStar(configText("nativeMainApiUrl"), param());
}

void MainViewController::getData() {
  showHUDImage();
  // Each fetch remembers its own number. If a pull starts fetch 2 while fetch 1 is out, the
  // outcome of 1 finds fetch_ at 2 and returns at once, whether it is a reply or a failure.
  const std::uint64_t fetch = ++fetch_;
  std::weak_ptr<MainViewController> weak = std::static_pointer_cast<MainViewController>(shared_from_this());
  // Shared by a failed request and by a page without an address, so both end the pull, show the
  // kept copy and uncover the page in the same way.
  auto failure = [weak, fetch] {
    auto page = weak.lock();
    if (!page || fetch != page->fetch_) return;
    page->header_->endRefreshing();
    // Without a reader or a file the copy becomes an empty Value. It has no "all_data", so the
    // update adds no sections but still refreshes the view.
    auto copy = page->host().readDicFromFile ? page->host().readDicFromFile(kCacheFile) : std::nullopt;
    // Moved, not copied: the kept copy may be hundreds of kilobytes.
    page->updateDataWithDic(std::move(copy).value_or(fnd::Value()), "kept copy");
    if (page->host().hiddenLunchImage) page->host().hiddenLunchImage();
    page->hiddenHUDImage();
  };
  const std::string address = dataAddress();
  if (address.empty() || !host().getForUrl) {
    fnd::log("MainViewController: no data address; showing the kept copy");
    // Posted rather than called, so that the outcome comes after getData has returned, as a reply
    // from the network would, and viewDidLoad can finish first.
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
        // The whole reply is stored, not just the array, because the failure path passes the copy
        // to updateDataWithDic, which looks up "all_data" itself.
        if (all && all->is_array() && page->host().writeDic) page->host().writeDic(reply, kCacheFile);
        // The launch image waits for the first content.
        if (page->host().hiddenLunchImage) page->host().hiddenLunchImage();
      },
      failure);
}

// Takes a fresh reply and the kept copy alike; source only labels the log line. When "all_data" is
// missing dataArray_ stays as it was, yet the loading display is still hidden and the view
// reloaded.
void MainViewController::updateDataWithDic(const fnd::Value& dic, const char* source) {
  if (const fnd::Value* all = fnd::member(dic, "all_data"))
    LayoutBuilder(metrics()).dealDataWithArray(*all, dataArray_);
  hiddenHUDImage();
  collectionView_->reloadData();
  fnd::log(std::string("MainViewController: applied ") + source +
           ", sections=" + std::to_string(dataArray_.size()));
}

void MainViewController::reload() {
  // The view is told about the empty list before the fetch starts. Otherwise it could ask for an
  // old section during the wait, and dataArray_.at would throw.
  dataArray_.clear();
  collectionView_->reloadData();
  getData();
}

void MainViewController::getshareMsg(const std::function<void(const ShareMsg&)>& block) const {
  ShareMsg msg;
  msg.imageurl = std::string();
  // Called before this method returns, so the message may live on the stack; an empty function is
  // skipped.
  if (block) block(msg);
}

// ---- Loading display ----

void MainViewController::showHUDImage() {
  // Made from the view's bounds at the first fetch and used again for later ones.
  if (!hudImage_) hudImage_ = NativePageActions::makeLoadingHUD(view()->bounds());
  // Touches reach the page under it.
  hudImage_->setUserInteractionEnabled(false);
  view()->addSubview(hudImage_);
  hudImage_->showAnimated(true);
}

// Has to bear repeated calls: the failure path reaches it through updateDataWithDic and then once
// more directly.
void MainViewController::hiddenHUDImage() {
  if (hudImage_ && hudImage_->isShowing()) hudImage_->hideAnimated(true);
}

// ---- Sections, items, cells ----

std::int64_t MainViewController::numberOfSectionsInCollectionView(ui::CollectionView&) {
  return static_cast<std::int64_t>(dataArray_.size());
}

std::int64_t MainViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&,
                                                                      std::int64_t section) {
  // at throws for a section past the end, and a negative one turns into a huge index and throws
  // too.
  const LayoutBlockEntry& entry = dataArray_.at(static_cast<std::size_t>(section));
  // The array is asked first, so a block with an empty array gives 0 items, not 1. An array of 4
  // gives 4 items, a picture row one per picture, and a block with a single model gives 1.
  if (entry.hasArr) return static_cast<std::int64_t>(entry.arr.size());
  if (auto row = entry.as<ImgRowModel>()) return static_cast<std::int64_t>(row->itemModelArray.size());
  return 1;
}

ui::CollectionViewCellPtr MainViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
  const LayoutBlockEntry& entry = dataArray_.at(static_cast<std::size_t>(indexPath.section));
  // The cell gets the same metrics as homeItemSize, so its content is laid out on the scale its
  // size was worked out with.
  return homeCell(collectionView, entry, indexPath,
                  std::static_pointer_cast<MainViewController>(shared_from_this()), metrics());
}

ui::CollectionReusableViewPtr MainViewController::collectionViewViewForSupplementaryElementOfKind(
    ui::CollectionView& collectionView, const std::string& kind, const ui::IndexPath& indexPath) {
  // The identifier has to match the one registered in viewDidLoad.
  auto header = collectionView.dequeueReusableSupplementaryViewOfKind(kind, "header", indexPath);
  if (!header) return nullptr;
  // A dequeued header may have served another section, so its colour is set again and leftover
  // subviews are taken off, last one first.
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
  // Navigation blocks run edge to edge, as do picture rows whose radius is any text but "1". Other
  // sections lose 5 on each side, so a width of 375 leaves 365 for items.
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
  // The same test as for the insets; the two must change together, or an edge-to-edge row would
  // get gaps between its pictures.
  if (entry.kind == RowKind::ImgRow)
    if (auto row = entry.as<ImgRowModel>(); row && row->radius != "1") return 0;
  return metrics().sW(10);
}

std::optional<ui::Size> MainViewController::collectionViewReferenceSizeForHeaderInSection(
    ui::CollectionView&, std::int64_t section) {
  // The header is the grey strip between sections. The first has none, so three sections show two
  // strips.
  if (section == 0) return ui::Size{0, 0};
  return ui::Size{metrics().width, metrics().sH(10)};
}

void MainViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                const ui::IndexPath& indexPath) {
  const LayoutBlockEntry& entry = dataArray_.at(static_cast<std::size_t>(indexPath.section));
  const auto n = static_cast<std::size_t>(indexPath.row);
  std::string link;
  // Blocks with several models are told apart by kind first, because the tapped row picks the
  // model. The casts further down read the entry's one model, and each is tried only when those
  // before it gave null.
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
    // A row past the last picture leaves the link empty.
    if (n < row->itemModelArray.size()) link = row->itemModelArray[n].link;
  } else {
    // The picture cells report their own taps.
    return;
  }
  // The link can still be empty here, for instance when a model turned out to be of another type;
  // it is passed on as it is.
  jumpWithLink(link);
}

void MainViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // The pull header does not watch the list itself and learns of each move through this call.
  if (header_) header_->scrollViewContentOffsetDidChange(scrollView.contentOffset().y);
}

// ---- Page functions ----

void MainViewController::leftBtnAction() { actions_.leftBtnAction(configText("nativeMainNavLeftFuntion")); }

void MainViewController::rightBtnAction() {
  actions_.rightBtnAction(configText("nativeMainNavRightFuntion"));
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
  // rfind with position 0 compares only the start of the text. A scanned "12345" is shown in an
  // alert, while text beginning with "http" shows nothing here.
  if (url.rfind("http", 0) != 0) actions_.showAlert("", url, "确定");
}

// The callback name is not used on this page; only the result is handed on.
void MainViewController::QRCodeScanFinishiResult(const std::string& result, const std::string&) {
  actions_.QRCodeScanFinishiResult(result);
}

}  // namespace qvb
