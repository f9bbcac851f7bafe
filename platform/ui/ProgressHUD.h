#pragma once
// A heads-up over a view: a box in its middle holding a text, a smaller
// details text under it, and in custom-view mode a view of the caller's
// above them (an animated image, say); the whole view is covered while it
// shows. Shown, it is traced `hud "TEXT"` (with ` details "DETAILS"` and
// ` image "FILE"` for a custom image view when there are some); when it starts
// to hide, `hud hide "TEXT"`. The view it covers owns it. Main thread only.

#include <memory>
#include <string>

#include "ui/Label.h"
#include "ui/View.h"

namespace qvb::ui {

class ProgressHUD : public View {
 public:
  // Indeterminate: a spinner above the texts; Text: the texts alone;
  // CustomView: customView() above the texts.
  enum class Mode { Indeterminate, Text, CustomView };
  // How showing and hiding animate: alpha alone, or alpha with the box
  // growing in and shrinking out (headless, the same final values).
  enum class AnimationType { Fade, Zoom };

  // How long showing and hiding fade, when animated.
  static constexpr double kFadeDuration = 0.3;
  // The size of the spinner of the indeterminate mode.
  static constexpr double kIndicatorSize = 37;

  // A heads-up for `view`, filling its bounds, not yet added nor shown: set
  // it up, add it over the view and showAnimated().
  explicit ProgressHUD(Rect frame);

  // A text-only heads-up added over `view` and shown.
  static std::shared_ptr<ProgressHUD> showText(View& view, std::string text, bool animated);
  // An indeterminate heads-up added over `view` and shown.
  static std::shared_ptr<ProgressHUD> showHUDAddedTo(View& view, bool animated);
  // Hides every heads-up directly over `view` that shows and is not hiding
  // yet, each with its own removeFromSuperViewOnHide; how many there were.
  static int hideAllHUDsForView(View& view, bool animated);

  std::string className() const override { return "ProgressHUD"; }

  Mode mode() const { return mode_; }
  void setMode(Mode mode);
  AnimationType animationType() const { return animationType_; }
  void setAnimationType(AnimationType type) { animationType_ = type; }

  // The box and what it holds, for tests and layout.
  const View& box() const { return *box_; }
  const Label& label() const { return *label_; }
  const Label& detailsLabel() const { return *details_; }
  // The spinner of the indeterminate mode; hidden in the other modes.
  const View& indicator() const { return *indicator_; }

  const std::string& text() const { return label_->text(); }
  void setText(std::string text);
  const Color& labelColor() const { return label_->textColor(); }
  void setLabelColor(Color color) { label_->setTextColor(color); }
  const std::string& detailsText() const { return details_->text(); }
  void setDetailsText(std::string text);
  const Color& detailsColor() const { return details_->textColor(); }
  void setDetailsColor(Color color) { details_->setTextColor(color); }

  // Shown above the texts in CustomView mode; kept at its own size.
  const std::shared_ptr<View>& customView() const { return customView_; }
  void setCustomView(std::shared_ptr<View> view);

  // The box's colour (default black at 0.8 alpha) and corner radius.
  Color boxColor() const { return box_->backgroundColor(); }
  void setBoxColor(Color color) { box_->setBackgroundColor(color); }
  double boxCornerRadius() const { return box_->cornerRadius(); }
  void setBoxCornerRadius(double radius) { box_->setCornerRadius(radius); }
  // Space between the box's edge and what it holds (default 20).
  double margin() const { return margin_; }
  void setMargin(double margin);
  // Space between the custom view or spinner, the text and the details
  // (default 4).
  double labelSpacing() const { return spacing_; }
  void setLabelSpacing(double spacing);
  // Width added to the box beyond what it holds (default 0).
  double extraWidth() const { return extraWidth_; }
  void setExtraWidth(double width);
  // The box is never smaller than this (default 0 × 0).
  Size minSize() const { return minSize_; }
  void setMinSize(Size size);

  // Whether hiding also takes it out of the view tree (once any fade ends).
  bool removeFromSuperViewOnHide() const { return removeOnHide_; }
  void setRemoveFromSuperViewOnHide(bool remove) { removeOnHide_ = remove; }

  // Shows it in its superview (fading in over kFadeDuration when animated)
  // and traces it; a hide in progress or waiting for its delay is called
  // off. Nothing while it has no superview.
  void showAnimated(bool animated);
  // Hides it after `afterDelay` seconds on the main run loop; nothing when
  // it is hidden by then, has left the tree, or was shown again since.
  void hideAnimated(bool animated, double afterDelay = 0);
  // Shown and not hiding.
  bool isShowing() const { return !isHidden() && !hiding_ && superview(); }

  void layoutSubviews() override;

 private:
  void hideNow(bool animated, unsigned generation);
  std::string traceText() const;

  std::shared_ptr<View> box_;
  std::shared_ptr<View> indicator_;
  std::shared_ptr<Label> label_;
  std::shared_ptr<Label> details_;
  std::shared_ptr<View> customView_;
  Mode mode_ = Mode::Indeterminate;
  AnimationType animationType_ = AnimationType::Fade;
  double margin_ = 20;
  double spacing_ = 4;
  double extraWidth_ = 0;
  Size minSize_{0, 0};
  bool removeOnHide_ = false;
  bool hiding_ = false;
  // Counts shows: a delayed hide meant for an earlier show does nothing.
  unsigned generation_ = 0;
};

}  // namespace qvb::ui
