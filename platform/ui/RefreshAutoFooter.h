#pragma once
// The refresh kit's automatic footer: a bar just below the content of its
// scroll view that loads the next page. It begins (idle only) when it comes
// wholly into view while the content moves towards its end, when a drag on
// content shorter than the view ends pulled up, or when it is tapped; never
// while loading or after the last page. Its owner forwards the scroll
// view's offset changes and drags and calls contentSizeDidChange() after
// the content changed. Trace: "refresh footer TEXT" at each state change.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "ui/Control.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

namespace qvb::ui {

class RefreshAutoFooter : public Control {
  struct Passkey {};

 public:
  static constexpr double kHeight = 44;
  enum class State { Idle, Refreshing, NoMoreData };

  // footerWithRefreshingTarget:refreshingAction: the target's action as one call.
  static std::shared_ptr<RefreshAutoFooter> footerWithRefreshingTarget(
      std::function<void()> refreshingAction);
  RefreshAutoFooter(Passkey, std::function<void()> refreshingAction);
  std::string className() const override { return "RefreshAutoFooter"; }

  // Puts the footer below `scrollView`'s content and makes room for it in
  // the bottom inset; the scroll view holds it as a subview.
  void attachTo(ScrollView& scrollView);

  void setTitle(State state, std::string title);
  const std::string& title(State state) const;
  const std::shared_ptr<Label>& stateLabel() const { return label_; }
  State state() const { return state_; }
  bool isRefreshing() const { return state_ == State::Refreshing; }

  // Idle only: goes to loading and calls the action once.
  void beginRefreshing();
  // Back to idle, from loading or from the end of the data.
  void endRefreshing();
  void endRefreshingWithNoMoreData();
  void resetNoMoreData() { endRefreshing(); }

  // The owner's forwards of its scroll view's events.
  void scrollViewContentOffsetDidChange();
  void scrollViewDidEndDragging();
  void contentSizeDidChange();

  void layoutSubviews() override;

 private:
  void setState(State state);
  void place();
  ScrollView* scrollView() const;

  std::function<void()> action_;
  State state_ = State::Idle;
  std::string titles_[3];
  std::shared_ptr<Label> label_;
  std::weak_ptr<View> scrollView_;
  double lastOffsetY_ = 0;
};

}  // namespace qvb::ui
