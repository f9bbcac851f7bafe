#include "views/MyDIYHeader.h"

#include <utility>

namespace qvb {

std::shared_ptr<MyDIYHeader> MyDIYHeader::headerWithRefreshingTarget(std::function<void()> refreshingAction) {
  return std::make_shared<MyDIYHeader>(Passkey{}, std::move(refreshingAction));
}

MyDIYHeader::MyDIYHeader(Passkey, std::function<void()> refreshingAction)
    : ui::View(ui::Rect(0, -kHeight, 0, kHeight)), action_(std::move(refreshingAction)) {}

void MyDIYHeader::scrollViewContentOffsetDidChange(double offsetY) {
  if (offsetY < -kHeight) beginRefreshing();
}

void MyDIYHeader::attachTo(ui::ScrollView& scrollView) {
  setFrame({0, -kHeight, scrollView.bounds().width(), kHeight});
  scrollView.addSubview(shared_from_this());
}

void MyDIYHeader::beginRefreshing() {
  if (refreshing_) return;
  refreshing_ = true;
  // The action may end refreshing at once; keep it alive while it runs.
  auto action = action_;
  if (action) action();
}

void MyDIYHeader::endRefreshing() { refreshing_ = false; }

}  // namespace qvb
