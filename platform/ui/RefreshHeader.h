#pragma once
// The pull-to-refresh kit's header: a view just above its scroll view's
// content with three states. A pull (offset above the top) is idle, one past
// the header's height is pulling and starts refreshing, which calls the
// action once; endRefreshing() goes back to idle. A subclass changes the
// look through three hooks: prepare() once after it is made, placeSubviews()
// at every layout pass, stateDidChange() after each real change of state.
// Main thread.

#include <functional>
#include <memory>
#include <utility>

#include "ui/View.h"

namespace qvb::ui {

class RefreshHeader : public View {
 public:
  enum class State { Idle, Pulling, Refreshing };
  static constexpr double kDefaultHeight = 54;

  // A header of class T (made from `args`), its set-up hook run and its
  // subviews placed.
  template <class T, class... Args>
  static std::shared_ptr<T> make(Args&&... args) {
    auto header = std::make_shared<T>(std::forward<Args>(args)...);
    RefreshHeader& kit = *header;
    kit.prepare();
    kit.placeSubviews();
    return header;
  }

  std::string className() const override { return "RefreshHeader"; }

  // The scroll view's vertical content offset changed.
  void scrollViewContentOffsetDidChange(double offsetY);
  // Starts refreshing and calls the action; nothing while refreshing.
  void beginRefreshing();
  void endRefreshing();
  bool isRefreshing() const { return state_ == State::Refreshing; }
  State state() const { return state_; }
  // A change to the state the header already has does nothing.
  void setState(State state);

  void layoutSubviews() override { placeSubviews(); }

 protected:
  RefreshHeader(std::function<void()> refreshingAction, double height);
  virtual void prepare() {}
  virtual void placeSubviews() {}
  virtual void stateDidChange(State /*from*/) {}

 private:
  std::function<void()> action_;
  State state_ = State::Idle;
};

}  // namespace qvb::ui
