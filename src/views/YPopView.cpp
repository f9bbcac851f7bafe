/*
 * Shows a sheet with a grid of up to eight items, four to a row, above a cancel bar. showToView
 * builds the sheet, adds it to the host and fades it in. Tapping a group lays out its items on a
 * second page and scrolls there; tapping another item reports it and closes the sheet. The
 * closing_ flag, shared by choosing and cancelling, lets only the first of them take effect.
 */
#include "views/YPopView.h"

#include <cmath>

#include "core/AppContext.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace qvb {

namespace {

constexpr double kFade = 0.25;

}  // namespace

ui::Rect YCustomBtn::imageRectForContentRect(const ui::Rect& content) const {
  // Icon and title are centred as one block: in a content height of 120 with a 65-point icon and
  // 15-point title, the icon starts at 20 and the title at 85.
  double top = (content.size.height - iconHeight - titleHeight) / 2;
  return {content.origin.x, content.origin.y + top, content.size.width, iconHeight};
}

ui::Rect YCustomBtn::titleRectForContentRect(const ui::Rect& content) const {
  double top = (content.size.height - iconHeight - titleHeight) / 2 + iconHeight;
  return {content.origin.x, content.origin.y + top, content.size.width, titleHeight};
}

std::shared_ptr<YPopView> YPopView::showToView(ui::View* view, std::vector<YItemPtr> items,
                                               SelectBlock selectBlock) {
  if (!view) return nullptr;
  auto pop = std::make_shared<YPopView>(view->bounds());
  pop->build(*view, std::move(items), std::move(selectBlock));
  return pop;
}

void YPopView::build(ui::View& host, std::vector<YItemPtr> items, SelectBlock selectBlock) {
  ui::Size screen = ui::Screen::main().bounds().size;
  screenWidth_ = screen.width;
  double W = screen.width, H = screen.height;
  double w = bounds().size.width, h = bounds().size.height;
  bool portrait = W < H;
  std::size_t n = items.size();
  // Rounds up to whole rows: 4 items give 1 row, 5 give 2.
  int rows = static_cast<int>((n + 3) / 4);
  double barHeight = H * (portrait ? 50 : 70) / 667;
  iconHeight_ = H * (portrait ? 65 : 96) / 667;

  addSubview(std::make_shared<ui::View>(bounds()));  // the backdrop

  blackView_ = std::make_shared<ui::View>(ui::Rect(0, 0, W, H));
  blackView_->setBackgroundColor(ui::Color::rgb255(114, 114, 114, 0.2));
  // The dimming view hangs in the key window, not in the sheet, so removing the sheet does not
  // remove it; closeAfterChoice does that separately.
  if (auto key = ui::Application::shared().keyWindow()) key->addSubview(blackView_);

  centerView_ = std::make_shared<ui::ScrollView>(ui::Rect());
  centerView_->setBackgroundColor(ui::Color::white());
  centerView_->setClipsToBounds(false);
  // With no items or more than eight, the grid keeps its empty frame and gets no buttons, leaving
  // just the bar.
  if (n >= 1 && n <= 8) {
    // In portrait on a 667-point screen and host, five items give a grid 213.44 high, starting at
    // 667 - 50 - 213.44 = 403.56.
    double share = portrait ? (rows == 1 ? 0.16 : 0.32) : (rows == 1 ? 0.40 : 0.56);
    double gridHeight = share * h;
    centerView_->setFrame({0, h - barHeight - gridHeight, w, gridHeight});
  }
  addSubview(centerView_);

  bottomBar_ = std::make_shared<ui::View>(ui::Rect(0, h - barHeight, w, barHeight));
  closeBtn_ = std::make_shared<ui::Button>(ui::Rect(0, 0, W, barHeight));
  closeBtn_->setCenter({w / 2, barHeight / 2});
  closeBtn_->setBackgroundColor(ui::Color::white());
  closeBtn_->setTitle("取消");
  closeBtn_->setTitleColor(ui::Color::black());
  closeBtn_->titleLabel().setFont(ui::Font::systemFont(W * 16 / 375));
  // The bar's label passes a touch on to the sheet, which closes.
  std::weak_ptr<YPopView> weak = weakSelf();
  closeBtn_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->close();
  });
  bottomBar_->addSubview(closeBtn_);
  auto line = std::make_shared<ui::View>(ui::Rect(0, 0, W, 1));
  line->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
  bottomBar_->addSubview(line);
  addSubview(bottomBar_);

  host.addSubview(shared_from_this());
  selectBlock_ = std::move(selectBlock);
  setAlpha(0);
  ui::Animation::animate(kFade, [this] { setAlpha(1); });
  items_ = std::move(items);
  if (n >= 1 && n <= 8) layoutPage(items_, false);
}

