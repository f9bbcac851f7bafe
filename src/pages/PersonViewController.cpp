/*
 * Runs the member page: a header item followed by grid items or list rows, depending on the
 * reply's type. reload() empties the items and getUserData() requests new ones;
 * updateDataWithDic() then fills dataArray_, type_ and num_, which the collection view callbacks
 * read by index. A good reply is also written to a file, and a failed request shows that file
 * instead. A generation counter lets only the newest request touch the page. viewDidLoad must have
 * built the bar, collection view and refresh header before a load finishes.
 */
#include "pages/PersonViewController.h"

#include <climits>
#include <utility>

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "pages/ColorFromHexText.h"
#include "pages/NativePageHost.h"
#include "services/social/UserManager.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TabBarController.h"

namespace qvb {

namespace {

constexpr const char* kCacheFile = "personviewData.plist";
constexpr const char* kWho = "PersonViewController";

// One decimal for each of x, y, width and height, so a header under a 64 point bar may read
// "0.0,64.0,375.0,180.0".
std::string traceRect(const ui::Rect& r) {
  return fnd::formatFixed(r.x(), 1) + "," + fnd::formatFixed(r.y(), 1) + "," +
         fnd::formatFixed(r.width(), 1) + "," + fnd::formatFixed(r.height(), 1);
}

// A reply as the log may show it: its keys and list lengths, no values.
std::string replyShape(const fnd::Value& reply) {
  // Recurses into objects but not into arrays, which show only their length. For example
  // {"list":[a,b],"num":4} under "all_data" gives "all_data{list[2],num}".
  if (!reply.is_object()) return reply.is_null() ? "empty" : "not an object";
  std::string out;
  for (const auto& [key, value] : reply.items()) {
    if (!out.empty()) out += ",";
    out += key;
    if (value.is_array())
      out += "[" + std::to_string(value.size()) + "]";
    else if (value.is_object())
      out += "{" + replyShape(value) + "}";
  }
  return out;
}

}  // namespace

// The positions carry meaning: 0 is the header, 1 the grid item, 2 the list row. Registration and
// dequeuing both index this list, so a change of order must be made in all of those places.
const std::vector<std::string>& PersonViewController::cellArray() {
  static const std::vector<std::string> names = {
      "PersonTopCollectionViewCell", "PersonTypeOneCollectionViewCell", "PersonTypeTwoCollectionViewCell"};
  return names;
}

// The reload callback holds a bare this, so it may run only while the page is alive.
PersonViewController::PersonViewController()
    : actions_(*this, kWho, "nativeMemberApiUrl", [this] { reload(); }) {}

NativePageHost& PersonViewController::host() const { return AppContext::current().shared<NativePageHost>(); }

std::string PersonViewController::dataAddress() {
  // The parameter is joined with "&", so the configured address must already contain a query. The
  // result is non-empty even when that address is empty, which is why getUserData() tests the
  // configured text and not this value.
  return configText("nativeMemberApiUrl") + "&complex=" + configText("nativeMemberViewType");
}

void PersonViewController::viewDidLoad() {
  // The grid has four columns until a reply brings a positive count. A non-zero start also matters
  // because the item width is W / num_.
  num_ = 4;
  metrics_ = PageMetrics::current();
  view()->setBackgroundColor(ui::Color::white());
  // The tab functions' observer.
  NativePageViewController::viewDidLoad();

  navView_ = std::make_shared<NavView>(metrics_.scaleW, metrics_.scaleH);
  navView_->setTitle(configText("nativeMemberNavTitleName"));
  // shared_from_this() needs a page that is already owned by a shared_ptr. The bar receives the
  // page as a weak pointer, so it does not keep it alive.
  auto self = std::static_pointer_cast<PersonViewController>(shared_from_this());
  navView_->setDelegate(std::weak_ptr<NavViewDelegate>(self));
  navView_->setBackgroundColor(colorFromHexText(configText("nativeMemberNavColor")));
  navView_->setTitleColor(colorFromHexText(configText("nativeMemberNavTitleColor")));
  navView_->setLeftBtnImage(NativePageActions::barButtonImage(configText("nativeMemberNavLeftImg")));
  navView_->setRightBtnImage(NativePageActions::barButtonImage(configText("nativeMemberNavRightImg")));
  view()->addSubview(navView_);

  ui::CollectionViewFlowLayout layout;
  layout.minimumLineSpacing = 0;
  layout.minimumInteritemSpacing = 0;
  collectionView_ = std::make_shared<ui::CollectionView>(layout);
  collectionView_->setBackgroundColor(ui::Color::white());
  collectionView_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
  collectionView_->setCollectionDelegate(self);
  // The factories capture a copy of the metrics, so they need nothing from the page when the
  // collection view makes a cell later.
  const PageMetrics m = metrics_;
  collectionView_->registerCellClass(cellArray()[0],
                                     [m] { return std::make_shared<PersonTopCollectionViewCell>(m); });
  collectionView_->registerCellClass(cellArray()[1],
                                     [m] { return std::make_shared<PersonTypeOneCollectionViewCell>(m); });
  collectionView_->registerCellClass(cellArray()[2],
                                     [m] { return std::make_shared<PersonTypeTwoCollectionViewCell>(m); });
  view()->addSubview(collectionView_);

  // The page owns the refresh header, so a strong pointer in the header's callback would form a
  // cycle and the page would never be freed.
  std::weak_ptr<PersonViewController> weak = self;
  header_ = MyDIYHeader::headerWithRefreshingTarget([weak] {
    if (auto page = weak.lock()) page->reload();
  });
  collectionView_->setRefreshHeader(header_);

  // collectionView_ exists by now, so hiddenNav() lays out at once. The call after it covers the
  // visible bar and otherwise sets the same frames again.
  if (!configOn("isNativeMemberNav")) hiddenNav();
  layoutViews();
}

// The bar: sH(64), 24 more on a notched screen (0 when hidden); the rows
// from under it to 49 points above the bottom (83 on a notched screen).
void PersonViewController::layoutViews() {
  const ui::Rect bounds = view()->bounds();
  const bool notched = ui::isNotchedScreen();
  const double bar = navHidden_ ? 0 : NativePageActions::navBarHeight(metrics_.scaleH);
  navView_->setFrame({0, 0, bounds.width(), bar});
  const double bottom = notched ? 83 : 49;
  // With bounds of 375 x 667, scaleH 1 and no notch, the bar takes 64 and the bottom 49, leaving
  // 554 points for the rows. The clamp keeps the height from going negative in very small bounds.
  collectionView_->setFrame({0, bar, bounds.width(), std::max(0.0, bounds.height() - bar - bottom)});
}

// Before the views exist this only records the flag, which layoutViews() reads once viewDidLoad
// gets there.
void PersonViewController::hiddenNav() {
  navHidden_ = true;
  if (collectionView_) layoutViews();
}

// Loading at each appearance means that returning from a pushed page, such as the login page,
// fetches the data and login state afresh.
void PersonViewController::viewWillAppear(bool animated) {
  if (collectionView_) layoutViews();
  reload();
  // The tab bar: shown for a tab root, hidden for a pushed page.
  NativePageViewController::viewWillAppear(animated);
}

// The collection view is told of the empty list at once, so it does not go on asking for items
// that are gone. type_ and num_ keep their last values until new data is applied.
void PersonViewController::reload() {
  dataArray_.clear();
  if (collectionView_) collectionView_->reloadData();
  getUserData();
}

void PersonViewController::getUserData() {
  showHUDImage();
  // Each request remembers its own number. If reload() runs twice, the first reply carries 1 while
  // generation_ is 2, so it returns without changing rows, loading display or refresh header; the
  // second one does that work.
  const std::uint64_t generation = ++generation_;
  std::weak_ptr<PersonViewController> weak =
      std::static_pointer_cast<PersonViewController>(shared_from_this());
  // Shared by a failed request and a missing address. Kept data takes the same path as a reply, so
  // it also sets the login state and may open the login page.
  auto failure = [weak, generation] {
    auto page = weak.lock();
    if (!page || generation != page->generation_) return;
    page->header_->endRefreshing();
    auto kept = page->host().readDicFromFile ? page->host().readDicFromFile(kCacheFile) : std::nullopt;
    fnd::log(std::string(kWho) + ": request failed; showing " + (kept ? "the kept data" : "no data"));
    // Without a kept file a null value goes in, which updateDataWithDic() treats as an empty
    // object, so the page still gets its header item.
    page->updateDataWithDic(kept.value_or(fnd::Value()));
    if (page->host().hiddenLunchImage) page->host().hiddenLunchImage();
    page->hiddenHUDImage();
  };
  const std::string address = dataAddress();
  if (configText("nativeMemberApiUrl").empty() || !host().getForUrl) {
    fnd::log(std::string(kWho) + ": no member address");
    // Posted instead of called, so that the failure path, which can push the login page, runs
    // after a caller such as viewWillAppear has returned.
    AppContext::current().runLoop().post(failure);
    return;
  }
  host().getForUrl(
      address,
      [weak, generation](const fnd::Value& reply) {
        auto page = weak.lock();
        if (!page || generation != page->generation_) return;
        page->hiddenHUDImage();
        page->header_->endRefreshing();
        fnd::log(std::string(kWho) + ": reply " + replyShape(reply));
        const fnd::Value* all = fnd::member(reply, "all_data");
        // A reply without "all_data" still counts as an answer: the kept file is not read, and the
        // page shows what an empty object gives.
        page->updateDataWithDic(all ? *all : fnd::Value());
        // Only a data object is kept for the next failure.
        if (all && all->is_object() && page->host().writeDic) page->host().writeDic(*all, kCacheFile);
      },
      failure);
}

void PersonViewController::updateDataWithDic(const fnd::Value& in) {
  // Any value that is not an object is replaced by an empty one, so the reads below work on an
  // object in every case.
  const fnd::Value dic = in.is_object() ? in : fnd::Value::object();
  UserManager& user = UserManager::shareInstance();
  user.setIsLogin(fnd::boolValue(fnd::member(dic, "islogin")));
  type_ = fnd::textOrEmpty(fnd::member(dic, "type"));
  dataArray_.clear();
  Entry top;
  top.type = "PersonTopModel";
  top.top = PersonTopModel::from(dic);
  // This fixed colour replaces whatever bg_color the reply held.
  top.top.bg_color = "#58c5c7";
  // The header goes in first and is present in both login states, so the first list row has index
  // 1.
  dataArray_.push_back(std::move(top));
  std::size_t rows = 0;
  // Logged out, "list" is not read and the header stays the only item.
  if (user.isLogin()) {
    // A missing, unreadable or non-positive count keeps the last one.
    const long long n = fnd::integerValue(fnd::member(dic, "num"));
    // The upper bound is tested before the cast to 32 bits, and the lower bound keeps num_ usable
    // as a divisor.
    if (n > 0 && n <= INT_MAX) num_ = static_cast<std::int32_t>(n);
    user.setHeadImageUrl(fnd::textOrEmpty(fnd::member(dic, "img")));
    user.setName(fnd::textOrEmpty(fnd::member(dic, "name")));
    const fnd::Value* list = fnd::member(dic, "list");
    if (list && list->is_array()) {
      for (const fnd::Value& element : *list) {
        if (!element.is_object()) continue;
        Entry row;
        row.type = "PersonViewModel";
        row.row = PersonViewModel::from(element);
        // The grid cell works out its width from its model's num, so it must be the same count
        // that sizes the items in collectionViewSizeForItemAtIndexPath.
        row.row.num = num_;
        dataArray_.push_back(std::move(row));
        ++rows;
      }
    }
  } else {
    // The login page opens at every load while the user is logged out.
    const std::string login = configText("nativeUserLoginUrl");
    if (!login.empty()) pushVCWithLink(login);
  }
  fnd::log(std::string(kWho) + ": applied login=" + (user.isLogin() ? "1" : "0") +
           " rows=" + std::to_string(rows));
  // Comes after dataArray_, type_ and num_ are all set, because the item callbacks read the three
  // together. The trace follows it, since it reports the items visible after the reload.
  collectionView_->reloadData();
  traceView();
}

void PersonViewController::traceView() const {
  fnd::trace("member bar title=" + navView_->titleLabel().text() + " hidden=" + (navHidden_ ? "1" : "0"));
  const bool login = UserManager::shareInstance().isLogin();
  for (const ui::IndexPath& path : collectionView_->indexPathsForVisibleItems()) {
    const auto i = static_cast<std::size_t>(path.row);
    // Skips a path that no longer has an entry in dataArray_.
    if (i >= dataArray_.size()) continue;
    const Entry& entry = dataArray_[i];
    const std::string head =
        "member item " + std::to_string(i) + " " + traceRect(collectionView_->frameForItemAtIndexPath(path));
    if (entry.type == "PersonTopModel") {
      fnd::trace(head + " header login=" + (login ? "1" : "0") +
                 " topbtns=" + std::to_string(entry.top.topbtnsModelArray.size()) +
                 " usign=" + std::to_string(entry.top.topUsignModelArray.size()) +
                 " btns=" + std::to_string(entry.top.btnsModelArray.size()));
    } else {
      // Logs the picture that belongs to the layout in use: imgurl for the grid, imgleft for list
      // rows.
      fnd::trace(head + (type_ == "1" ? " grid" : " row") + " title=" + entry.row.title +
                 " img=" + fnd::addressForLog(type_ == "1" ? entry.row.imgurl : entry.row.imgleft));
    }
  }
}

// Calls the block before returning, with an empty picture address and the other fields at their
// defaults.
void PersonViewController::getshareMsg(const std::function<void(const ShareMsg&)>& block) const {
  ShareMsg msg;
  msg.imageurl = std::string();
  if (block) block(msg);
}

// ---- Loading display ----

void PersonViewController::showHUDImage() {
  // Built at the first load from the bounds of that moment, then reused for later loads.
  if (!hudImage_) hudImage_ = NativePageActions::makeLoadingHUD(view()->bounds());
  view()->addSubview(hudImage_);
  hudImage_->showAnimated(true);
}

void PersonViewController::hiddenHUDImage() {
  // The check makes a call without a showing display do nothing.
  if (hudImage_ && hudImage_->isShowing()) hudImage_->hideAnimated(true);
}

// ---- Items ----

std::int64_t PersonViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, std::int64_t) {
  return static_cast<std::int64_t>(dataArray_.size());
}

