#pragma once
// The pull-to-refresh header of the native pages and of every web view: the
// kit's header with its own look, the app-bundle animated picture
// "refresh.gif" and, when "refreshType" is "0", a state text beside it. It
// sits just above the content of its scroll view (ScrollView::setRefreshHeader).
// Main thread.

#include <functional>
#include <memory>
#include <string>

#include "ui/Geometry.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/RefreshHeader.h"
#include "ui/View.h"

namespace qvb {

class MyDIYHeader : public ui::RefreshHeader {
  struct Passkey {};

 public:
  static constexpr double kHeight = 50;

  // headerWithRefreshingTarget:refreshingAction: the target's action as one call.
  static std::shared_ptr<MyDIYHeader> headerWithRefreshingTarget(std::function<void()> refreshingAction);

  MyDIYHeader(Passkey, std::function<void()> refreshingAction);
  std::string className() const override { return "MyDIYHeader"; }

  const std::shared_ptr<ui::ImageView>& headerImage() const { return headerImage_; }
  const std::shared_ptr<ui::Label>& label() const { return label_; }
  // The size of "refresh.gif" in points, once it has been decoded; zero
  // before and without it.
  ui::Size imageSize() const { return imageSize_; }
  // Places the decoded "refresh.gif".
  void showPicture(const ui::ImagePtr& image);

 protected:
  void prepare() override;
  void placeSubviews() override;
  void stateDidChange(State from) override;

 private:
  std::shared_ptr<ui::ImageView> headerImage_;
  std::shared_ptr<ui::Label> label_;
  ui::Size imageSize_;
  bool showsText_ = false;
};

}  // namespace qvb
