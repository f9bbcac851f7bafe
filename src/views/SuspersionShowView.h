#pragma once
// The floating menu's popup: a 265-point panel of image-and-title buttons in
// rows over a backdrop, shown in a window of its own that is key while it
// shows. A button's tap runs its action once and closes the popup; with
// dismissal on, a tap on the backdrop closes it without an action. The panel
// is traced as "floatPanel". Main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace qvb {

// A button's look, applied when the popup shows; what is absent stays.
struct SuspersionButtonStyle {
  std::optional<ui::Color> backgroundColor, textColor, borderColor;
  std::optional<double> cornerRadius, borderWidth;
  std::optional<ui::Font> font;
};
using SuspersionButtonFormat = std::function<SuspersionButtonStyle()>;

class SuspersionShowButton : public ui::Button {
 public:
  // 0 image and title, 1 title only, 2 image only.
  enum Type : long { ImageAndTitle = 0, TitleOnly = 1, ImageOnly = 2 };
  static constexpr double kTitleWidth = 60;

  SuspersionShowButton() : ui::Button(ui::ButtonType::Custom) {}
  std::string className() const override { return "SuspersionShowButton"; }

  long subuttonType = ImageAndTitle;
  std::function<void()> actionBlock;
  std::optional<ui::Color> defaultBackgroundColor;
  SuspersionButtonFormat buttonFormatBlock;

  // As the plain button's, then one line of text and 60 points wide.
  void setTitle(std::optional<std::string> title, ui::ControlState state = ui::ControlState::Normal);
  // The background follows: darker while highlighted.
  void setHighlighted(bool highlighted) override;
  void parseConfig(const SuspersionButtonStyle& style);
  // Red, green and blue lowered by 0.2 (not below 0), alpha kept.
  static ui::Color darkerColorForColor(const ui::Color& color);

  // Icon on top, one line of title under it (see the .cpp).
  ui::Rect imageRectForContentRect(const ui::Rect& content) const override;
  ui::Rect titleRectForContentRect(const ui::Rect& content) const override;
};

class SuspersionShowView : public ui::ViewController {
 public:
  static constexpr const char* kIdentifier = "floatPanel";
  static constexpr double kFade = 0.3;

  // A popup 265 points wide that will show in a window of its own.
  static std::shared_ptr<SuspersionShowView> initWithNewWindow();
  std::string className() const override { return "SuspersionShowView"; }

  // A button of type 0 (an empty title makes it image-only, no image
  // title-only); its tap runs `action`, then hides the popup.
  std::shared_ptr<SuspersionShowButton> addCustomButtonTitle(const std::string& title,
                                                             const ui::ImagePtr& image,
                                                             std::function<void()> action);
  void setShouldDismissOnTapOutside(bool dismiss);
  // Shows the popup. With its own window the arguments are not used; without
  // one, `controller` hosts it.
  void showViewController(const std::shared_ptr<ui::ViewController>& controller,
                          const std::optional<std::string>& title, const ui::ImagePtr& image,
                          double duration);
  // Fades out and tears down; the previous key window is key again at once
  // and no button acts any more.
  void hideView();

  void viewWillLayoutSubviews() override;

  const ui::ViewPtr& contentView() const { return contentView_; }
  const std::shared_ptr<ui::ImageView>& backgroundView() const { return backgroundView_; }
  const std::shared_ptr<ui::Window>& alertWindow() const { return alertWindow_; }
  const std::vector<std::shared_ptr<SuspersionShowButton>>& inputs() const { return inputs_; }
  bool usingNewWindow() const { return usingNewWindow_; }
  double windowWidth = 265;
  double windowHeight = 70;
  double cornerRadius = 0;
  double backgroundOpacity = 0;
  bool shouldDismissOnTapOutside() const { return dismissOnTapOutside_; }
  SuspersionButtonFormat buttonFormatBlock;

 private:
  void build(bool ownWindow);
  std::shared_ptr<SuspersionShowView> self() {
    return std::static_pointer_cast<SuspersionShowView>(shared_from_this());
  }

  ui::ViewPtr contentView_;
  std::shared_ptr<ui::ImageView> backgroundView_;
  std::shared_ptr<ui::Window> alertWindow_;
  std::weak_ptr<ui::Window> previousWindow_;
  std::weak_ptr<ui::ViewController> rootViewController_;
  bool usingNewWindow_ = false;
  bool dismissOnTapOutside_ = false;
  bool hiding_ = false;
  std::shared_ptr<ui::TapGestureRecognizer> gestureRecognizer_;
  std::vector<std::shared_ptr<SuspersionShowButton>> inputs_;
};

}  // namespace qvb
