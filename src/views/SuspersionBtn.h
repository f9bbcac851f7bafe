#pragma once
// The floating button: floats over the container's content, follows a drag
// and, at every layout pass, settles against the nearer side edge or just
// inside the top or bottom margin. Traced as "floatButton". Main thread.

#include <memory>

#include "ui/Button.h"
#include "ui/PanGestureRecognizer.h"

namespace qvb {

class SuspersionBtn : public ui::Button {
 public:
  static constexpr const char* kIdentifier = "floatButton";
  static constexpr double kSnapDuration = 0.2;

  SuspersionBtn();
  static std::shared_ptr<SuspersionBtn> buttonWithType(ui::ButtonType type);
  std::string className() const override { return "SuspersionBtn"; }

  // The owner (not kept: it owns the button) and the view in whose coordinates drags are measured.
  void setTarget(std::weak_ptr<void> target) { target_ = std::move(target); }
  void setSuperView(ui::ViewPtr view) { superView_ = std::move(view); }
  const ui::ViewPtr& superView() const { return superView_; }

  // A pan moves the centre by its translation; letting go asks for a layout
  // pass, which snaps.
  void addPanGestureRecognizer();
  const std::shared_ptr<ui::PanGestureRecognizer>& pan() const { return pan_; }

  // Snapping only: the owner lays out the image view.
  void layoutSubviews() override;

  // Where a button with `frame` settles on a screen of `screen` points.
  static ui::Point snappedOrigin(const ui::Rect& frame, ui::Size screen, bool notched);

 private:
  void dragged(ui::GestureRecognizer& recognizer);

  std::weak_ptr<void> target_;
  ui::ViewPtr superView_;
  std::shared_ptr<ui::PanGestureRecognizer> pan_;
};

}  // namespace qvb
