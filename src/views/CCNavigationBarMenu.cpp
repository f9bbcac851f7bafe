/*
 * Keeps two separate views, the dimming and the content view with pointer and table, and puts both
 * on the key window while shown. The menu itself is no view: it acts as the table's data source
 * and delegate, answering from items_ and rowHeight_. Changing either reloads the table and then
 * resizes the frames to fit. A chosen row or a tap on the dimming leads to dismiss, which fades
 * both views and removes them; the same views are used again by the next show.
 */
#include "views/CCNavigationBarMenu.h"

#include <algorithm>

#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

namespace qvb {

namespace {
const ui::EdgeInsets kSideInsets{0, 10, 0, 10};
}

// ---- Cell ----

CCNavigationBarMenuTableViewCell::CCNavigationBarMenuTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(std::move(reuseIdentifier)),
      itemImageView_(std::make_shared<ui::ImageView>()),
      itemTitleLabel_(std::make_shared<ui::Label>()) {
  itemImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  itemTitleLabel_->setFont(ui::Font::systemFont(15));
  itemTitleLabel_->setTextColor(ui::Color{0, 0, 1, 1});
  contentView()->addSubview(itemImageView_);
  contentView()->addSubview(itemTitleLabel_);
}

// Sets every property that differs between items, so a reused cell keeps nothing of its former
// row. The constructor's font and colour last until the first call.
void CCNavigationBarMenuTableViewCell::setModel(const CCNavigationBarMenuItem& item) {
  itemImageView_->setImage(item.image);
  itemTitleLabel_->setText(item.title);
  itemTitleLabel_->setFont(item.titleFont);
  itemTitleLabel_->setTextColor(item.titleColor);
}

void CCNavigationBarMenuTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  double h = contentView()->height();
  // Picture and label are each centred vertically: in a 60 high row the picture starts at 10, and
  // a 13 point font gives a 15.6 high label at 22.2.
  itemImageView_->setFrame({15, (h - 40) / 2, 100, 40});
  double x = itemImageView_->frame().maxX() + 10;
  // The label's own height: one line of its font.
  double lineHeight = itemTitleLabel_->font().pointSize * 1.2;
  // The label starts at 125, after the picture's end at 115 and a gap of 10. In content narrower
  // than that its width becomes 0 instead of negative.
  itemTitleLabel_->setFrame({x, (h - lineHeight) / 2, std::max(0.0, contentView()->width() - x), lineHeight});
}

// ---- Menu ----

CCNavigationBarMenu::CCNavigationBarMenu(ui::Point origin, double width)
    : origin_(origin), width_(width), triangleFrame_{width - 25, 0, 16, 12} {}

std::shared_ptr<CCNavigationBarMenu> CCNavigationBarMenu::initWithOrigin(ui::Point origin, double width) {
  auto menu = std::make_shared<CCNavigationBarMenu>(origin, width);
  // A separate step, because build takes weak and shared pointers to the menu, which work only
  // once a shared_ptr owns it.
  menu->build();
  return menu;
}

void CCNavigationBarMenu::build() {
  maskView_ = std::make_shared<ui::View>(ui::Screen::main().bounds());
  maskView_->setBackgroundColor(ui::Color::black());
  maskView_->setAlpha(0.2);
  // The menu owns maskView_ and so this recognizer; a strong capture would be a cycle. Once the
  // menu object is gone, a tap on the dimming does nothing.
  std::weak_ptr<CCNavigationBarMenu> weak = weak_from_this();
  maskView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
      [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->dismiss();
      },
      "dismiss"));

  contentView_ = std::make_shared<ui::View>();
  contentView_->setBackgroundColor(ui::Color::clear());

  // Moves the pointer down so that its bottom, 5 + 12 = 17, meets the table's top edge set in
  // resize. In a menu 150 wide it spans x from 125 to 141.
  triangleFrame_.origin.y = 5;
  triangleView_ = std::make_shared<ui::View>(triangleFrame_);
  triangleView_->setBackgroundColor(ui::Color::white());
  double w = triangleFrame_.width(), h = triangleFrame_.height();
  // Points upwards: from the middle of the top edge to the bottom corners.
  triangleView_->layer().maskPolygon = {{w / 2, 0}, {0, h}, {w, h}};
  contentView_->addSubview(triangleView_);

  tableView_ = std::make_shared<ui::TableView>(ui::TableViewStyle::Plain);
  tableView_->registerCellClass<CCNavigationBarMenuTableViewCell>(
      CCNavigationBarMenuTableViewCell::kReuseIdentifier);
  auto self = shared_from_this();
  tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  tableView_->setTableDelegate(self);
  tableView_->setBounces(false);
  tableView_->setShowsVerticalScrollIndicator(false);
  tableView_->setSeparatorColor(separatorColor_);
  tableView_->setCornerRadius(2);
  tableView_->setTableFooterView(std::make_shared<ui::View>());
  tableView_->setSeparatorInset(kSideInsets);
  contentView_->addSubview(tableView_);
  // Gives the content view and the table their first frames; with no items yet the table is 0
  // high.
  resize();
}

