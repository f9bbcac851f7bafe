/*
 * Builds a full-screen dimmed view whose panel starts just below the screen and slides up. The
 * factory stores the choices and calls build, which picks the grid or list builder by showtype_
 * and then wires the buttons that builder made. A press travels from the button's target to
 * BtnClick, which turns the tag into an index, starts the closing and calls the block. Cancel, a
 * tap on the dimming and a choice all end in tappedCancel, where closing_ lets the first call
 * through.
 */
#include "views/ActionSheetView.h"

#include "core/AppContext.h"
#include "ui/Animation.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextMeasure.h"

namespace qvb {

namespace {

constexpr double kSlide = 0.25;
constexpr double kRow = 50;      // a list row, and "取消"
constexpr double kHeading = 45;  // the heading label
constexpr double kGap = 7;       // between the card and "取消", and the list's bottom
constexpr double kGridRow = 76;  // a grid row's pitch
constexpr double kGridButton = 70;

ui::Color grey(double level) { return {level, level, level, 1}; }

}  // namespace

ui::Rect ActionButton::imageRectForContentRect(const ui::Rect& content) const {
  ui::ImagePtr image = currentImage();
  ui::Size size = image ? image->size() : ui::Size{};
  // The picture keeps its own size: one 40 wide in a 90 wide cell starts 25 in. Without a picture
  // the rect is empty.
  return {content.origin.x + (content.size.width - size.width) / 2, content.origin.y + 5, size.width,
          size.height};
}

ui::Rect ActionButton::titleRectForContentRect(const ui::Rect& content) const {
  ui::ImagePtr image = currentImage();
  // Leaves 5 points under the picture, which itself starts 5 down: a 40 high picture ends at 45
  // and the title starts at 50. Without one the title starts at 10.
  double top = (image ? image->size().height : 0) + 10;
  double height = ui::TextMeasure::sizeOf(currentTitle(), titleFont_).height;
  return {content.origin.x, content.origin.y + top, content.size.width, height};
}

VerButton::VerButton(ui::Rect frame) : ui::Button(frame, ui::ButtonType::Custom) {
  setBackgroundColor(ui::Color::white());
  titleLabel().setTextAlignment(ui::TextAlignment::Center);
  lineView_ = std::make_shared<ui::View>();
  lineView_->setBackgroundColor(grey(0.81));
  addSubview(lineView_);
  // Places the hairline at once; lineView_ has to exist by now because layoutSubviews dereferences
  // it.
  layoutSubviews();
}

void VerButton::layoutSubviews() {
  ui::Button::layoutSubviews();
  lineView_->setFrame({0, bounds().size.height - 0.5, bounds().size.width, 0.5});
}

ActionSheetView::ActionSheetView() : ui::View(ui::Screen::main().bounds()) {
  // The dimming is in the colour's alpha, not the view's, so the panel inside is not made
  // see-through as well.
  setBackgroundColor(ui::Color::black().withAlpha(0.4));
}

std::shared_ptr<ActionSheetView> ActionSheetView::initWithShareHeadOprationWith(
    std::vector<std::string> titles, std::vector<std::string> images, std::string protext, int showtype) {
  auto sheet = std::make_shared<ActionSheetView>();
  sheet->titles_ = std::move(titles);
  sheet->images_ = std::move(images);
  sheet->protext_ = std::move(protext);
  sheet->showtype_ = showtype;
  // Building is kept out of the constructor because shared_from_this needs a shared_ptr that
  // already owns the sheet.
  sheet->build();
  return sheet;
}

void ActionSheetView::build() {
  // The sheet owns the recognizers and buttons that keep these blocks, so a strong pointer in them
  // would form a cycle and keep the sheet alive.
  std::weak_ptr<ActionSheetView> weak = std::static_pointer_cast<ActionSheetView>(shared_from_this());
  addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& tap) {
    if (auto self = weak.lock()) self->tapped(tap.locationInView(nullptr));
  }));
  ui::Size screen = ui::Screen::main().bounds().size;
  // 0 also serves the builders as the sign that there is no heading.
  double headHeight = protext_.empty() ? 0 : kHeading;
  backGroundView_ = std::make_shared<ui::View>();
  // Taps on the panel itself go nowhere.
  backGroundView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>());
  addSubview(backGroundView_);
  if (showtype_ == 0)
    buildGrid(screen.width, screen.height, headHeight);
  else
    buildList(screen.width, screen.height, headHeight);
  // Both builders have set cancelBtn_ and filled buttons_ by now, so one wiring serves both
  // styles; it cannot move above them.
  cancelBtn_->addTarget(
      ui::ControlEvent::TouchUpInside,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->tappedCancel();
      },
      "tappedCancel");
  for (const auto& button : buttons_)
    button->addTarget(
        ui::ControlEvent::TouchUpInside,
        [weak](ui::Control& sender) {
          if (auto self = weak.lock()) self->BtnClick(static_cast<ui::Button&>(sender));
        },
        "BtnClick:");
}

