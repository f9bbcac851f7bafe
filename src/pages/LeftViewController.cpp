#include "pages/LeftViewController.h"

#include "ui/Color.h"

namespace qvb {

LeftViewController::LeftViewController() = default;
LeftViewController::~LeftViewController() = default;

void LeftViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  contentView_ = std::make_shared<ui::View>();
  contentView_->setBackgroundColor(ui::Color::white());
  view()->addSubview(contentView_);
  layoutContentView();
}

const ui::ViewPtr& LeftViewController::contentView() {
  loadViewIfNeeded();
  return contentView_;
}

void LeftViewController::setContentViewX(double x) {
  contentViewX_ = x;
  if (isViewLoaded() && contentView_) contentView_->setX(x);
}

void LeftViewController::setStyle(long style) { style_ = style; }

void LeftViewController::setContenViewWidth(long width) {
  contenViewWidth_ = width < 0 ? 0 : width;
  if (isViewLoaded()) layoutContentView();
}

void LeftViewController::layoutContentView() {
  if (!contentView_) return;
  const auto& root = view();
  double width = contenViewWidth_ > 0 ? static_cast<double>(contenViewWidth_) : root->bounds().width();
  // Bounds and centre, so a transform the drawer set stays in force.
  contentView_->setBounds({0, 0, width, root->bounds().height()});
  contentView_->setCenter({width / 2, root->bounds().height() / 2});
  contentView_->setX(contentViewX_);
}

}  // namespace qvb
