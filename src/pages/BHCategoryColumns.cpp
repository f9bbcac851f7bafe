/*
 * Runs two separately fetched lists. The left view turns a reply into rows and reports a selection
 * through its block; the right view is pointed at an address by showCategory and grows page by
 * page through loadMoreData. Each view stamps its requests with a counter, and a callback whose
 * stamp is no longer current applies nothing, so a slow answer cannot overwrite a newer one.
 * Network replies and kept copies pass through the same updateDataWithDic. Fetching and file
 * access are hooks on the shared NativePageHost.
 */
#include "pages/BHCategoryColumns.h"

#include <utility>

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "foundation/ValueBounds.h"
#include "pages/ColorFromHexText.h"
#include "pages/LayoutBuilder.h"
#include "pages/NativePageActions.h"
#include "pages/NativePageHost.h"
#include "ui/Application.h"
#include "ui/ImageLoader.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace qvb {

namespace {

constexpr const char* kCategoryFile = "categoryLeftTabel.plist";
constexpr const char* kItemFile = "categoryRightCollection.plist";
constexpr const char* kLeftCellId = "BHCategoryLeftTableViewCell";
constexpr const char* kRightCellId = "BHCategoryRightCollectionCell";

// The hooks on this object may be unset, so they are tested before they are called; an unset
// getForUrl is handled as a failed fetch.
NativePageHost& host() { return AppContext::current().shared<NativePageHost>(); }

// Used for the table's background and for unselected rows, so those rows blend into the column.
const ui::Color kColumnGrey = ui::Color::rgb255(245, 246, 247);

}  // namespace

// ---- Left column ----

BHCategoryLeftTableViewCell::BHCategoryLeftTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(std::move(reuseIdentifier)),
      titleLabel_(std::make_shared<ui::Label>(ui::Rect(3, 0, 100, 45))),
      leftLine_(std::make_shared<ui::View>(ui::Rect(0, 10, 3, 25))) {
  titleLabel_->setTextAlignment(ui::TextAlignment::Center);
  titleLabel_->setFont(ui::Font::systemFont(15, ui::Font::kWeightSemibold));
  contentView()->addSubview(titleLabel_);
  leftLine_->setBackgroundColor(ui::Color{1, 0, 0, 1});
  // Stays hidden until the data source callback shows it for the selected row.
  leftLine_->setHidden(true);
  // On the cell itself, not its content view.
  addSubview(leftLine_);
}

std::shared_ptr<BHCategoryLeftTableViewCell> BHCategoryLeftTableViewCell::cellWithTableView(
    ui::TableView& table) {
  // The cast gives null both when nothing was dequeued and when the cell is of another class; a
  // new cell is made in either case, so callers never get null.
  auto cell = std::dynamic_pointer_cast<BHCategoryLeftTableViewCell>(table.dequeueReusableCell(kLeftCellId));
  return cell ? cell : std::make_shared<BHCategoryLeftTableViewCell>(kLeftCellId);
}

// The view becomes its own data source and delegate here because no shared pointer to it exists
// while its constructor runs. The private Passkey leaves this function as the way to construct it,
// although make_shared needs the constructor to be public.
std::shared_ptr<BHCategoryLeftTabelView> BHCategoryLeftTabelView::make(ui::Rect frame,
                                                                       ui::TableViewStyle style) {
  auto view = std::make_shared<BHCategoryLeftTabelView>(Passkey{}, frame, style);
  view->setDataSource(std::weak_ptr<ui::TableViewDataSource>(view));
  view->setTableDelegate(view);
  return view;
}

BHCategoryLeftTabelView::BHCategoryLeftTabelView(Passkey, ui::Rect frame, ui::TableViewStyle style)
    : ui::TableView(frame, style) {
  registerCellClass<BHCategoryLeftTableViewCell>(kLeftCellId);
  setRowHeight(50);
  setBackgroundColor(kColumnGrey);
  setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
}

// Reloads the whole table because the look of both the old and the new row is decided in the cell
// callback. The block is not called from here; callers do that themselves.
void BHCategoryLeftTabelView::setSelectedRow(std::int64_t row) {
  selectedRow_ = row;
  reloadData();
}

