/*
 * Puts the configured bar and the two columns together and passes events between them. Loading
 * builds the bar, reads whether it shows, builds the columns, lays everything out and only then
 * asks for categories. A selection in the left column comes back through a block and decides which
 * address the right column loads. Bar taps and scan results go on to the page functions, whose
 * reload callback returns to the left column.
 */
#include "pages/ClassificationListViewController.h"

#include <algorithm>

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "pages/ColorFromHexText.h"
#include "pages/NativePageHost.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

namespace qvb {

// functions_ gets a reference to the page and a callback that captures plain this; it is a member,
// so it is destroyed with the page it points to.
ClassificationListViewController::ClassificationListViewController()
    : functions_(*this, "ClassificationListViewController", "nativeLinkageApiUrl", [this] { reload(); }) {}

// The order matters: setupSubviews ends in a layout pass, which returns early without navView_ and
// reads navShown_, so both must be set before it.
void ClassificationListViewController::viewDidLoad() {
  NativePageViewController::viewDidLoad();
  initHeadView();
  navShown_ = configOn("isNativeLinkageNav");
  setupSubviews();
}

void ClassificationListViewController::viewDidLayoutSubviews() { layoutColumns(); }

void ClassificationListViewController::initHeadView() {
  const NativePageHost& host = AppContext::current().shared<NativePageHost>();
  navView_ = std::make_shared<NavView>(host.scaleW, host.scaleH);
  navView_->setTitle(configText("nativeLinkageNavTitleName"));
  // shared_from_this needs the page to be held by a shared_ptr already, so this can't move into
  // the constructor. The cast is needed because the pointer comes back as the base controller
  // type.
  navView_->setDelegate(std::static_pointer_cast<ClassificationListViewController>(shared_from_this()));
  navView_->setBackgroundColor(colorFromHexText(configText("nativeLinkageNavColor")));
  navView_->setTitleColor(colorFromHexText(configText("nativeLinkageNavTitleColor")));
  navView_->setLeftBtnImage(NativePageActions::barButtonImage(configText("nativeLinkageNavLeftImg")));
  navView_->setRightBtnImage(NativePageActions::barButtonImage(configText("nativeLinkageNavRightImg")));
  // Names a person's scripted taps can use.
  navView_->leftButton().setAccessibilityIdentifier("nav-left");
  navView_->rightButton().setAccessibilityIdentifier("nav-right");
  view()->addSubview(navView_);
}

void ClassificationListViewController::setupSubviews() {
  if (ui::NavigationController* nav = navigationController()) {
    nav->setNavigationBarTintColor(ui::Color::white());
    nav->setNavigationBarTranslucent(false);
  }
  leftView_ = BHCategoryLeftTabelView::make({}, ui::TableViewStyle::Plain);
  // The page owns leftView_, and leftView_ holds the block. A strong pointer here would close that
  // ring and keep both alive, so the page is locked at each selection instead.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  leftView_->setCellSelectedBlock([weak](const ui::IndexPath& indexPath) {
    if (auto page = std::static_pointer_cast<ClassificationListViewController>(weak.lock()))
      page->selectCategory(indexPath);
  });
  view()->addSubview(leftView_);
  ui::CollectionViewFlowLayout layout;
  layout.minimumLineSpacing = 0;
  layout.minimumInteritemSpacing = 0;
  rightView_ = BHCategoryRightCollectionView::make({}, layout);
  view()->addSubview(rightView_);
  // The footer has to be set before layoutColumns, which calls refreshFooter() on this column.
  rightView_->setFootRefresh();
  layoutColumns();
  leftView_->getDataListApiUrl1();
  // No category is known yet: the kept items stand in without a request.
  rightView_->showKeptCopy();
}

// The bar (0 high when off); the columns below it, 100 and W − 101 wide,
// ending 34 above the bottom on a notched screen's tab root.
void ClassificationListViewController::layoutColumns() {
  if (!navView_ || !leftView_) return;
  const ui::Rect bounds = view()->bounds();
  const bool notched = ui::isNotchedScreen();
  const double bar = NativePageActions::navBarHeight(AppContext::current().shared<NativePageHost>().scaleH);
  navView_->setFrame({0, 0, bounds.width(), navShown_ ? bar : 0});
  const double top = navShown_ ? bar : 0;
  double height = bounds.height() - top;
  if (notched && functions_.isTabItemVC()) height -= 34;
  height = std::max(0.0, height);
  // Example: on a 375 wide screen the left column covers 0 to 100 and the right one starts at 101
  // with 274, leaving a gap of one point. With bounds 812 high, a bar of 88 and the notch case,
  // both columns are 812 − 88 − 34 = 690 high.
  const double width = ui::Screen::main().bounds().width();
  leftView_->setFrame({0, top, 100, height});
  rightView_->setFrame({101, top, std::max(0.0, width - 101), height});
  rightView_->refreshFooter()->contentSizeDidChange();
}

void ClassificationListViewController::selectCategory(const ui::IndexPath& indexPath) {
  const auto& categories = leftView_->dataArray();
  // The sign is tested before the cast, since a negative row would turn into a huge index. A row
  // outside the current list is ignored and the items stay as they are.
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= categories.size()) return;
  const fnd::Value* link = fnd::member(categories[static_cast<std::size_t>(indexPath.row)], "link");
  // A category without a text address shows no items.
  rightView_->showCategory(link && link->is_string() ? link->get<std::string>() : std::string());
}

void ClassificationListViewController::reload() { leftView_->getDataListApiUrl1(); }

void ClassificationListViewController::leftBtnAction() {
  // The configured function is read at each tap, not kept from loading.
  functions_.leftBtnAction(configText("nativeLinkageNavLeftFuntion"));
}

void ClassificationListViewController::rightBtnAction() {
  functions_.rightBtnAction(configText("nativeLinkageNavRightFuntion"));
}

// The callback name is accepted but not passed on; only the scanned text reaches the page
// functions.
void ClassificationListViewController::QRCodeScanFinishiResult(const std::string& result,
                                                               const std::string&) {
  functions_.QRCodeScanFinishiResult(result);
}

}  // namespace qvb
