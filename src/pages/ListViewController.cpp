/*
 * Shows a paged list of layout blocks from a configured address, with pull-down refresh and
 * pull-up loading. reload empties the list and asks for page 1, loadMoreData asks for the next
 * page, and both go through getData. The answer passes through updateDataWithDic and
 * dealDataWithArray, which append to dataArray_, and the collection view's items are answered from
 * that array. The counter fetch_ ties an answer to the newest request, so late ones are dropped. A
 * reply worth keeping is written to a file, which stands in when page 1 cannot be fetched.
 */
#include "pages/ListViewController.h"

#include <algorithm>
#include <utility>

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "pages/ColorFromHexText.h"
#include "pages/HomeCells.h"
#include "pages/NativePageHost.h"
#include "pages/PageAddress.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

namespace qvb {

namespace {

constexpr const char* kCacheFile = "listviewData.plist";

// The address without its page parameter: what the kept copy records.
std::string listAddress(const std::string& param) {
  // With nothing configured the result stays empty, and dataAddress, getData and the failure path
  // all read that as "no address".
  const std::string configured = configText("nativeListApiUrl");
  return configured.empty() ? std::string() : replaceStar(configured, param);
}

}  // namespace

const std::vector<std::string>& ListViewController::cellArray() {
  // Static, so the returned reference stays valid after the call.
  static const std::vector<std::string> identifiers = {
      "FourMapCollectionViewCell",    "ThreeMapCollectionViewCell",   "ListLeftImgCollectionViewCell",
      "TitleImgCollectionViewCell",   "TitleImg2CollectionViewCell",  "TitleImg3CollectionViewCell",
      "GoodsView2CollectionViewCell", "GoodsView3CollectionViewCell", "TwoTextCollectionViewCell"};
  return identifiers;
}

ListViewController::ListViewController()
    : functions_(*this, "ListViewController", "nativeListApiUrl", [this] { reload(); }) {}

NativePageHost& ListViewController::host() const { return AppContext::current().shared<NativePageHost>(); }

LayoutMetrics ListViewController::metrics() const {
  // Made anew on each call from the current screen width and the host's scales. Building the
  // entries, filling the cells and sizing them all use it, so they work from the same numbers.
  return {ui::Screen::main().bounds().width(), host().scaleW, host().scaleH};
}

void ListViewController::viewDidLoad() {
  view()->setBackgroundColor(ui::Color::white());
  // The function tabs' observer.
  NativePageViewController::viewDidLoad();
  initHeadView();

  collectionView_ = std::make_shared<ui::CollectionView>();
  collectionView_->setBackgroundColor(colorFromHexText("0xF5F5F5"));
  auto self = std::static_pointer_cast<ListViewController>(shared_from_this());
  collectionView_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
  collectionView_->setCollectionDelegate(self);
  // The home page's cells; this page shows only some of them.
  registerHomeCells(*collectionView_);
  view()->addSubview(collectionView_);

  // The page owns the header and footer, so their handlers hold it weakly; a strong pointer would
  // keep the page alive for good.
  std::weak_ptr<ListViewController> weak = self;
  header_ = MyDIYHeader::headerWithRefreshingTarget([weak] {
    if (auto page = weak.lock()) page->reload();
  });
  collectionView_->setRefreshHeader(header_);
  page_ = 1;
  footer_ = ui::RefreshAutoFooter::footerWithRefreshingTarget([weak] {
    if (auto page = weak.lock()) page->loadMoreData();
  });
  footer_->attachTo(*collectionView_);

  // Read before the first tableViewFrame, which takes the bar's height and the list's top from it.
  navShown_ = configOn("isNativeListNav");
  // The footer has to exist by now: tableViewFrame tests the bar and the list for null but uses
  // footer_ without a test.
  tableViewFrame();
  getData();
}

void ListViewController::viewWillAppear(bool animated) {
  NativePageViewController::viewWillAppear(animated);
  // Pushed or a tab root changes the list's bottom.
  tableViewFrame();
}

void ListViewController::viewDidLayoutSubviews() { tableViewFrame(); }

void ListViewController::initHeadView() {
  navView_ = std::make_shared<NavView>(host().scaleW, host().scaleH);
  navView_->setDelegate(std::static_pointer_cast<ListViewController>(shared_from_this()));
  navView_->setTitle(configText("nativeListNavTitleName"));
  navView_->setBackgroundColor(colorFromHexText(configText("nativeListNavColor")));
  navView_->setTitleColor(colorFromHexText(configText("nativeListNavTitleColor")));
  navView_->setLeftBtnImage(NativePageActions::barButtonImage(configText("nativeListNavLeftImg")));
  navView_->setRightBtnImage(NativePageActions::barButtonImage(configText("nativeListNavRightImg")));
  // Names a person's scripted taps can use.
  navView_->leftButton().setAccessibilityIdentifier("nav-left");
  navView_->rightButton().setAccessibilityIdentifier("nav-right");
  view()->addSubview(navView_);
}

// The bar (0 high when off) and the list below it, down to the tab bar, or
// to the home indicator when pushed.
void ListViewController::tableViewFrame() {
  // A layout pass may come before viewDidLoad has built the bar and the list.
  if (!navView_ || !collectionView_) return;
  const ui::Rect bounds = view()->bounds();
  const bool notched = ui::isNotchedScreen();
  const double bar = NativePageActions::navBarHeight(host().scaleH);
  navView_->setFrame({0, 0, bounds.width(), navShown_ ? bar : 0});
  const double top = navShown_ ? bar : 0;
  // The 83 is a 49-point tab bar plus the 34 points of the home indicator. On a notched screen 812
  // high with a bar of 88, a tab page's list is 812 - 88 - 83 = 641 high and a pushed page's 812 -
  // 88 - 34 = 690.
  const double bottom = functions_.isTabItemVC() ? (notched ? 83 : 49) : (notched ? 34 : 0);
  collectionView_->setFrame({0, top, bounds.width(), std::max(0.0, bounds.height() - top - bottom)});
  footer_->contentSizeDidChange();
}

std::string ListViewController::dataAddress(std::int64_t page) const {
  std::string address = listAddress(this->param());
  if (address.empty()) return address;
  // Joined with "&", so the configured address must already have a query: with the parameter name
  // "p", page 2 adds "&p=2".
  return address + "&" + configText("nativeListApiParam") + "=" + std::to_string(page);
}

void ListViewController::getData() {
  showHUDImage();
  // Taking a new number makes all earlier requests stale. If a pull-down starts request 4 while 3
  // is still running, the reply or failure of 3 no longer equals fetch_ and leaves the list, the
  // header and the footer alone.
  const std::uint64_t fetch = ++fetch_;
  // Page and address are copied here because page_ may have moved on by the time the answer comes.
  const std::int64_t page = page_;
  const std::string address = listAddress(param());
  // Holds loadMoreData back until this request is settled. A stale answer does not clear it, since
  // by then it belongs to the newer request.
  firstPageLoading_ = page == 1;
  std::weak_ptr<ListViewController> weak = std::static_pointer_cast<ListViewController>(shared_from_this());
  auto failure = [weak, fetch, page, address] {
    auto self = weak.lock();
    if (!self || fetch != self->fetch_) return;
    self->firstPageLoading_ = false;
    self->header_->endRefreshing();
    self->footer_->endRefreshing();
    if (page >= 2) {
      // The kept copy is some other page: the next pull-up asks this one again.
      self->page_ = page - 1;
      fnd::log("ListViewController: page " + std::to_string(page) + " failed");
    } else {
      // Stays without a list when no copy matches; updateDataWithDic then adds nothing and marks
      // the footer as having no more data.
      fnd::Value kept;
      auto copy = self->host().readDicFromFile ? self->host().readDicFromFile(kCacheFile) : std::nullopt;
      // Only a copy of this address stands in for it.
      if (copy && !address.empty() && fnd::textOrEmpty(fnd::member(*copy, "address")) == address)
        if (const fnd::Value* all = fnd::member(*copy, "all_data")) kept = *all;
      const std::size_t added = self->updateDataWithDic(kept);
      fnd::log("ListViewController: applied kept copy, items=" + std::to_string(added));
    }
    if (self->host().hiddenLunchImage) self->host().hiddenLunchImage();
    self->hiddenHUDImage();
  };
  const std::string url = dataAddress(page);
  if (url.empty() || !host().getForUrl) {
    fnd::log("ListViewController: no data address; showing the kept copy");
    // Posted, not called, so the failure path runs after getData and its caller have finished, in
    // the same order as with a real request.
    AppContext::current().runLoop().post(failure);
    return;
  }
  host().getForUrl(
      url,
      [weak, fetch, page, address](const fnd::Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        if (fetch != self->fetch_) {
          fnd::log("ListViewController: dropped a late reply for page " + std::to_string(page));
          return;
        }
        self->firstPageLoading_ = false;
        self->header_->endRefreshing();
        // Comes before updateDataWithDic, so that the no-more-data state which that method may set
        // is the last one the footer gets.
        self->footer_->endRefreshing();
        const fnd::Value* all = fnd::member(reply, "all_data");
        const bool object = all && all->is_object();
        const fnd::Value* list = object ? layout::list(*all, "list") : nullptr;
        fnd::log("ListViewController: reply page=" + std::to_string(page) +
                 " type=" + (object ? layout::text(*all, "type") : std::string()) +
                 " list=" + std::to_string(list ? list->size() : 0));
        // A reply without an "all_data" object is applied as an empty one: it adds no entries and
        // ends the paging.
        const std::size_t added = self->updateDataWithDic(object ? *all : fnd::Value::object());
        fnd::log("ListViewController: applied reply, items=" + std::to_string(added));
        // The stored address is the one without the page number, which is what the failure path
        // compares before it uses the copy. A list that is not keepable leaves the older file in
        // place.
        if (object && layout::keepableList(*all) && self->host().writeDic)
          self->host().writeDic(fnd::Value{{"address", address}, {"page", page}, {"all_data", *all}},
                                kCacheFile);
      },
      failure);
}

std::size_t ListViewController::updateDataWithDic(const fnd::Value& allData) {
  // Set before dealDataWithArray, which picks the builder by it.
  listType_ = layout::text(allData, "type");
  const std::size_t before = dataArray_.size();
  const fnd::Value* list = layout::list(allData, "list");
  // A missing list and an empty one both mean that the pages have run out.
  if (list && !list->empty())
    dealDataWithArray(*list);
  else
    footer_->endRefreshingWithNoMoreData();
  hiddenHUDImage();
  if (dataArray_.size() != before) {
    // Exactly the appended entries: the cells on screen stay.
    std::vector<ui::IndexPath> added;
    for (std::size_t i = before; i < dataArray_.size(); ++i)
      added.push_back({0, static_cast<std::int64_t>(i)});
    // The entries are already in dataArray_ at this point, so the item count agrees with the
    // insertion: growing from 10 to 14 reports rows 10 to 13. Elements that produced no entry are
    // not counted.
    collectionView_->insertItemsAtIndexPaths(added);
    footer_->contentSizeDidChange();
  }
  return dataArray_.size() - before;
}

void ListViewController::dealDataWithArray(const fnd::Value& list) {
  const LayoutBuilder builder(metrics());
  // One type, taken from the reply, holds for the whole list; an element's own "type" matters only
  // for the title pictures.
  const std::string& t = listType_;
  for (const fnd::Value& e : list) {
    if (!e.is_object()) continue;
    if (t == "img4") {
      builder.dealFourMapModelWithDictionary(e, dataArray_);
    } else if (t == "img3left" || t == "img3right") {
      builder.deaLThreeMapModelWithDictionary(e, dataArray_);
    } else if (t == "piclistimgleft_subright" || t == "piclistimgright_subright" ||
               t == "piclistimgleft_subleft" || t == "piclistimgright_subleft") {
      dataArray_.push_back({"ListImgModel", builder.listImgModel(e, t)});
    } else if (t == "titleimg1" || t == "titleimg2" || t == "titleimg3") {
      // A list of any of these three types may mix them: the element's own type has to be one of
      // the three, and other elements are skipped.
      const std::string own = layout::text(e, "type");
      if (own == "titleimg1" || own == "titleimg2" || own == "titleimg3")
        builder.dealTitleImgWithDictionary(e, dataArray_);
    } else if (t == "goodslistimgleft_subleft" || t == "goodslistimgleft_subright") {
      // The goods blocks share one model but are stored under two names, ending in 1 for the
      // "left" types and 2 for the "up" types, so the name is what tells them apart.
      dataArray_.push_back({"GoodsListImgModel1", builder.goodsListImgModel(e, t)});
    } else if (t == "goodslistimgup_subleft" || t == "goodslistimgup_subright") {
      dataArray_.push_back({"GoodsListImgModel2", builder.goodsListImgModel(e, t)});
    } else if (t == "twotext") {
      dataArray_.push_back({"TwoTextModel", builder.twoTextModel(e)});
    } else {
      // The home page's other blocks are not shown here.
      return;
    }
  }
}

void ListViewController::reload() {
  // Emptied before the request, because updateDataWithDic only appends: old entries would stay in
  // front of the new page 1. The view is reloaded at once so that its count matches the empty
  // array.
  dataArray_.clear();
  collectionView_->reloadData();
  footer_->contentSizeDidChange();
  page_ = 1;
  getData();
}

void ListViewController::loadMoreData() {
  if (firstPageLoading_) {
    // Page 2 is asked once page 1 is in.
    footer_->endRefreshing();
    fnd::log("ListViewController: no next page while the first is loading");
    return;
  }
  // Raised first, since getData reads page_ for the address; a failed request takes the step back.
  ++page_;
  getData();
}

void ListViewController::getshareMsg(const std::function<void(const ShareMsg&)>& block) const {
  ShareMsg msg;
  // Set but empty: LeftViewController::shareWithMsg completes such a message with the app icon.
  msg.imageurl = std::string();
  if (block) block(msg);
}

void ListViewController::showHUDImage() {
  // Made once and used again, so it keeps the size the view had at the first showing.
  if (!hudImage_) hudImage_ = NativePageActions::makeLoadingHUD(view()->bounds());
  // Touches reach the page under it.
  hudImage_->setUserInteractionEnabled(false);
  view()->addSubview(hudImage_);
  hudImage_->showAnimated(true);
}

void ListViewController::hiddenHUDImage() {
  // The test makes a second call harmless: on a failed first page updateDataWithDic hides the
  // picture and the failure path then calls this again.
  if (hudImage_ && hudImage_->isShowing()) hudImage_->hideAnimated(true);
}

// ---- Items ----

std::int64_t ListViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, std::int64_t) {
  return static_cast<std::int64_t>(dataArray_.size());
}