void BHCategoryLeftTabelView::getDataListApiUrl1() {
  // Raising the counter retires an earlier fetch that is still out.
  const std::uint64_t fetch = ++fetch_;
  std::weak_ptr<ui::View> weak = weak_from_this();
  // Serves a failed request as well as the case where no request can be made. Without a kept copy
  // an empty object is applied, which empties the list.
  auto failure = [weak, fetch] {
    auto self = std::static_pointer_cast<BHCategoryLeftTabelView>(weak.lock());
    if (!self || fetch != self->fetch_) return;
    auto copy = host().readDicFromFile ? host().readDicFromFile(kCategoryFile) : std::nullopt;
    self->updateDataWithDic(std::move(copy).value_or(fnd::Value::object()));
    fnd::log("BHCategoryLeftTabelView: applied kept copy, categories=" +
             std::to_string(self->dataArray_.size()));
  };
  const std::string url = configText("nativeLinkageApiUrl");
  if (url.empty() || !host().getForUrl) {
    // Posted rather than called, so the kept copy is not applied inside this call.
    AppContext::current().runLoop().post(failure);
    return;
  }
  host().getForUrl(
      url,
      [weak, fetch](const fnd::Value& reply) {
        auto self = std::static_pointer_cast<BHCategoryLeftTabelView>(weak.lock());
        if (!self || fetch != self->fetch_) return;
        self->updateDataWithDic(reply);
        fnd::log("BHCategoryLeftTabelView: applied reply, categories=" +
                 std::to_string(self->dataArray_.size()));
        // An error body must not replace the last good copy.
        if (layout::keepableList(reply) && host().writeDic) host().writeDic(reply, kCategoryFile);
      },
      failure);
}

// Replaces the list. Entries that are not objects are skipped, so a row number indexes dataArray_
// and not the reply: in a list of A, 5, B the category B is row 1.
void BHCategoryLeftTabelView::updateDataWithDic(const fnd::Value& dic) {
  dataArray_.clear();
  if (const fnd::Value* list = layout::list(dic, "list"))
    for (const fnd::Value& category : *list)
      if (category.is_object()) dataArray_.push_back(category);
  reloadData();
  // The right column depends on this call to learn its first category. With an empty list, or no
  // block set, the selected row stays as it was and nobody is told.
  if (!dataArray_.empty() && block_) {
    setSelectedRow(0);
    block_({0, 0});
  }
}

std::int64_t BHCategoryLeftTabelView::tableViewNumberOfRowsInSection(ui::TableView&, std::int64_t) {
  return static_cast<std::int64_t>(dataArray_.size());
}

ui::TableViewCellPtr BHCategoryLeftTabelView::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                             const ui::IndexPath& indexPath) {
  auto cell = BHCategoryLeftTableViewCell::cellWithTableView(tableView);
  // A row beyond the list gets the cell without content instead of an out-of-range read.
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= dataArray_.size()) return cell;
  const std::string name = layout::text(dataArray_[static_cast<std::size_t>(indexPath.row)], "name");
  cell->titleLabel()->setText(name);
  // Line and background are set for both states, since a reused cell still has the look of its
  // previous row.
  const bool selected = indexPath.row == selectedRow_;
  cell->leftLine()->setHidden(!selected);
  cell->setBackgroundColor(selected ? ui::Color::rgb255(254, 255, 255) : kColumnGrey);
  fnd::trace("category row " + std::to_string(indexPath.row) + " " + name +
             ui::describeWeight(cell->titleLabel()->font()) + (selected ? " selected" : ""));
  return cell;
}

void BHCategoryLeftTabelView::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                               const ui::IndexPath& indexPath) {
  // The highlight moves before the block runs. Tapping the row already selected calls the block
  // again.
  setSelectedRow(indexPath.row);
  if (block_) block_(indexPath);
}

// ---- Right column ----

BHCategoryRightCollectionCell::BHCategoryRightCollectionCell()
    : goodImageView_(std::make_shared<ui::ImageView>()), goodNameLabel_(std::make_shared<ui::Label>()) {
  // Red until a picture covers it.
  goodImageView_->setBackgroundColor(ui::Color{1, 0, 0, 1});
  goodNameLabel_->setTextAlignment(ui::TextAlignment::Center);
  contentView()->addSubview(goodImageView_);
  contentView()->addSubview(goodNameLabel_);
}

