#include "web/PageScrollView.h"

#include <algorithm>
#include <utility>

namespace qvb::web {

PageScrollView::PageScrollView(std::function<void(ui::Point)> scrollPage)
    : scrollPage_(std::move(scrollPage)) {}

void PageScrollView::follow(ui::Point offset) {
  if (offset == contentOffset()) return;
  // Consumed by the first change, which is this one: contentOffsetDidChange
  // runs before the delegate, so an offset the delegate sets from inside
  // still reaches the page.
  following_ = true;
  setContentOffset(offset);
  following_ = false;
}

void PageScrollView::contentOffsetDidChange() {
  if (following_) {
    following_ = false;
    return;
  }
  ui::Point offset = contentOffset();
  if (scrollPage_) scrollPage_({std::max(0.0, offset.x), std::max(0.0, offset.y)});
}

void PageScrollView::pageDidScroll(ui::Point offset, ui::Size contentSize) {
  setContentSize(contentSize);
  // A page resting at its top does not end a pull.
  if (contentOffset().y < 0 && offset.y <= 0) offset.y = contentOffset().y;
  follow(offset);
}

bool PageScrollView::userDidScroll(double dy) {
  if (!isDragging()) beginDragging();
  double y = contentOffset().y;
  bool pulling = y < 0 || (y == 0 && dy < 0);
  if (dy == 0 || !pulling) return false;
  follow({contentOffset().x, std::min(0.0, y + dy)});
  return true;
}

void PageScrollView::userDidEndScrolling() {
  if (!isDragging()) return;
  bool pulled = contentOffset().y < 0;
  endDragging(pulled);
  if (pulled) follow({contentOffset().x, 0});
  endDecelerating();
}

}  // namespace qvb::web
