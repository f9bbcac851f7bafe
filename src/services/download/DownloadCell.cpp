/*
 * Builds a download row in code and slides its content left to uncover a panel at the right edge.
 * The constant of `right` is the one record of how far it is open: gestures, selection and
 * reDownload change it, and layoutSubviews turns it into the position of slideView. Gestures first
 * pass the Gate, which asks the delegate. The delegate is held weakly; once it is gone, gestures
 * are refused and notices are dropped.
 */
#include "services/download/DownloadCell.h"

#include <algorithm>

#include "ui/Animation.h"

namespace qvb {

// The cell's answer to its own recognisers; held by the cell, so the
// recognisers' weak reference to it ends with the cell.
class DownloadCell::Gate : public ui::GestureRecognizerDelegate {
 public:
  explicit Gate(DownloadCell& cell) : cell_(cell) {}
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& g) override {
    if (!cell_.delegateAllowsPanel()) return false;
    // A pan begins only when purely horizontal: 5 across and 1 down is refused.
    if (auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&g))
      return pan->translationInView(g.view()).y == 0;
    return true;
  }

 private:
  DownloadCell& cell_;
};

std::shared_ptr<DownloadCell> DownloadCell::loadFromNib(const std::string& reuseIdentifier) {
  auto cell = std::make_shared<DownloadCell>(reuseIdentifier);
  cell->setFrame(ui::Rect(0, 0, 375, 60));
  cell->slideView = std::make_shared<ui::View>(ui::Rect(0, 0, 375, 60));
  cell->right = std::make_shared<ui::LayoutConstraint>(0, "right");
  cell->right->setView(cell);
  cell->progressView = std::make_shared<ui::ProgressView>(ui::Rect(60, 50, 250, 2));
  cell->nameLabel = std::make_shared<ui::Label>(ui::Rect(60, 8, 250, 20));
  cell->stateLabel = std::make_shared<ui::Label>(ui::Rect(60, 30, 150, 16));
  cell->progressLabel = std::make_shared<ui::Label>(ui::Rect(215, 30, 95, 16));
  cell->fileTypeImage = std::make_shared<ui::ImageView>(ui::Rect(10, 10, 40, 40));
  cell->loadStateImage = std::make_shared<ui::ImageView>(ui::Rect(325, 15, 30, 30));
  cell->progress = std::make_shared<ui::CircularProgressView>(ui::Rect(325, 15, 30, 30));
  cell->contentView()->addSubview(cell->slideView);
  for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
           cell->progressView, cell->nameLabel, cell->stateLabel, cell->progressLabel, cell->fileTypeImage,
           cell->loadStateImage, cell->progress})
    cell->slideView->addSubview(v);
  // The views must exist by now: awakeFromNib styles progress and adds the recognisers to
  // slideView.
  cell->awakeFromNib();
  cell->layoutIfNeeded();
  return cell;
}

void DownloadCell::awakeFromNib() {
  progress->setLineWidth(2);
  progress->setBorderWidth(0.5);
  progress->setFillOnTouch(false);
  progress->setBorderColor(ui::Color::rgb255(202, 202, 202));
  progress->setTintColor(ui::Color::rgb255(107, 194, 251));

  gate_ = std::make_shared<Gate>(*this);
  pan_ = std::make_shared<ui::PanGestureRecognizer>(
      [this](ui::GestureRecognizer& g) { handlePan(static_cast<ui::PanGestureRecognizer&>(g)); },
      "handlePan:");
  pan_->setDelegate(gate_);
  swipe_ = std::make_shared<ui::SwipeGestureRecognizer>(
      [this](ui::GestureRecognizer&) { showRightBtn(true); }, "handleSwipeFrom:");
  swipe_->setDirection(ui::SwipeDirection::Left);
  // The swipe asks too: a delegate that keeps the panel shut means it.
  swipe_->setDelegate(gate_);
  tap_ = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { handleTapFrom(); },
                                                    "handleTapFrom:");
  tap_->setDelegate(gate_);
  slideView->addGestureRecognizer(pan_);
  slideView->addGestureRecognizer(swipe_);
  slideView->addGestureRecognizer(tap_);
}

bool DownloadCell::delegateAllowsPanel() {
  auto d = delegate.lock();
  return d && d->DownloadCellShouldShowRightBtn(*this);
}

void DownloadCell::handlePan(ui::PanGestureRecognizer& pan) {
  // A closed panel asks the delegate at each step; one already partly open follows the finger
  // without asking.
  if (right->constant() == 0 && !delegateAllowsPanel()) return;
  double moved = pan.translationInView(this).x;
  // Moving left makes moved negative and opens the panel further: from 10, a move of -4 gives 14,
  // and a move of 20 stops at 0.
  right->setConstant(std::clamp(right->constant() - moved, 0.0, kPanelWidth));
  // Reset so that the next call sees only new movement; otherwise the whole drag so far would be
  // applied again each time.
  pan.setTranslation({0, 0}, this);
  setNeedsLayout();
  // Letting go settles the panel: more than half opens it, half or less shuts it.
  if (pan.state() == ui::GestureState::Ended || pan.state() == ui::GestureState::Cancelled)
    showRightBtn(right->constant() > kPanelWidth / 2);
}

void DownloadCell::handleTapFrom() {
  // Exact equality works here because the clamp and showRightBtn both store kPanelWidth itself.
  if (right->constant() == kPanelWidth) {
    showRightBtn(false);
  } else if (auto d = delegate.lock()) {
    d->DownloadCellSelecteCell(*this);
  }
}

void DownloadCell::showRightBtn(bool open) {
  // The delegate is told before the animation starts, even when the panel is already in the wanted
  // state.
  if (auto d = delegate.lock()) {
    if (open)
      d->DownloadCellShowRightBtn(*this);
    else
      d->DownloadCellHiddenRightBtn(*this);
  }
  ui::Animation::animate(0.3, [this, open] {
    right->setConstant(open ? kPanelWidth : 0);
    layoutIfNeeded();
  });
}

void DownloadCell::deletefile() {
  if (auto d = delegate.lock()) d->DownloadCellDeleteCell(*this);
}

void DownloadCell::reDownload() {
  if (auto d = delegate.lock()) d->DownloadCellHiddenRightBtn(*this);
  // The cell may be gone when the animation ends. The weak reference lets the completion drop the
  // request then, instead of keeping the cell alive.
  std::weak_ptr<ui::View> weak = weak_from_this();
  ui::Animation::animate(
      0.3,
      [this] {
        right->setConstant(0);
        layoutIfNeeded();
      },
      [weak](bool) {
        auto self = std::static_pointer_cast<DownloadCell>(weak.lock());
        if (!self) return;
        if (auto d = self->delegate.lock()) d->DownloadCellReDownloadCell(*self);
      });
}

void DownloadCell::setSelected(bool selected, bool animated) {
  // right is null until loadFromNib fills it, so a selection before that must not touch it.
  if (selected && right && right->constant() != 0) showRightBtn(false);
  ui::TableViewCell::setSelected(selected, animated);
}

void DownloadCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  // A constant of 40 puts the view at x = -40 with its width unchanged, which uncovers 40 points
  // at the right.
  if (slideView && right)
    slideView->setFrame(ui::Rect(-right->constant(), 0, bounds().size.width, bounds().size.height));
}

}  // namespace qvb
