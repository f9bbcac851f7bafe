/*
 * Turns scroll offsets into header states and runs the refresh action; while refreshing, offsets
 * are ignored until endRefreshing().
 */
#include "ui/RefreshHeader.h"

namespace qvb::ui {

RefreshHeader::RefreshHeader(std::function<void()> refreshingAction, double height)
    : View(Rect(0, -height, 0, height)), action_(std::move(refreshingAction)) {}

void RefreshHeader::setState(State state) {
  if (state == state_) return;
  const State from = state_;
  state_ = state;
  stateDidChange(from);
}

void RefreshHeader::scrollViewContentOffsetDidChange(double offsetY) {
  if (isRefreshing()) return;
  if (offsetY < -height()) {
    // Pulling is set first so that stateDidChange() sees both steps. With a height of 54, -54
    // stays idle and -55 starts refreshing.
    setState(State::Pulling);
    beginRefreshing();
  } else {
    setState(State::Idle);
  }
}

void RefreshHeader::beginRefreshing() {
  if (isRefreshing()) return;
  setState(State::Refreshing);
  // The action may end refreshing, or drop the header, at once: keep a copy.
  auto action = action_;
  if (action) action();
}

void RefreshHeader::endRefreshing() { setState(State::Idle); }

}  // namespace qvb::ui