// protext_ only decides whether this label exists. The text shown is the fixed one until setProStr
// replaces it.
std::shared_ptr<ui::Label> ActionSheetView::makeHeading(double width) {
  proL_ = std::make_shared<ui::Label>(ui::Rect{0, 0, width, kHeading});
  proL_->setText("分享至");
  proL_->setTextColor(grey(0.5));
  proL_->setBackgroundColor(ui::Color::white());
  proL_->setTextAlignment(ui::TextAlignment::Center);
  return proL_;
}

void ActionSheetView::buildList(double sw, double sh, double headHeight) {
  double n = static_cast<double>(titles_.size());
  // Three titles with a heading give 150 + 50 + 7 + 45 = 252: rows end at 195, and "取消" starts at
  // 202, after the 7 point gap.
  double height = n * kRow + kRow + kGap + headHeight;
  backGroundView_->setFrame({0, sh, sw, height});
  backGroundView_->setBackgroundColor(grey(0.89));

  cancelBtn_ = std::make_shared<ui::Button>(ui::Rect{0, height - kRow, sw, kRow});
  cancelBtn_->setBackgroundColor(ui::Color::white());
  cancelBtn_->setTitle("取消");
  cancelBtn_->setTitleColor(ui::Color::black());
  backGroundView_->addSubview(cancelBtn_);
  if (headHeight > 0) backGroundView_->addSubview(makeHeading(sw));

  for (std::size_t i = 0; i < titles_.size(); ++i) {
    auto row = std::make_shared<VerButton>(ui::Rect{0, headHeight + static_cast<double>(i) * kRow, sw, kRow});
    row->setTitle(titles_[i]);
    row->setTitleColor(grey(0.5));
    // BtnClick takes the 100 off again to get the index; the grid uses 200 in the same way, so
    // both places must change together.
    row->setTag(100 + static_cast<int>(i));
    backGroundView_->addSubview(row);
    buttons_.push_back(row);
  }
  // The block refers to locals of this function, so it must not run after the function returns.
  ui::Animation::animate(kSlide, [&] { backGroundView_->setY(sh - height); });
}

