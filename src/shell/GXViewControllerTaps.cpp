// Tab bar taps, the drop-up list and the promotion button.

#include <algorithm>
#include <string>

#include "core/AppContext.h"
#include "core/ColorCategories.h"
#include "core/Config.h"
#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "shell/GXViewController.h"
#include "shell/RedPacketReport.h"
#include "ui/AlertController.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Storyboard.h"
#include "views/BHDropUpCell.h"

namespace qvb {

namespace {

// Indexes and counts travel in the notifications as text, so tab 3 is posted as "3".
std::string decimal(std::int64_t v) { return std::to_string(v); }

void post(std::string name, fnd::Value object, fnd::Value userInfo = nullptr) {
  AppContext::current().notificationCenter().post(std::move(name), std::move(object), std::move(userInfo));
}

}  // namespace

// Handles both touches and calls from selectedIndex. The button's function text picks one of three
// paths: select a page, open or close the drop-up list, or post the function for others to act on.
void GXViewController::changeViewController(ui::View* sender) {
  auto* button = dynamic_cast<GXCustomButton*>(sender);
  // Senders that are not tab buttons of this bar are ignored, because the tag is used below as an
  // entry index.
  if (!button || button->tag() == kLineTag || button->superview() != tabBarView.get()) return;
  std::int64_t index = button->tag();
  const std::string& function = button->function();
  if (function == "indexUrl") {
    setSelectedIndex(static_cast<std::size_t>(index));
    button->setSelected(true);
    // previousBtn_ is weak, so a button that no longer exists is simply not reset. A second tap on
    // the current tab must not clear the highlight set just above, hence the comparison.
    auto previous = previousBtn_.lock();
    if (previous && previous.get() != button) {
      previous->setSelected(false);
      previous->setBackgroundColor(ui::Color::clear());
    }
    previousIndex_ = index;
    // The mode comes from allTabbarArray and not bottomItems_, so a change made through
    // jsChangeTabbarWithIndex applies from the next tap.
    const auto& entries = allTabbarArray();
    std::string mode = static_cast<std::size_t>(index) < entries.size()
                           ? entries[static_cast<std::size_t>(index)].refreshMode
                           : std::string("0");
    post("TabBarClick", decimal(index), fnd::Value{{"refreshMode", mode}});
    previousBtn_ = std::dynamic_pointer_cast<GXCustomButton>(button->shared_from_this());
    hiddenItemTable();
  } else if (function == "10") {
    // selectedBottomIndex_ starts at -1 and is set when a list has finished opening. A further tap
    // on that tab therefore toggles the list, while another drop-up tab loads its own rows first.
    if (index == selectedBottomIndex_) {
      setItemTableViewHidden(!itemTableViewHidden_);
    } else {
      upTableItems = upMenuItemsAtBottomIndex(index);
      // upTableItems must be replaced before this point: the reload reads it, and
      // showItemTableAtIndex derives the list's height from its size.
      itemTableView()->reloadData();
      showItemTableAtIndex(index);
    }
  } else {
    postFunctionClick(*button);
  }
}

void GXViewController::postFunctionClick(const GXCustomButton& button) {
  std::int64_t index = button.tag();
  const auto& entries = allTabbarArray();
  std::string url = static_cast<std::size_t>(index) < entries.size()
                        ? entries[static_cast<std::size_t>(index)].btn_url
                        : "";
  // previousIndex_ is the last page tab selected; function and drop-up taps leave it alone, so
  // receivers learn which page was showing.
  post("TabBarFunctionClick", fnd::Value{{"previousIndex", decimal(previousIndex_)},
                                         {"function", button.function()},
                                         {"index", decimal(index)},
                                         {"count", decimal(tabBarCount_)},
                                         {"url", url}});
}

void GXViewController::selectedIndex(std::int64_t index) {
  if (auto button = tabButton(index)) changeViewController(button.get());
}

// Returns a copy, and an empty array for an index out of range or an entry whose element is the
// placeholder 0, so callers can use size() without a check.
fnd::Value GXViewController::upMenuItemsAtBottomIndex(std::int64_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= allUpDatas.size()) return fnd::Value::array();
  const fnd::Value& rows = allUpDatas[static_cast<std::size_t>(index)];
  return rows.is_array() ? rows : fnd::Value::array();
}