ui::CollectionViewCellPtr PersonViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
  const auto i = static_cast<std::size_t>(indexPath.row);
  if (indexPath.row < 0 || i >= dataArray_.size()) return nullptr;
  const Entry& entry = dataArray_[i];
  // The entry's own type picks the header. For the rest the page-wide type_ decides: "1" gives
  // grid items, any other text, including an empty one, gives list rows.
  if (entry.type == "PersonTopModel") {
    auto cell = std::dynamic_pointer_cast<PersonTopCollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(cellArray()[0], indexPath));
    if (!cell) return nullptr;
    // Set at each dequeue, as the cell may be new or reused. The cell stores it weakly.
    cell->setDelegate(std::static_pointer_cast<PersonViewController>(shared_from_this()));
    cell->setModel(entry.top);
    return cell;
  }
  if (type_ == "1") {
    auto cell = std::dynamic_pointer_cast<PersonTypeOneCollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(cellArray()[1], indexPath));
    if (cell) cell->setModel(entry.row);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<PersonTypeTwoCollectionViewCell>(
      collectionView.dequeueReusableCellWithReuseIdentifier(cellArray()[2], indexPath));
  if (cell) cell->setModel(entry.row);
  return cell;
}

std::optional<ui::Size> PersonViewController::collectionViewSizeForItemAtIndexPath(
    ui::CollectionView&, const ui::IndexPath& indexPath) {
  const auto i = static_cast<std::size_t>(indexPath.row);
  const double W = metrics_.width;
  if (indexPath.row < 0 || i >= dataArray_.size()) return ui::Size{0, 0};
  if (dataArray_[i].type == "PersonTopModel") return ui::Size{W, metrics_.sH(180)};
  if (type_ == "1") {
    // With W 375, num_ 4 and scaleH 1, an item is 93.75 wide and 123.75 high: a square for the
    // picture plus 30 for the title. The widths add up to W exactly, so the zero spacing and
    // insets below are needed for num_ items to fit on a line.
    const double w = W / num_;
    return ui::Size{w, w + metrics_.sH(30)};
  }
  return ui::Size{W, metrics_.sH(50)};
}