void BHCategoryRightCollectionCell::setItem(const fnd::Value& item, double side, double scaleW) {
  // The default layout, replaced below if the item has its own size. For a side of 100 the picture
  // is 75 wide at x 12.5 and the label spans y 75 to 95; a side below 25 gives an empty picture,
  // not a negative one.
  const double picture = std::max(0.0, side - 25);
  goodImageView_->setFrame({(side - picture) / 2, 0, picture, picture});
  goodNameLabel_->setFrame({0, picture, side, 20});
  goodNameLabel_->setText(layout::text(item, "txt"));
  goodNameLabel_->setFont(ui::Font::systemFont(scaleW * fnd::boundedSize(layout::integer(item, "size"))));
  goodNameLabel_->setTextColor(colorFromHexText(layout::text(item, "color")));
  // Cleared before the new load starts, so a reused cell does not show the previous item's picture
  // in the meantime.
  goodImageView_->setImage(nullptr);
  ui::ImageLoader::shared().setImage(goodImageView_, layout::text(item, "img"));
  const double width = layout::size(item, "width"), height = layout::size(item, "height");
  // Needs both measures above 0. The picture is then centred in the square less its bottom 20
  // points: 60 by 40 in a side of 100 lands at x 20, y 20.
  if (width > 0 && height > 0)
    goodImageView_->setFrame({side / 2 - width / 2, (side - 20) / 2 - height / 2, width, height});
}

std::shared_ptr<BHCategoryRightCollectionView> BHCategoryRightCollectionView::make(
    ui::Rect frame, ui::CollectionViewFlowLayout layout) {
  auto view = std::make_shared<BHCategoryRightCollectionView>(Passkey{}, frame, layout);
  view->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(view));
  view->setCollectionDelegate(view);
  return view;
}

BHCategoryRightCollectionView::BHCategoryRightCollectionView(Passkey, ui::Rect frame,
                                                             ui::CollectionViewFlowLayout layout)
    : ui::CollectionView(frame, layout) {
  setBackgroundColor(ui::Color::white());
  registerCellClass<BHCategoryRightCollectionCell>(kRightCellId);
}

// Based on the screen's width, not this view's own. The divisor starts at 4 and is replaced only
// by counts above 0, so it is never zero; a 375-point screen with 4 per row gives 274 / 4 = 68.5.
double BHCategoryRightCollectionView::itemSide() const {
  return (ui::Screen::main().bounds().width() - 101) / static_cast<double>(eachLineNum_);
}

void BHCategoryRightCollectionView::setFootRefresh() {
  // The view owns the footer, so a strong capture in the footer's callback would keep the view
  // alive for good.
  std::weak_ptr<ui::View> weak = weak_from_this();
  footer_ = ui::RefreshAutoFooter::footerWithRefreshingTarget([weak] {
    if (auto self = std::static_pointer_cast<BHCategoryRightCollectionView>(weak.lock()))
      self->loadMoreData();
  });
  footer_->attachTo(*this);
}

void BHCategoryRightCollectionView::showCategory(const std::string& url) {
  page_ = 1;
  dataArray_.clear();
  // Retires the previous category's request even when the new address is rejected below and no
  // fetch follows.
  ++fetch_;
  reloadData();
  // The retired request's callbacks return before they reach the footer, so its refresh has to be
  // ended here.
  if (footer_) {
    footer_->endRefreshing();
    footer_->contentSizeDidChange();
  }
  url_ = url;
  if (!fnd::loadableAddress(url, "BHCategoryRightCollectionView")) {
    // An empty url_ is the "no category" state: getDataListApiUrl2 returns at once and
    // loadMoreData reports no more data. The loading flag and the HUD are reset here too, because
    // the retired callbacks will not do it.
    url_.clear();
    firstPageLoading_ = false;
    hiddenHUDImage();
    return;
  }
  getDataListApiUrl2();
}

// Does not compare the recorded address, as there is no category to compare it with yet. A missing
// file or reply is applied as an empty object.
void BHCategoryRightCollectionView::showKeptCopy() {
  auto copy = host().readDicFromFile ? host().readDicFromFile(kItemFile) : std::nullopt;
  const fnd::Value* reply = copy ? fnd::member(*copy, "reply") : nullptr;
  updateDataWithDic(reply ? *reply : fnd::Value::object());
  if (host().hiddenLunchImage) host().hiddenLunchImage();
}