const std::shared_ptr<ui::TableView>& GXViewController::itemTableView() {
  if (!itemTableView_) {
    auto table = std::make_shared<ui::TableView>(ui::TableViewStyle::Plain);
    table->registerCellClass<BHDropUpCell>(BHDropUpCell::kReuseIdentifier);
    // shared_from_this needs the controller to be owned by a shared_ptr already, so the list
    // cannot be made during construction.
    auto self = std::dynamic_pointer_cast<GXViewController>(shared_from_this());
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setTableDelegate(self);
    table->setCornerRadius(6);
    table->layer().borderWidth = 0.5;
    table->layer().borderColor = ui::Color::rgb255(200, 200, 200);
    table->setSeparatorInset({});
    if (displayView_) {
      table->setFrame({0, displayView_->height(), 0, 0});
      displayView_->addSubview(table);
      // The list slides up from behind the bar, so the bar has to be brought back in front after
      // the list is added.
      displayView_->bringSubviewToFront(tabBarView.get());
    }
    itemTableView_ = std::move(table);
  }
  return itemTableView_;
}

void GXViewController::showItemTableAtIndex(std::int64_t index) {
  auto& table = itemTableView();
  double width = displayView_ ? displayView_->width() : 0;
  double height = displayView_ ? displayView_->height() : 0;
  auto n = static_cast<double>(std::max<std::int64_t>(1, tabBarCount_));
  // Leaves one unit before, between and after the columns. At width 320 with four tabs a column is
  // (320 - 5) / 4 = 78.75 wide; tab 2 starts at 2 * 78.75 + 3 = 160.5 and tab 3 ends at 319.
  double columnWidth = (width - (n + 1)) / n;
  auto k = static_cast<double>(index);
  double rows = static_cast<double>(upTableItems.size());
  // The list starts at the bottom edge with its full height and then only moves. Three rows make
  // it 120 high; in a view 568 high with a bar of 49 it comes to rest at 399.
  table->setFrame({k * columnWidth + k + 1, height, columnWidth, kRowHeight * rows});
  table->layoutIfNeeded();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The bar stands in front of the list, so it rests above the bar's real height.
  double restY = height - kRowHeight * rows - tabbarHeight_;
  // The index and the open flag change in the completion, so until then a tap still sees the
  // earlier state.
  ui::Animation::animate(
      0.3, [&table, restY] { table->setY(restY); },
      [weak, this, index](bool) {
        if (!weak.lock()) return;
        selectedBottomIndex_ = index;
        itemTableViewHidden_ = false;
      });
}

// Does nothing if the list was not made yet. selectedBottomIndex_ is kept, so the next tap on the
// same tab reopens the list and a row choice still knows its tab.
void GXViewController::hiddenItemTable() {
  if (!itemTableView_) return;
  double height = displayView_ ? displayView_->height() : 0;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto table = itemTableView_;
  ui::Animation::animate(
      0.2, [&table, height] { table->setY(height); },
      [weak, this](bool) {
        if (weak.lock()) itemTableViewHidden_ = true;
      });
}

void GXViewController::setItemTableViewHidden(bool hidden) {
  if (hidden)
    hiddenItemTable();
  else
    showItemTableAtIndex(selectedBottomIndex_);
}

std::int64_t GXViewController::tableViewNumberOfRowsInSection(ui::TableView&, std::int64_t) {
  return static_cast<std::int64_t>(upTableItems.size());
}

ui::TableViewCellPtr GXViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<BHDropUpCell>(
      tableView.dequeueReusableCell(BHDropUpCell::kReuseIdentifier, indexPath));
  if (!cell) return nullptr;
  const auto row = static_cast<std::size_t>(indexPath.row);
  // A row past the end or one that is not an object gives a cell with an empty label.
  const fnd::Value* item = row < upTableItems.size() ? &upTableItems[row] : nullptr;
  cell->nameLabel().setText(item && item->is_object() ? fnd::textOrEmpty(fnd::member(*item, "displayName"))
                                                      : "");
  return cell;
}

double GXViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  // Must stay the same constant that showItemTableAtIndex multiplies by the row count, or the
  // list's frame would not fit its rows.
  return kRowHeight;
}

void GXViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  hiddenItemTable();
  selectedUpMenuItemAtIndex(indexPath.row, selectedBottomIndex_);
}

// Takes the rows from allUpDatas by tab index, not from the list on screen. A row with a jumpToUrl
// is posted as "other" with that address, and its own function text is then not sent.
void GXViewController::selectedUpMenuItemAtIndex(std::int64_t row, std::int64_t bottomIndex) {
  fnd::Value rows = upMenuItemsAtBottomIndex(bottomIndex);
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return;
  const fnd::Value& item = rows[static_cast<std::size_t>(row)];
  fnd::Value empty = fnd::Value::object();
  const fnd::Value& dict = item.is_object() ? item : empty;
  std::string jump = fnd::textOrEmpty(fnd::member(dict, "jumpToUrl"));
  if (!jump.empty())
    post("TabBarFunctionClick",
         fnd::Value{{"previousIndex", decimal(previousIndex_)}, {"function", "other"}, {"jumpUrl", jump}});
  else
    post("TabBarFunctionClick", fnd::Value{{"previousIndex", decimal(previousIndex_)},
                                           {"function", fnd::textOrEmpty(fnd::member(dict, "function"))}});
}