void CCNavigationBarMenu::resize() {
  // Three rows of 60 make the table 180 high from y 17, and the content view 197. The height is
  // not limited to the screen.
  double rows = rowHeight_ * static_cast<double>(items_.size());
  contentView_->setFrame({origin_.x, origin_.y, width_, rows + triangleFrame_.height() + 5});
  tableView_->setFrame({0, triangleFrame_.height() + 5, width_, rows});
}

void CCNavigationBarMenu::setItems(std::vector<CCNavigationBarMenuItemPtr> items) {
  // The new items must be in place before the reload, since the table takes its row count and
  // cells from them.
  items_ = std::move(items);
  tableView_->reloadData();
  resize();
}

void CCNavigationBarMenu::setRowHeight(double height) {
  rowHeight_ = height;
  tableView_->reloadData();
  resize();
}

void CCNavigationBarMenu::setSeparatorColor(const ui::Color& color) {
  separatorColor_ = color;
  tableView_->setSeparatorColor(color);
}

void CCNavigationBarMenu::show() {
  auto window = ui::Application::shared().keyWindow();
  // Without a key window nothing is shown, and the caller is not told.
  if (!window) return;
  // Both start from 0 on each show: build leaves the dimming at 0.2, and an earlier show leaves
  // the content at 1.
  maskView_->setAlpha(0);
  contentView_->setAlpha(0);
  window->addSubview(maskView_);
  window->addSubview(contentView_);
  // The blocks hold the views themselves rather than the menu, so a fade, and the removal after it
  // in dismiss, can finish even if the menu object has gone.
  auto mask = maskView_, content = contentView_;
  ui::Animation::animate(0.35, [mask, content] {
    mask->setAlpha(0.2);
    content->setAlpha(1);
  });
}

void CCNavigationBarMenu::dismiss() {
  auto mask = maskView_, content = contentView_;
  ui::Animation::animate(
      0.15,
      [mask, content] {
        mask->setAlpha(0);
        content->setAlpha(0);
      },
      [mask, content](bool) {
        mask->removeFromSuperview();
        content->removeFromSuperview();
      });
}

std::int64_t CCNavigationBarMenu::tableViewNumberOfRowsInSection(ui::TableView&, std::int64_t) {
  return static_cast<std::int64_t>(items_.size());
}

ui::TableViewCellPtr CCNavigationBarMenu::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                         const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<CCNavigationBarMenuTableViewCell>(
      tableView.dequeueReusableCell(CCNavigationBarMenuTableViewCell::kReuseIdentifier, indexPath));
  auto row = static_cast<std::size_t>(indexPath.row);
  // A null entry in items_, or a row past its end, leaves the cell as it was dequeued.
  if (cell && row < items_.size() && items_[row]) cell->setModel(*items_[row]);
  return cell;
}

double CCNavigationBarMenu::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return rowHeight_;
}

void CCNavigationBarMenu::tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                   const ui::IndexPath&) {
  // Repeats the table's own 10 point side insets on each cell.
  cell.setSeparatorInset(kSideInsets);
  cell.setLayoutMargins(kSideInsets);
}

void CCNavigationBarMenu::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // The fade has begun when the block is called, but the views are still on the window until it
  // ends.
  dismiss();
  auto row = static_cast<std::size_t>(indexPath.row);
  // The index is checked again before use, and the block gets the stored item itself, not a copy.
  if (didSelectMenuItem_ && row < items_.size()) didSelectMenuItem_(*this, items_[row]);
}

}  // namespace qvb