void ActionSheetView::buildGrid(double sw, double sh, double headHeight) {
  std::size_t count = images_.size();
  // Six pictures make two rows of three and eight make two rows of four, while five make a row of
  // four and one more.
  std::size_t columns = count % 3 == 0 ? 3 : 4;
  // Rows from the buttons actually laid out (twelve pictures in three
  // columns need four rows, not three).
  double rows = static_cast<double>((count + columns - 1) / columns);
  double width = sw - 2 * kGap;
  // The fixed heights equal the formula for one row (76 + 123 = 199, 76 + 78 = 154) and also hold
  // for no pictures at all, where rows is 0. Five pictures with a heading need two rows: 152 + 123
  // = 275.
  double height = count <= 4 ? (headHeight > 0 ? 199 : 154) : rows * kGridRow + (headHeight > 0 ? 123 : 78);
  backGroundView_->setFrame({kGap, sh, width, height});

  // The last 64 points stay outside the white card: a 7 point gap, the 50 point "取消" and 7 points
  // below it.
  topsheetView_ = std::make_shared<ui::View>(ui::Rect{0, 0, width, height - 64});
  topsheetView_->setBackgroundColor(ui::Color::white());
  topsheetView_->setCornerRadius(4);
  backGroundView_->addSubview(topsheetView_);
  if (headHeight > 0) topsheetView_->addSubview(makeHeading(width));

  cancelBtn_ = std::make_shared<ui::Button>(ui::Rect{0, height - 57, width, kRow});
  cancelBtn_->setCornerRadius(4);
  cancelBtn_->setBackgroundColor(ui::Color::white());
  cancelBtn_->setTitle("取消");
  cancelBtn_->setTitleColor(ui::Color::black());
  backGroundView_->addSubview(cancelBtn_);

  // The top of the first button row inside the card: 52 with a heading, 7 without. The list style
  // leaves it at 0.
  LXActionSheetHeight_ = headHeight + kGap;
  const auto& bundle = AppContext::current().bundle();
  double scale = ui::Screen::main().scale();
  double cell = width / static_cast<double>(columns);
  for (std::size_t i = 0; i < count; ++i) {
    auto button = std::make_shared<ActionButton>();
    // With four columns, button 5 lands in column 1 of row 1, 76 points below the first row.
    button->setFrame({static_cast<double>(i % columns) * cell,
                      LXActionSheetHeight_ + static_cast<double>(i / columns) * kGridRow, cell, kGridButton});
    // The pictures set the number of buttons: one without a matching title stays untitled, and
    // surplus titles are not shown.
    if (i < titles_.size()) button->setTitle(titles_[i]);
    // Set through setTitleFont so that titleRectForContentRect measures with the same font the
    // label draws with.
    button->setTitleFont(ui::Font::systemFont(11));
    button->titleLabel().setTextAlignment(ui::TextAlignment::Center);
    button->setTitleColor(grey(0.44));
    // A picture that cannot be found leaves the button without one, but it is still added and
    // keeps its index.
    if (auto image = ui::Image::named(bundle, images_[i], scale)) button->setImage(image);
    button->setTag(200 + static_cast<int>(i));
    topsheetView_->addSubview(button);
    buttons_.push_back(button);
  }
  ui::Animation::animate(kSlide, [&] { backGroundView_->setY(sh - height); });
}

void ActionSheetView::setProStr(const std::string& text) {
  // Without a heading proL_ is null, and both heading setters do nothing.
  if (proL_) proL_->setText(text);
}

void ActionSheetView::setProFont(long size) {
  if (proL_) proL_->setFont(ui::Font::systemFont(static_cast<double>(size)));
}

// cancelBtn_ is made by build, so the setters for it need a sheet that came from the factory.
void ActionSheetView::setCancelBtnColor(const ui::Color& color) { cancelBtn_->setTitleColor(color); }

void ActionSheetView::setCancelBtnFont(long size) {
  cancelBtn_->titleLabel().setFont(ui::Font::systemFont(static_cast<double>(size)));
}

void ActionSheetView::setOtherBtnColor(const ui::Color& color) {
  // The grid style ignores this colour, and the font below too; its buttons keep what buildGrid
  // gave them.
  if (showtype_ == 0) return;
  for (const auto& row : buttons_) row->setTitleColor(color);
}

void ActionSheetView::setOtherBtnFont(long size) {
  if (showtype_ == 0) return;
  for (const auto& row : buttons_) row->titleLabel().setFont(ui::Font::systemFont(static_cast<double>(size)));
}

void ActionSheetView::setDuration(double alpha) { setBackgroundColor(ui::Color::black().withAlpha(alpha)); }

void ActionSheetView::tapped(ui::Point rootPoint) {
  // The tap arrives in root coordinates and is converted to the panel's own before the inside
  // test.
  ui::Point inPanel = backGroundView_->convertPointFrom(rootPoint, nullptr);
  if (backGroundView_->pointInside(inPanel)) return;
  tappedCancel();
}

void ActionSheetView::BtnClick(const ui::Button& button) {
  // Tag 202 in the grid, or 102 in the list, gives index 2.
  long index = button.tag() - (showtype_ == 0 ? 200 : 100);
  // Closing starts before the block runs, so the block may already put up something else.
  tappedCancel();
  if (btnClick_) btnClick_(index);
}

void ActionSheetView::tappedCancel() {
  // A second call during the fade returns here, so the animation and the removal are started once.
  if (closing_) return;
  closing_ = true;
  ui::Size screen = ui::Screen::main().bounds().size;
  // The completion holds the sheet strongly, keeping it alive until it has left its superview even
  // if the caller lets go of it.
  auto self = shared_from_this();
  ui::Animation::animate(
      kSlide,
      [&] {
        backGroundView_->setFrame({0, screen.height, screen.width, 0});
        setAlpha(0);
      },
      [self](bool) { self->removeFromSuperview(); });
}

}  // namespace qvb