// ---- Promotion button ----

namespace {
bool copyrightMode() { return configText("WebAppCodeVersion") == "3"; }
}  // namespace

void GXViewController::setCopyrightBtn(const fnd::Notification& note) {
  // In this mode the configuration supplies the title and the notification's content is ignored.
  // Otherwise the three red-packet fields are stored even when there is no button to show the
  // title.
  if (copyrightMode()) {
    if (copyrightBtn_) copyrightBtn_->setTitle(configText("copyrightTitle"));
    return;
  }
  const fnd::Value& object = note.object;
  fnd::Value empty = fnd::Value::object();
  const fnd::Value& dict = object.is_object() ? object : empty;
  hongbaoTitle = fnd::textOrEmpty(fnd::member(dict, "urlStr"));
  hongbaoURL = fnd::textOrEmpty(fnd::member(dict, "url"));
  redpacketID = fnd::textOrEmpty(fnd::member(dict, "redpacketID"));
  if (copyrightBtn_) copyrightBtn_->setTitle(hongbaoTitle);
}

void GXViewController::jumpToWUVO() {
  if (copyrightMode()) {
    ui::Application::shared().openURL(configText("copyrightUrl"));
    return;
  }
  if (hongbaoTitle.empty()) {
    auto alert = ui::AlertController::make("提示", "红包地址为空");
    alert->addAction({"确定", ui::AlertAction::Style::Default, {}});
    presentViewController(alert, true);
    return;
  }
  // The page is opened with the current address and title before the report is sent, because the
  // reply replaces both.
  pushToQRCodeResultControllerWithUrl(hongbaoURL, hongbaoTitle);
  getHongBao();
}

WebTabPage GXViewController::secondaryPage(const std::string& url) {
  WebTabPage page;
  page.beginUrl = url;
  double alpha = configFloat("NavBarAlpha");
  // With the menu on, the bar gets the configured image or colour, as in styledWebPage. With it
  // off, StatusBarColor is used and the background type is not read.
  if (configOn("is_nav_menu")) {
    std::string type = configText("navBackgroundType");
    if (type == "1") {
      if (auto image = ui::Image::named(AppContext::current().bundle(), configText("navBackgroundImageiOS"),
                                        ui::Screen::main().scale()))
        page.navBackgroundImage = image->withAlpha(alpha);
    } else if (type == "0") {
      page.navBgColor = configColor("NavBarBgColor", alpha);
    }
  } else {
    page.navBgColor = configColor("StatusBarColor", alpha);
  }
  page.titleColor = configColor("NavBarTitleColor", 1);
  return page;
}

void GXViewController::pushToQRCodeResultControllerWithUrl(const std::string& url, const std::string& title) {
  // An empty address is let through and still opens the page; one that is not empty must pass
  // loadableAddress.
  if (!url.empty() && !fnd::loadableAddress(url, "tab bar")) return;
  WebTabPage page = secondaryPage(url);
  page.title = title;
  ui::ViewControllerPtr controller = makeWebPageForScene("qrcode", page);
  // The push needs the selected tab's controller to be a navigation controller; otherwise the page
  // is dropped and the log says so.
  auto* nav = dynamic_cast<ui::NavigationController*>(selectedViewController().get());
  if (!controller || !nav) {
    fnd::log("tab bar: the promotion page cannot be shown");
    return;
  }
  nav->pushViewController(controller, true);
}

void GXViewController::getHongBao() {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  RedPacketReport::send(redpacketID, [weak, this](const RedPacketReply& reply) {
    // The controller may be gone when the reply arrives, so no member is touched until the weak
    // pointer has locked.
    if (!weak.lock()) return;
    if (copyrightMode()) {
      if (copyrightBtn_) copyrightBtn_->setTitle(configText("copyrightTitle"));
      return;
    }
    hongbaoURL = reply.url;
    hongbaoTitle = reply.title;
    redpacketID = reply.redpacketID;
    if (copyrightBtn_) copyrightBtn_->setTitle(hongbaoTitle);
  });
}

void GXViewController::changeCopyrightBtnFrame() {
  if (!copyrightBtn_ || !isViewLoaded()) return;
  double height = view()->height();
  double y = tabBarView->y();
  if (ui::isNotchedScreen()) {
    const ui::Rect& b = view()->bounds();
    double inset = b.height() > b.width() ? 34 : 20;
    // Keeps the button above the bottom inset when the bar is away. In a portrait view 812 high
    // with the bar at 812, y becomes 778 and the button sits at 758; with an 83 high bar in place
    // it sits at 709.
    if (height - y < inset) y = height - inset;
  }
  copyrightBtn_->setY(y - 20);
}

}  // namespace qvb