void YPopView::layoutPage(const std::vector<YItemPtr>& items, bool groupPage) {
  // Each page has its own list, so laying out a group replaces only group buttons and leaves the
  // home page in place.
  auto& buttons = groupPage ? moreBtns_ : homeBtns_;
  for (auto& button : buttons) button->removeFromSuperview();
  buttons.clear();
  ui::Size grid = centerView_->bounds().size;
  double width = grid.width / 4;
  double height = items.size() <= 4 ? grid.height : grid.height / 2;
  const auto& bundle = AppContext::current().bundle();
  double scale = ui::Screen::main().scale();
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto button = std::make_shared<YCustomBtn>();
    button->iconHeight = iconHeight_;
    button->titleHeight = screenWidth_ * 15 / 375;
    std::size_t column = i % 4;
    // The group page starts one screen width to the right. With a 375-point grid and screen, item
    // 5 is in column 1 of the second row, at x = 93.75 on the home page and 468.75 on the group
    // page.
    double x = static_cast<double>(column) * width + (groupPage ? screenWidth_ : 0);
    std::size_t row = i / 4;
    button->setFrame({x, static_cast<double>(row) * height, width, height});
    if (auto icon = ui::Image::named(bundle, items[i]->icon, scale)) button->setImage(icon);
    button->setTitle(items[i]->title);
    button->setTitleColor(ui::Color::rgb255(85, 85, 85));
    button->titleLabel().setFont(ui::Font::systemFont(screenWidth_ * 9 / 375));
    std::weak_ptr<YPopView> weak = weakSelf();
    std::weak_ptr<YCustomBtn> weakButton = button;
    button->addTarget(ui::ControlEvent::TouchDown, [weakButton](ui::Control&) {
      if (auto b = weakButton.lock())
        ui::Animation::animate(0.15, [&] { b->setTransform(ui::Transform::scale(1.2, 1.2)); });
    });
    button->addTarget(ui::ControlEvent::TouchDragInside, [weak, weakButton](ui::Control&) {
      auto self = weak.lock();
      auto b = weakButton.lock();
      if (!self || !b) return;
      // Marks the press as cancelled; buttonTapped uses up the mark, so letting go after a drag
      // chooses nothing.
      self->btnCanceled_ = true;
      ui::Animation::animate(0.15, [&] { b->setTransform(ui::Transform::identity()); });
    });
    // Captures the position rather than the item; buttonTapped looks it up in the list its page
    // shows at the time of the tap.
    button->addTarget(ui::ControlEvent::TouchUpInside, [weak, groupPage, i](ui::Control&) {
      if (auto self = weak.lock()) self->buttonTapped(groupPage, i);
    });
    centerView_->addSubview(button);
    buttons.push_back(button);
  }
}

void YPopView::buttonTapped(bool groupPage, std::size_t index) {
  if (closing_) return;
  if (btnCanceled_) {
    btnCanceled_ = false;
    return;
  }
  const auto& items = groupPage && currentGroup_ ? currentGroup_->items : items_;
  if (index >= items.size()) return;
  // A copy of the pointer, because replacing currentGroup_ below may free the list that items
  // refers to.
  YItemPtr item = items[index];
  auto& buttons = groupPage ? moreBtns_ : homeBtns_;
  ui::Animation::animate(kFade, [&] { buttons[index]->setTransform(ui::Transform::identity()); });
  if (item->isGroup()) {
    currentGroup_ = std::static_pointer_cast<YGroup>(item);
    layoutPage(currentGroup_->items, true);
    centerView_->setContentOffset({centerView_->bounds().size.width, 0}, true);
    // A group is reported too, but the sheet stays open, so the block can be called again for a
    // later choice.
    if (selectBlock_) selectBlock_(item);
    ui::Animation::animate(kFade, [this] { closeBtn_->setAlpha(0); });
    return;
  }
  for (std::size_t k = 0; k < buttons.size(); ++k) {
    auto button = buttons[k];
    // The chosen button swells to 1.7 while the others shrink to 0.3, all fading out.
    double grow = k == index ? 1.7 : 0.3;
    ui::Animation::animate(
        kFade,
        [&] {
          button->setTransform(ui::Transform::scale(grow, grow));
          button->setAlpha(0);
        },
        [button](bool) { button->removeFromSuperview(); });
  }
  // Set before the callback, so a close() called from inside it returns at once.
  closing_ = true;
  // Keeps the sheet alive if the callback drops the last other hold on it.
  auto keep = self();
  if (selectBlock_) selectBlock_(item);
  closeAfterChoice();
}

void YPopView::touchesBegan(ui::Point point) {
  // A touch between buttons but inside the grid's frame does not close the sheet.
  if (!centerView_->frame().contains(point)) close();
}

void YPopView::close() {
  if (closing_) return;
  closing_ = true;
  auto& visible = currentGroup_ ? moreBtns_ : homeBtns_;
  // The distance from the grid's top to the screen's bottom, 667 - 403.56 = 263.44 in the
  // five-item example, added to every button's centre.
  double drop = ui::Screen::main().bounds().size.height - centerView_->frame().origin.y;
  for (std::size_t k = 0; k < visible.size(); ++k) {
    auto button = visible[k];
    // The delays run backwards, so the last button leaves first: of five, the last waits 0.03 s
    // and the first 0.15 s.
    ui::Animation::animate(0.5, static_cast<double>(visible.size() - k) * 0.03, [&] {
      button->setAlpha(0);
      button->setCenter({button->center().x, button->center().y + drop});
    });
  }
  closeAfterChoice();
}

// The sheet fades out after 0.3 s; the dimming goes at once.
void YPopView::closeAfterChoice() {
  // A strong hold through both steps, so the sheet still exists when the delayed fade starts and
  // when it is removed.
  auto pop = self();
  ui::Animation::after(0.3, [pop] {
    ui::Animation::animate(
        0.03, [&pop] { pop->setAlpha(0); }, [pop](bool) { pop->removeFromSuperview(); });
  });
  if (blackView_) {
    auto black = blackView_;
    ui::Animation::animate(
        0.15, [&] { black->setAlpha(0); }, [black](bool) { black->removeFromSuperview(); });
  }
}

}  // namespace qvb
