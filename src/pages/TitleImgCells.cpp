/*
 * Draws a title between two icons, one or more pictures and a subtitle, and reports the link of a
 * tapped picture. drawNavigationView builds a Panel of views from the model and starts the loads;
 * layoutPanel sets the frames at once and again as each icon load ends, since the other frames
 * depend on the icons' sizes. A tap goes through clickAction to report, which each cell class
 * forwards to its own delegate. Earlier views are not removed here, so the content view must be
 * emptied before each draw.
 */
#include "pages/TitleImgCells.h"

#include "pages/ColorFromHexText.h"
#include "pages/HomePictures.h"

namespace qvb {

namespace {
constexpr int kTagBase = 1000;
}

void TitleImgCellBase::drawNavigationView(const LayoutMetrics& m) {
  if (!model_) return;
  auto panel = std::make_shared<Panel>();
  panel_ = panel;
  ui::View& content = *contentView();
  panel->leftIcon = std::make_shared<ui::ImageView>(ui::Rect{0, 0, m.sW(20), m.sH(20)});
  panel->rightIcon = std::make_shared<ui::ImageView>(ui::Rect{0, 0, m.sW(20), m.sH(20)});
  panel->title = std::make_shared<ui::Label>();
  content.addSubview(panel->leftIcon);
  content.addSubview(panel->rightIcon);
  content.addSubview(panel->title);

  const auto& items = model_->itemModelArray;
  // Several pictures are made all or none: with pictures_ at 3 and two items, only the title,
  // icons and subtitle show. The single form gets its picture and button even without items,
  // because layoutPanel reads index 0 unchecked.
  const bool made = pictures_ == 1 || items.size() >= static_cast<std::size_t>(pictures_);
  for (int i = 0; made && i < pictures_; ++i) {
    auto picture = std::make_shared<ui::ImageView>();
    if (pictures_ > 1) picture->setBackgroundColor(ui::Color::rgb255(255, 0, 0));
    panel->pictures.push_back(picture);
    content.addSubview(picture);
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    if (pictures_ > 1) button->setTag(kTagBase + i);
    button->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control& sender) {
      if (auto* b = dynamic_cast<ui::Button*>(&sender)) clickAction(*b);
    });
    panel->buttons.push_back(button);
  }
  panel->subtitle = std::make_shared<ui::Label>();
  content.addSubview(panel->subtitle);

  // Icons show at their own size, at most sH(20) high, centred on the
  // title's line; a failed load collapses the icon. A panel alive is the
  // cell's current one: an older one went with its views.
  std::weak_ptr<Panel> weak = panel;
  auto iconDone = [this, weak, m](bool leftSide) {
    return [this, weak, m, leftSide](const ui::ImagePtr& image) {
      // Locked before this is used: a load that ends after the cell and its panel are gone stops
      // here.
      auto p = weak.lock();
      if (!p) return;
      (leftSide ? p->leftIcon : p->rightIcon)->setImage(image);
      const ui::Size size = image ? image->size() : ui::Size{};
      ui::Size shown = size;
      // Scales down in proportion: at a limit of 20, an image of 60 × 40 shows as 30 × 20. A
      // failed load has height 0 and so never reaches the division.
      if (size.height > m.sH(20)) shown = {m.sH(20) * size.width / size.height, m.sH(20)};
      (leftSide ? p->leftShown : p->rightShown) = shown;
      layoutPanel(*p, m);
    };
  };
  // Done before the loads start, so that it cannot come after an icon's own layout; both icons
  // still have their reserved box here.
  layoutPanel(*panel, m);
  setHomeImage(panel->leftIcon, model_->imgleft, nullptr, iconDone(true));
  setHomeImage(panel->rightIcon, model_->imgright, nullptr, iconDone(false));

  panel->title->setText(model_->title);
  panel->title->setFont(ui::Font::systemFont(m.sW(model_->titlesize)));
  panel->title->setTextColor(colorFromHexText(model_->titlecolor));
  panel->subtitle->setText(model_->subtitle);
  panel->subtitle->setFont(ui::Font::systemFont(m.sW(model_->subtitlesize)));
  panel->subtitle->setTextColor(colorFromHexText(model_->subtitlecolor));

  for (std::size_t i = 0; i < panel->pictures.size(); ++i)
    if (i < items.size()) setHomeImage(panel->pictures[i], items[i].imgurl);
  // The buttons lie over everything.
  for (const auto& button : panel->buttons) content.addSubview(button);
}

