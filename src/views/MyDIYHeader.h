#pragma once
// The pull-to-refresh header of the native pages and of every web view: the
// app-bundle animated picture "refresh.gif" and, when "refreshType" is "0",
// a state text beside it. It sits just above the content of its scroll view
// (ScrollView::setRefreshHeader); a pull past its height starts refreshing,
// which calls the action once and shows the refreshing state until
// endRefreshing(). Main thread.

#include <functional>
#include <memory>
#include <string>

#include "ui/Geometry.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace qvb {

class MyDIYHeader : public ui::View {
  struct Passkey {};

 public:
  static constexpr double kHeight = 50;
  enum class State { Idle, Pulling, Refreshing };

  // headerWithRefreshingTarget:refreshingAction: the target's action as one call.
  static std::shared_ptr<MyDIYHeader> headerWithRefreshingTarget(std::function<void()> refreshingAction);

  MyDIYHeader(Passkey, std::function<void()> refreshingAction);
  std::string className() const override { return "MyDIYHeader"; }

  // The scroll view's vertical content offset changed: a pull (offset below
  // 0) shows the idle text, one past the header's height starts refreshing.
  void scrollViewContentOffsetDidChange(double offsetY);
  void beginRefreshing();
  void endRefreshing();
  bool isRefreshing() const { return state_ == State::Refreshing; }
  State state() const { return state_; }
  // A change to the state it already has does nothing.
  void setState(State state);

  const std::shared_ptr<ui::ImageView>& headerImage() const { return headerImage_; }
  const std::shared_ptr<ui::Label>& label() const { return label_; }
  // The size of "refresh.gif" in points, probed once; zero without it.
  ui::Size imageSize() const { return imageSize_; }

  void layoutSubviews() override;

 private:
  void placeSubviews();

  std::function<void()> action_;
  State state_ = State::Idle;
  std::shared_ptr<ui::ImageView> headerImage_;
  std::shared_ptr<ui::Label> label_;
  ui::Size imageSize_;
  bool showsText_ = false;
};

}  // namespace qvb
