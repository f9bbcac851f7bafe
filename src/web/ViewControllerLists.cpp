// The navigation buttons' function lists: a button bound to "12" drops a
// list of page functions out from under the bar, one list per side, over a
// dimming layer that closes it when tapped.

#include <algorithm>
#include <string>

#include "core/AppContext.h"
#include "core/ColorCategories.h"
#include "core/Config.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/TapGestureRecognizer.h"
#include "web/ViewController.h"

namespace qvb {

namespace {

// Builds two tables of configured rows, one per side, when first toggled, and runs the row that is
// picked. A button's selected flag is its list's open state: a toggle flips it, then animates the
// list between its closed and open frames. Both lists share one layer, whose tag counts the lists
// that are open. The table callbacks tell the side by comparing the table with leftNavBarTable. A
// picked row evaluates its own script or hands its code to navBarFuntion.
constexpr double kListWidth = 100;
constexpr double kListAnimation = 0.5;
constexpr const char* kCellId = "cell";

// The keys of one side's list in the configuration.
struct ListKeys {
  const char* list;
  const char* rows;
  const char* line;
  const char* text;
  const char* background;
};
constexpr ListKeys kLeftKeys{"LeftNavBarFunList", "LeftNavBarFunArray", "leftLineColor", "LeftTextColor",
                             "LeftListBGColor"};
constexpr ListKeys kRightKeys{"RightNavBarFunList", "RightNavBarFunArray", "RightLineColor", "RightTextColor",
                              "RightListBGColor"};

const fnd::Value* listConfig(const ListKeys& keys) { return config(keys.list); }

std::string listText(const ListKeys& keys, const char* key) {
  const fnd::Value* list = listConfig(keys);
  return list ? fnd::textOrEmpty(fnd::member(*list, key)) : std::string();
}

// Text that gives no colour comes back as an empty optional, and the callers then leave the view's
// own colour as it is.
std::optional<ui::Color> listColor(const ListKeys& keys, const char* key) {
  return colorWithHexString(listText(keys, key), 1);
}

}  // namespace

// ---- Opening and closing ----

void ViewController::showLeftNavBarTable(ui::Button& button) { toggleFunctionList(Side::Left, button); }

void ViewController::showRightNavBarTable(ui::Button& button) { toggleFunctionList(Side::Right, button); }

// Closing goes through the toggle, so the selected check matters: without it a closed list would
// open. With both lists closed this does nothing, which lets webViewDidStartLoad call it at every
// load.
void ViewController::hiddenNavFunctionList() {
  if (leftButton_->isSelected()) showLeftNavBarTable(*leftButton_);
  if (rightBtn_->isSelected()) showRightNavBarTable(*rightBtn_);
}

std::shared_ptr<ui::TableView>& ViewController::functionList(Side side) {
  return side == Side::Left ? leftNavBarTable : rightNavBarTable;
}

// The list's frame, open or closed, the side inset in from its edge.
ui::Rect ViewController::functionListFrame(Side side, bool open) {
  const double width = view()->bounds().width(), height = view()->bounds().height();
  const double inset = side == Side::Left ? leftListInset : rightListInset;
  // The right list is placed by its left edge, so its width comes off too: a view 844 wide with an
  // inset of 44 gives x = 844 - 44 - 100 = 700.
  const double x = side == Side::Left ? inset : width - inset - kListWidth;
  const double barBottom = navView_->frame().maxY();
  // An open list ends 88 above the view's bottom: a view 390 high with the bar ending at 44 gives
  // 390 - 88 - 44 = 258. A view too short for that gets height 0 instead of a negative one.
  if (open) return {x, barBottom, kListWidth, std::max(0.0, height - 88 - barBottom)};
  // Closed, the left list folds up behind the bar, the right one into its
  // bottom edge.
  return {x, side == Side::Left ? -1.0 : barBottom, kListWidth, 0};
}

void ViewController::toggleFunctionList(Side side, ui::Button& button) {
  // Flipped before anything else, because the branch below and layoutFunctionLists both read the
  // flag as the state the list is heading for.
  button.setSelected(!button.isSelected());
  const ListKeys& keys = side == Side::Left ? kLeftKeys : kRightKeys;
  // This is a reference to the page's member, so the table made below is kept there and later
  // toggles reuse it.
  std::shared_ptr<ui::TableView>& list = functionList(side);
  if (!list) {
    fnd::Value& rows = side == Side::Left ? leftNavBarFunArray : rightNavBarFunArray;
    const fnd::Value* listed = listConfig(keys) ? fnd::member(*listConfig(keys), keys.rows) : nullptr;
    // The rows are copied from the configuration once, together with the table. A missing or
    // non-array entry becomes an empty array, so the row count is 0.
    rows = listed && listed->is_array() ? *listed : fnd::Value::array();
    list = std::make_shared<ui::TableView>(ui::TableViewStyle::Plain);
    list->registerCellClass<ui::TableViewCell>(kCellId);
    list->setTraceName(side == Side::Left ? "nav-left list" : "nav-right list");
    // It slides out from under the bar.
    view()->insertSubviewBelow(list, button.superview());
    list->setBounces(false);
    if (auto line = listColor(keys, keys.line)) list->setSeparatorColor(*line);
    list->setBackgroundColor(ui::Color::clear());
    list->setSeparatorInset({});
    list->setTableFooterView(std::make_shared<ui::View>());
    list->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self()));
    list->setTableDelegate(self());
    list->setFrame(functionListFrame(side, false));
  }
  // Worked out again at each toggle, since the animation blocks compute their frames from these
  // insets. LandscapeRight moves the left list in by 44, LandscapeLeft the right one; other
  // orientations give 0.
  const ui::InterfaceOrientation orientation = ui::Application::shared().statusBarOrientation();
  if (side == Side::Left)
    leftListInset = orientation == ui::InterfaceOrientation::LandscapeRight ? 44 : 0;
  else
    rightListInset = orientation == ui::InterfaceOrientation::LandscapeLeft ? 44 : 0;

  // The animation blocks and the tap handler hold the page weakly, so they neither keep it alive
  // nor touch it once it is gone.
  std::weak_ptr<ViewController> weak = self();
  if (button.isSelected()) {
    if (!navBarFunCBGView) {
      navBarFunCBGView = std::make_shared<ui::View>();
      navBarFunCBGView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
          [weak](ui::GestureRecognizer&) {
            if (auto page = weak.lock()) page->hiddenNavFunctionList();
          },
          "hiddenNavFunctionList"));
    }
    // The layer counts the lists it lies under.
    navBarFunCBGView->setTag(navBarFunCBGView->tag() + 1);
    // Inserted at each opening, not just when created, because the last close takes the layer out
    // of its superview.
    view()->insertSubviewBelow(navBarFunCBGView, list.get());
    navBarFunCBGView->setBackgroundColor(ui::Color::black());
    navBarFunCBGView->setAlpha(0);
    navBarFunCBGView->setFrame(view()->bounds());
    ui::Animation::animate(kListAnimation, [weak, side] {
      auto page = weak.lock();
      if (!page) return;
      page->functionList(side)->setFrame(page->functionListFrame(side, true));
      page->navBarFunCBGView->setAlpha(0.3);
    });
  } else {
    ui::Animation::animate(
        kListAnimation,
        [weak, side] {
          auto page = weak.lock();
          if (!page) return;
          page->functionList(side)->setFrame(page->functionListFrame(side, false));
          if (page->navBarFunCBGView) page->navBarFunCBGView->setAlpha(0);
        },
        [weak](bool) {
          // With both lists open the tag is 2: the first close brings it to 1 and the layer stays,
          // the second to 0 and it goes. A list reopened during its closing animation has already
          // raised the tag, so this late completion does not remove the layer from under it.
          auto page = weak.lock();
          if (!page || !page->navBarFunCBGView) return;
          const ui::ViewPtr& layer = page->navBarFunCBGView;
          layer->setTag(std::max(0, layer->tag() - 1));
          if (layer->tag() == 0) layer->removeFromSuperview();
        });
  }
  list->reloadData();
}