std::optional<ui::EdgeInsets> PersonViewController::collectionViewInsetForSectionAtIndex(ui::CollectionView&,
                                                                                         std::int64_t) {
  return ui::EdgeInsets{};
}

double PersonViewController::collectionViewMinimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                               std::int64_t) {
  return 0;
}

double PersonViewController::collectionViewMinimumInteritemSpacingForSectionAtIndex(ui::CollectionView&,
                                                                                    std::int64_t) {
  return 0;
}

void PersonViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                  const ui::IndexPath& indexPath) {
  const auto i = static_cast<std::size_t>(indexPath.row);
  // The header entry has another type, so a tap on it does nothing here; its login and logout
  // buttons report through loginAction and quitAction.
  if (indexPath.row < 0 || i >= dataArray_.size() || dataArray_[i].type != "PersonViewModel") return;
  // A copy, so the text stays valid if the jump leads to dataArray_ being cleared.
  const std::string link = dataArray_[i].row.link;
  fnd::log(std::string(kWho) + ": row " + std::to_string(i) + " " + fnd::addressForLog(link));
  jumpWithLink(link);
}

void PersonViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // The collection view gets its delegate before header_ is created, so a scroll in between finds
  // a null header and is ignored.
  if (header_) header_->scrollViewContentOffsetDidChange(scrollView.contentOffset().y);
}