void BHCategoryRightCollectionView::getDataListApiUrl2() {
  if (url_.empty()) return;
  showHUDImage();
  const std::uint64_t fetch = ++fetch_;
  // Page and address are copied so that the callbacks speak of the request that was made, even if
  // page_ or url_ has changed since.
  const std::int64_t page = page_;
  const std::string url = url_;
  // Holds loadMoreData back until this request's reply or failure clears it.
  firstPageLoading_ = page == 1;
  std::weak_ptr<ui::View> weak = weak_from_this();
  auto failure = [weak, fetch, page, url] {
    auto self = std::static_pointer_cast<BHCategoryRightCollectionView>(weak.lock());
    if (!self || fetch != self->fetch_) return;
    self->firstPageLoading_ = false;
    if (self->footer_) self->footer_->endRefreshing();
    // If page 3 fails, page_ returns to 2 and the items already shown stay.
    if (page >= 2) {
      // The kept copy is another page: the next pull-up asks this one again.
      self->page_ = page - 1;
      fnd::log("BHCategoryRightCollectionView: page " + std::to_string(page) + " failed");
    } else {
      // Stays empty unless the file's address equals this one exactly, which keeps another
      // category's items from appearing here.
      fnd::Value kept = fnd::Value::object();
      auto copy = host().readDicFromFile ? host().readDicFromFile(kItemFile) : std::nullopt;
      if (copy && fnd::textOrEmpty(fnd::member(*copy, "address")) == url)
        if (const fnd::Value* reply = fnd::member(*copy, "reply")) kept = *reply;
      self->updateDataWithDic(kept);
      fnd::log("BHCategoryRightCollectionView: applied kept copy, items=" +
               std::to_string(self->dataArray_.size()));
    }
    if (host().hiddenLunchImage) host().hiddenLunchImage();
    self->hiddenHUDImage();
  };
  if (!host().getForUrl) {
    AppContext::current().runLoop().post(failure);
    return;
  }
  // The page number is joined with "&", so the category's address has to bring its own query part.
  host().getForUrl(
      url + "&" + configText("nativeLinkageApiParam") + "=" + std::to_string(page),
      [weak, fetch, page, url](const fnd::Value& reply) {
        auto self = std::static_pointer_cast<BHCategoryRightCollectionView>(weak.lock());
        if (!self) return;
        // Footer, HUD and loading flag are left alone here: by now they belong to the newer
        // request or have been reset by showCategory.
        if (fetch != self->fetch_) {
          fnd::log("BHCategoryRightCollectionView: dropped a late reply for " + fnd::addressForLog(url));
          return;
        }
        self->firstPageLoading_ = false;
        // Ended before the data is applied, because updateDataWithDic may then mark the footer as
        // having no more data, and that state has to come last.
        if (self->footer_) self->footer_->endRefreshing();
        self->hiddenHUDImage();
        const fnd::Value* list = layout::list(reply, "list");
        fnd::log("BHCategoryRightCollectionView: reply page=" + std::to_string(page) +
                 " list=" + std::to_string(list ? list->size() : 0));
        self->updateDataWithDic(reply);
        fnd::log("BHCategoryRightCollectionView: applied reply, items=" +
                 std::to_string(self->dataArray_.size()));
        // Each keepable page overwrites the file, so it holds one page and not the accumulated
        // list. The address is stored alongside for the check in the failure path.
        if (layout::keepableList(reply) && host().writeDic)
          host().writeDic(fnd::Value{{"address", url}, {"reply", reply}}, kItemFile);
      },
      failure);
}

// Needs setFootRefresh to have run, since the early exits use footer_ untested. Each of them ends
// the footer's refresh, as no request will follow to do it.
void BHCategoryRightCollectionView::loadMoreData() {
  if (firstPageLoading_) {
    // Page 2 is asked once page 1 is in.
    footer_->endRefreshing();
    fnd::log("BHCategoryRightCollectionView: no next page while the first is loading");
    return;
  }
  // Equal counts mean the list is complete; the test against 0 keeps the initial 0 and 0 from
  // counting as complete.
  if (current_ == all_ && current_ != 0) {
    footer_->endRefreshingWithNoMoreData();
    return;
  }
  if (url_.empty()) {
    // No category yet: nothing to page through.
    footer_->endRefreshingWithNoMoreData();
    return;
  }
  // Raised before the fetch, which reads page_ to build its address; the failure path takes the
  // step back.
  ++page_;
  getDataListApiUrl2();
}

