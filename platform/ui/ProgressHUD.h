#pragma once
// A heads-up over a view: a text in a box, the whole view covered while it
// shows. Shown, it is traced `hud "TEXT"`; when it starts to hide,
// `hud hide "TEXT"`. The view it covers owns it. Main thread only.

#include <memory>
#include <string>

#include "ui/Label.h"
#include "ui/View.h"

namespace qvb::ui {

class ProgressHUD : public View {
 public:
  // How long showing and hiding fade, when animated.
  static constexpr double kFadeDuration = 0.3;

  // A text-only heads-up added over `view`, filling its bounds.
  static std::shared_ptr<ProgressHUD> showText(View& view, std::string text, bool animated);

  std::string className() const override { return "ProgressHUD"; }
  const Label& label() const { return *label_; }
  const std::string& text() const { return label_->text(); }

  // Whether hiding also takes it out of the view tree (once any fade ends).
  bool removeFromSuperViewOnHide() const { return removeOnHide_; }
  void setRemoveFromSuperViewOnHide(bool remove) { removeOnHide_ = remove; }
  // Hides it after `afterDelay` seconds on the main run loop; nothing when
  // it is hidden by then or has left the tree.
  void hideAnimated(bool animated, double afterDelay = 0);

  void layoutSubviews() override;

  explicit ProgressHUD(Rect frame);

 private:
  void hideNow(bool animated);

  std::shared_ptr<Label> label_;
  bool removeOnHide_ = false;
  bool hiding_ = false;
};

}  // namespace qvb::ui
