#pragma once
// The pull-to-refresh header of a page. It sits just above the content of
// the scroll view it belongs to; a pull past its height starts refreshing,
// which calls the action once and shows the refreshing state until
// endRefreshing().

#include <functional>
#include <memory>
#include <string>

#include "ui/ScrollView.h"
#include "ui/View.h"

namespace qvb {

class MyDIYHeader : public ui::View {
  struct Passkey {};

 public:
  static constexpr double kHeight = 54;

  // headerWithRefreshingTarget:refreshingAction: the target's action as one call.
  static std::shared_ptr<MyDIYHeader> headerWithRefreshingTarget(std::function<void()> refreshingAction);

  MyDIYHeader(Passkey, std::function<void()> refreshingAction);
  std::string className() const override { return "MyDIYHeader"; }

  // The scroll view's vertical content offset changed; a pull of more than
  // the header's height (offset below -kHeight) starts refreshing.
  void scrollViewContentOffsetDidChange(double offsetY);
  // Puts the header just above the scroll view's content.
  void attachTo(ui::ScrollView& scrollView);
  void beginRefreshing();
  void endRefreshing();
  bool isRefreshing() const { return refreshing_; }

 private:
  std::function<void()> action_;
  bool refreshing_ = false;
};

}  // namespace qvb