ui::CollectionViewCellPtr ListViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= dataArray_.size()) return nullptr;
  // The page sets no delegate on its cells: their pictures' own taps do nothing here.
  return homeCell(collectionView, dataArray_[static_cast<std::size_t>(indexPath.row)], indexPath, nullptr,
                  metrics());
}

std::optional<ui::Size> ListViewController::collectionViewSizeForItemAtIndexPath(
    ui::CollectionView&, const ui::IndexPath& indexPath) {
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= dataArray_.size()) return ui::Size{};
  return homeItemSize(dataArray_[static_cast<std::size_t>(indexPath.row)], 0, metrics());
}

std::optional<ui::EdgeInsets> ListViewController::collectionViewInsetForSectionAtIndex(ui::CollectionView&,
                                                                                       std::int64_t) {
  return ui::EdgeInsets{0, 5, 0, 5};
}

double ListViewController::collectionViewMinimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                             std::int64_t) {
  return metrics().sH(10);
}

double ListViewController::collectionViewMinimumInteritemSpacingForSectionAtIndex(ui::CollectionView&,
                                                                                  std::int64_t) {
  return metrics().sH(10);
}

void ListViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                const ui::IndexPath& indexPath) {
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= dataArray_.size()) return;
  const LayoutBlockEntry& entry = dataArray_[static_cast<std::size_t>(indexPath.row)];
  // Stays empty for blocks that match none of the three models, so a tap on them ends without a
  // jump. The goods branch serves both goods names, as they hold the same model.
  std::string link;
  if (auto list = entry.as<ListImgModel>())
    link = list->link;
  else if (auto goods = entry.as<GoodsListImgModel>())
    link = goods->link;
  else if (auto two = entry.as<TwoTextModel>())
    link = two->link;
  // The picture blocks report taps only to a cell delegate, and there is none.
  if (!link.empty()) functions_.jumpWithLink(link);
}

void ListViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // The list gets its delegate before the header and footer are made, so a scroll event may arrive
  // while either is still null.
  if (header_) header_->scrollViewContentOffsetDidChange(scrollView.contentOffset().y);
  if (footer_) footer_->scrollViewContentOffsetDidChange();
}

void ListViewController::scrollViewDidEndDragging(ui::ScrollView&, bool) {
  if (footer_) footer_->scrollViewDidEndDragging();
}

// ---- Page functions ----

void ListViewController::leftBtnAction() { functions_.leftBtnAction(configText("nativeListNavLeftFuntion")); }

void ListViewController::rightBtnAction() {
  // The value is found only under the exact key, so the spelling here and in leftBtnAction has to
  // stay as the configuration has it.
  functions_.rightBtnAction(configText("nativeListNavRightFuntion"));
}

void ListViewController::QRCodeScanFinishiResult(const std::string& result, const std::string&) {
  functions_.QRCodeScanFinishiResult(result);
}

}  // namespace qvb
