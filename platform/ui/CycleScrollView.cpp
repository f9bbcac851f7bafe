#include "ui/CycleScrollView.h"

#include "ui/ImageLoader.h"

namespace qvb::ui {

void CycleScrollView::setImageURLStringsGroup(std::vector<std::string> urls) {
  for (const auto& view : views_) view->removeFromSuperview();
  views_.clear();
  urls_ = std::move(urls);
  for (const auto& url : urls_) {
    auto view = std::make_shared<ImageView>();
    view->setClipsToBounds(true);
    addSubview(view);
    views_.push_back(view);
    ImageLoader::shared().setImage(view, url, placeholder_);
  }
  setNeedsLayout();
  layoutSubviews();
}

void CycleScrollView::testTapItem(std::size_t index) {
  if (index < views_.size() && tap_) tap_(index);
}

void CycleScrollView::layoutSubviews() {
  const Size size = bounds().size;
  for (std::size_t i = 0; i < views_.size(); ++i)
    views_[i]->setFrame({size.width * static_cast<double>(i), 0, size.width, size.height});
}

}  // namespace qvb::ui
