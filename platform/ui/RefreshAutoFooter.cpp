/*
 * Drives a load-more bar through three states, Idle, Refreshing and NoMoreData, and keeps it
 * placed under the scroll view's content. Offset changes, ended drags and taps all lead to
 * beginRefreshing(), which acts only when idle, so whoever supplies the action must call an end
 * method before the next load can start. The scroll view is held weakly, and the scroll handlers
 * do nothing once it is gone.
 */
#include "ui/RefreshAutoFooter.h"

#include <utility>

#include "foundation/Log.h"

namespace qvb::ui {

std::shared_ptr<RefreshAutoFooter> RefreshAutoFooter::footerWithRefreshingTarget(
    std::function<void()> refreshingAction) {
  return std::make_shared<RefreshAutoFooter>(Passkey{}, std::move(refreshingAction));
}

RefreshAutoFooter::RefreshAutoFooter(Passkey, std::function<void()> refreshingAction)
    : Control(Rect(0, 0, 0, kHeight)),
      action_(std::move(refreshingAction)),
      titles_{"点击或者上拉刷新", "加载中 ...", "没有更多"},
      label_(std::make_shared<Label>()) {
  setAccessibilityIdentifier("RefreshAutoFooter");
  label_->setFont(Font::systemFont(14));
  label_->setTextColor(Color::black());
  label_->setTextAlignment(TextAlignment::Center);
  label_->setText(titles_[0]);
  addSubview(label_);
  addTarget(
      ControlEvent::TouchUpInside, [this](Control&) { beginRefreshing(); }, "beginRefreshing");
}

void RefreshAutoFooter::attachTo(ScrollView& scrollView) {
  // Attaching again to the same scroll view must not raise the bottom inset a second time, from 44
  // to 88.
  if (this->scrollView() == &scrollView) return;
  scrollView_ = scrollView.weak_from_this();
  EdgeInsets inset = scrollView.contentInset();
  inset.bottom += kHeight;
  scrollView.setContentInset(inset);
  scrollView.addSubview(shared_from_this());
  lastOffsetY_ = scrollView.contentOffset().y;
  place();
}

ScrollView* RefreshAutoFooter::scrollView() const {
  auto view = scrollView_.lock();
  return view ? static_cast<ScrollView*>(view.get()) : nullptr;
}

void RefreshAutoFooter::setTitle(State state, std::string title) {
  // The titles are indexed by the enum's value, so the order of State and of the constructor's
  // default titles must match.
  titles_[static_cast<int>(state)] = std::move(title);
  if (state == state_) label_->setText(titles_[static_cast<int>(state)]);
}

const std::string& RefreshAutoFooter::title(State state) const { return titles_[static_cast<int>(state)]; }

void RefreshAutoFooter::setState(State state) {
  if (state == state_) return;
  state_ = state;
  label_->setText(title(state));
  fnd::trace("refresh footer " + label_->text());
}

void RefreshAutoFooter::beginRefreshing() {
  if (state_ != State::Idle) return;
  // The state changes before the action runs: an action that ends refreshing at once then leaves
  // the footer idle, and a nested call is ignored.
  setState(State::Refreshing);
  if (action_) action_();
}

void RefreshAutoFooter::endRefreshing() { setState(State::Idle); }

void RefreshAutoFooter::endRefreshingWithNoMoreData() { setState(State::NoMoreData); }

void RefreshAutoFooter::contentSizeDidChange() { place(); }

void RefreshAutoFooter::layoutSubviews() { label_->setFrame(bounds()); }

void RefreshAutoFooter::place() {
  ScrollView* s = scrollView();
  if (!s) return;
  setFrame({0, s->contentSize().height, s->width(), kHeight});
  label_->setFrame(bounds());
}

void RefreshAutoFooter::scrollViewContentOffsetDidChange() {
  ScrollView* s = scrollView();
  if (!s) return;
  const double y = s->contentOffset().y;
  const bool towardsEnd = y > lastOffsetY_;
  // Stored before the early returns below, so the direction is right for the next change even when
  // this one starts nothing.
  lastOffsetY_ = y;
  place();
  if (state_ != State::Idle || !towardsEnd) return;
  const double content = s->contentSize().height;
  // Content shorter than the view begins on a drag that ends pulled up.
  if (s->contentInset().top + content <= s->height()) return;
  // The bar's lower edge must be in view: with content 1000 high in a view of 600, loading begins
  // at an offset of 444.
  if (y + s->height() >= content + kHeight) beginRefreshing();
}

void RefreshAutoFooter::scrollViewDidEndDragging() {
  ScrollView* s = scrollView();
  if (!s || state_ != State::Idle) return;
  if (s->contentInset().top + s->contentSize().height > s->height()) return;
  // At rest the offset equals minus the top inset. With an inset of 64, a drag ending at -50
  // begins loading, while one ending at -64 or pulled down to -80 does not.
  if (s->contentOffset().y > -s->contentInset().top) beginRefreshing();
}

}  // namespace qvb::ui