// ---- Login, bar, functions ----

void PersonViewController::loginAction(ui::Button&) {
  const std::string login = configText("nativeUserLoginUrl");
  // A tap with no login address gets an alert, whereas the automatic opening in
  // updateDataWithDic() just skips an empty one.
  if (login.empty()) return actions_.showAlert("提示", "登录错误", "确定");
  pushVCWithLink(login);
}

// Does not change the login state itself. A confirmed logout reloads the page, and the "islogin"
// of that new data sets the state.
void PersonViewController::quitAction(ui::Button&) {
  const std::string quit = configText("nativeUserQuitUrl");
  if (quit.empty() || !host().getForUrl) return;
  std::weak_ptr<PersonViewController> weak =
      std::static_pointer_cast<PersonViewController>(shared_from_this());
  host().getForUrl(
      quit,
      [weak](const fnd::Value& reply) {
        auto page = weak.lock();
        // 200 as a number or as a text.
        const bool done = fnd::textOrEmpty(fnd::member(reply, "code")) == "200";
        fnd::log(std::string(kWho) + ": logout " + (done ? "done" : "refused"));
        // The page may be gone by the time the answer arrives; the result is logged either way,
        // but only a live page reloads.
        if (page && done) page->reload();
      },
      [] { fnd::log(std::string(kWho) + ": logout request failed"); });
}

void PersonViewController::leftBtnAction() {
  // The configured text names the function and actions_ carries it out; the right button works the
  // same way with its own setting.
  actions_.leftBtnAction(configText("nativeMemberNavLeftFuntion"));
}

void PersonViewController::rightBtnAction() {
  actions_.rightBtnAction(configText("nativeMemberNavRightFuntion"));
}

void PersonViewController::QRCodeScanFinishiResult(const std::string& result, const std::string&) {
  // Only the scanned text is passed on; the second argument is not used.
  actions_.QRCodeScanFinishiResult(result);
}

}  // namespace qvb