void TitleImgCellBase::layoutPanel(Panel& p, const LayoutMetrics& m) const {
  const double cellW = bounds().width();
  const double W = m.width;
  auto icon = [&](const std::optional<ui::Size>& shown, double x0) -> ui::Rect {
    // No size yet means the load is still running, and the icon keeps a fixed box. A failed load
    // has a zero size instead, so the title moves into its place.
    if (!shown) return {x0, m.sH(10), m.sW(20), m.sH(20)};
    // With scales of 1, an icon 12 high starts at 15 + 4 = 19 and is centred on 25, like the title
    // that runs from 10 to 40.
    return {x0, m.sH(15) + (m.sH(20) - shown->height) / 2, shown->width, shown->height};
  };
  const ui::Rect left = icon(p.leftShown, m.sW(10));
  ui::Rect right = icon(p.rightShown, 0);
  // Set only now because the right icon is placed by its right edge, which needs its width.
  right.origin.x = cellW - m.sW(10) - right.width();
  p.leftIcon->setFrame(left);
  p.rightIcon->setFrame(right);
  p.title->setFrame({left.maxX(), m.sH(10), right.x() - m.sW(10) - left.maxX(), m.sH(30)});

  double subtitleTop = 0;
  if (pictures_ == 1) {
    const double w = W - m.sW(30);
    const ui::Rect frame{m.sW(10), p.title->frame().maxY() + m.sH(10), w, w / 2};
    p.pictures[0]->setFrame(frame);
    p.buttons[0]->setFrame(frame);
    subtitleTop = frame.maxY();
  } else {
    // At a width of 375 and scales of 1, two pictures are (375 - 40) / 2 = 167.5 wide, and the
    // second starts at 20 + 167.5 = 187.5.
    const double s = (W - m.sW(pictures_ == 2 ? 40 : 50)) / pictures_;
    for (std::size_t i = 0; i < p.pictures.size(); ++i) {
      const auto n = static_cast<double>(i);
      // The row hangs from the left icon's bottom, not the title's, so it can shift when that icon
      // arrives: from 30 while loading to 25 after a failure, at scales of 1.
      const ui::Rect frame{m.sW(10) * (n + 1) + s * n, left.maxY() + m.sH(10), s, s};
      p.pictures[i]->setFrame(frame);
      p.buttons[i]->setFrame(frame);
    }
    // Counts the picture height even when no pictures were made, so the subtitle keeps its place.
    subtitleTop = left.maxY() + s + m.sH(10);
  }
  p.subtitle->setFrame({m.sW(10), subtitleTop, cellW - m.sW(20), m.sH(30)});
}

void TitleImgCellBase::clickAction(ui::Button& sender) {
  if (!model_) return;
  const auto& items = model_->itemModelArray;
  // The single picture's button carries no tag of ours, so the first item is taken directly.
  if (pictures_ == 1) {
    if (!items.empty()) report(items.front().link);
    return;
  }
  // Tag 1002 gives item 2. The list is read at the tap, not at the draw, so the index is checked
  // against it again.
  const int index = sender.tag() - kTagBase;
  if (index >= 0 && static_cast<std::size_t>(index) < items.size())
    report(items[static_cast<std::size_t>(index)].link);
}

// Like the two below, drops the link when the delegate has gone.
void TitleImgCollectionViewCell::report(const std::string& link) {
  if (auto d = delegate_.lock()) d->didSelectTitleImgViewItem(link);
}
void TitleImg2CollectionViewCell::report(const std::string& link) {
  if (auto d = delegate_.lock()) d->didSelectTitleImg2ViewItem(link);
}
void TitleImg3CollectionViewCell::report(const std::string& link) {
  if (auto d = delegate_.lock()) d->didSelectTitleImg3ViewItem(link);
}

}  // namespace qvb