// Open lists follow size changes.
void ViewController::layoutFunctionLists() {
  // The selected flag picks the frame, so a closed list is also refolded to the new bar position.
  // A list that was never opened does not exist yet and is skipped.
  if (leftNavBarTable) leftNavBarTable->setFrame(functionListFrame(Side::Left, leftButton_->isSelected()));
  if (rightNavBarTable) rightNavBarTable->setFrame(functionListFrame(Side::Right, rightBtn_->isSelected()));
  if (navBarFunCBGView && navBarFunCBGView->superview()) navBarFunCBGView->setFrame(view()->bounds());
}

// ---- Rows ----

const fnd::Value& ViewController::functionRows(const ui::TableView& tableView) const {
  return &tableView == leftNavBarTable.get() ? leftNavBarFunArray : rightNavBarFunArray;
}

std::int64_t ViewController::tableViewNumberOfRowsInSection(ui::TableView& tableView, std::int64_t) {
  return static_cast<std::int64_t>(functionRows(tableView).size());
}

ui::TableViewCellPtr ViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) {
  const bool left = &tableView == leftNavBarTable.get();
  const ListKeys& keys = left ? kLeftKeys : kRightKeys;
  ui::TableViewCellPtr cell = tableView.dequeueReusableCell(kCellId, indexPath);
  if (!cell) return nullptr;
  // A row is found by its side and place, as the bar buttons are by their side.
  cell->setAccessibilityIdentifier((left ? "nav-left-" : "nav-right-") + std::to_string(indexPath.row));
  if (auto text = listColor(keys, keys.text)) cell->textLabel().setTextColor(*text);
  if (auto background = listColor(keys, keys.background)) cell->setBackgroundColor(*background);
  const fnd::Value& rows = functionRows(tableView);
  // The index must lie below the count given by tableViewNumberOfRowsInSection, which reads the
  // same array.
  const fnd::Value& row = rows.at(static_cast<std::size_t>(indexPath.row));
  // Names reach the label as text.
  cell->textLabel().setText(fnd::textOrEmpty(fnd::member(row, "FunctionName")));
  return cell;
}

double ViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return 44; }

void ViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                      const ui::IndexPath& indexPath) {
  const fnd::Value& rows = functionRows(tableView);
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= rows.size()) return;
  // The row is kept: closing reloads the table.
  const fnd::Value row = rows.at(static_cast<std::size_t>(indexPath.row));
  if (&tableView == leftNavBarTable.get()) {
    // Closed before the row runs, so if the row starts a load, hiddenNavFunctionList finds this
    // button unselected and leaves the list shut.
    showLeftNavBarTable(*leftButton_);
    runFunctionRow(row);
  } else {
    runFunctionRow(row);
    showRightNavBarTable(*rightBtn_);
  }
}

void ViewController::runFunctionRow(const fnd::Value& row) {
  const std::string code = fnd::textOrEmpty(fnd::member(row, "FunctionNum"));
  // Code 11 is the one handled here, with the script taken from the row itself; other codes are
  // passed on as text.
  if (fnd::integerText(code) == 11)
    myWebView_->myWebView()->evaluateJavaScript(fnd::textOrEmpty(fnd::member(row, "JSString")));
  else
    navBarFuntion(code);
}

}  // namespace qvb