// Appends to what is there, so starting a fresh list relies on showCategory having emptied
// dataArray_ first.
void BHCategoryRightCollectionView::updateDataWithDic(const fnd::Value& dic) {
  // A count that is missing, not above 0 or unreadable keeps the last one.
  const int num = layout::integer(dic, "num");
  // Row count and length from before the change decide below between a full reload and an
  // insertion.
  const std::int64_t perRow = eachLineNum_;
  const std::size_t before = dataArray_.size();
  if (num > 0) eachLineNum_ = num;
  all_ = layout::integer(dic, "all");
  current_ = layout::integer(dic, "current");
  const fnd::Value* list = layout::list(dic, "list");
  if (list && !list->empty()) {
    for (const fnd::Value& item : *list)
      if (item.is_object()) dataArray_.push_back(item);
  } else if (footer_) {
    // A missing or empty list is taken as the end of the data.
    footer_->endRefreshingWithNoMoreData();
  }
  if (eachLineNum_ != perRow || before == 0) {
    // Every item's size changed (or there were none).
    reloadData();
  } else if (dataArray_.size() != before) {
    // Only the new tail is inserted, leaving the existing cells in place: 20 items plus 10 more
    // inserts rows 20 to 29.
    std::vector<ui::IndexPath> added;
    for (std::size_t i = before; i < dataArray_.size(); ++i)
      added.push_back({0, static_cast<std::int64_t>(i)});
    insertItemsAtIndexPaths(added);
  }
  if (footer_) footer_->contentSizeDidChange();
}

// Shows the HUD in the last window of the application's list, or not at all when there is none. It
// is created once, with that window's bounds, and reused for later fetches; with interaction off
// it does not take touches itself.
void BHCategoryRightCollectionView::showHUDImage() {
  const auto& windows = ui::Application::shared().windows();
  if (windows.empty()) return;
  ui::Window& window = *windows.back();
  if (!hudImage_) hudImage_ = NativePageActions::makeLoadingHUD(window.bounds());
  hudImage_->setUserInteractionEnabled(false);
  window.addSubview(hudImage_);
  hudImage_->showAnimated(true);
}

// Does nothing if the HUD was never made or is not showing, so the various exit paths can call it
// freely.
void BHCategoryRightCollectionView::hiddenHUDImage() {
  if (hudImage_ && hudImage_->isShowing()) hudImage_->hideAnimated(true);
}

std::int64_t BHCategoryRightCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView&,
                                                                                 std::int64_t) {
  return static_cast<std::int64_t>(dataArray_.size());
}

ui::CollectionViewCellPtr BHCategoryRightCollectionView::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
  // An index beyond the list, or a dequeued cell of another class, gives null.
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= dataArray_.size()) return nullptr;
  auto cell = std::dynamic_pointer_cast<BHCategoryRightCollectionCell>(
      collectionView.dequeueReusableCellWithReuseIdentifier(kRightCellId, indexPath));
  if (!cell) return nullptr;
  const fnd::Value& item = dataArray_[static_cast<std::size_t>(indexPath.row)];
  cell->setItem(item, itemSide(), host().scaleW);
  fnd::trace("category item " + std::to_string(indexPath.row) + " " + cell->goodNameLabel()->text());
  return cell;
}

std::optional<ui::Size> BHCategoryRightCollectionView::collectionViewSizeForItemAtIndexPath(
    ui::CollectionView&, const ui::IndexPath&) {
  // The same side is passed to setItem, so a cell's inner layout matches the square it is given.
  const double side = itemSide();
  return ui::Size{side, side};
}

// Being its own delegate, the view receives the scroll callbacks and passes them on to the footer,
// if setFootRefresh has made one.
void BHCategoryRightCollectionView::scrollViewDidScroll(ui::ScrollView&) {
  if (footer_) footer_->scrollViewContentOffsetDidChange();
}

void BHCategoryRightCollectionView::scrollViewDidEndDragging(ui::ScrollView&, bool) {
  if (footer_) footer_->scrollViewDidEndDragging();
}

}  // namespace qvb
