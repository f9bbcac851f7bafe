#pragma once
// A button with a title, title colour, image and background image per
// state; the current ones follow its enabled, highlighted and selected state,
// falling back to the normal state's. Its title label and image view are
// placed by imageRectForContentRect / titleRectForContentRect, which
// subclasses override to lay the button out their way.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ui/Control.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace qvb::ui {

enum class ControlState { Normal, Highlighted, Disabled, Selected };
enum class ButtonType { Custom, System };

class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::Custom);
  explicit Button(Rect frame, ButtonType type = ButtonType::Custom);
  std::string className() const override { return "UIButton"; }

  ButtonType buttonType() const { return type_; }

  void setTitle(std::optional<std::string> title, ControlState state = ControlState::Normal);
  void setTitleColor(std::optional<Color> color, ControlState state = ControlState::Normal);
  void setImage(ImagePtr image, ControlState state = ControlState::Normal);
  void setBackgroundImage(ImagePtr image, ControlState state = ControlState::Normal);
  // The value set for exactly that state.
  std::optional<std::string> titleForState(ControlState state) const;
  std::optional<Color> titleColorForState(ControlState state) const;
  ImagePtr imageForState(ControlState state) const;
  ImagePtr backgroundImageForState(ControlState state) const;

  ControlState currentState() const;
  std::string currentTitle() const;
  Color currentTitleColor() const;
  ImagePtr currentImage() const;
  ImagePtr currentBackgroundImage() const;

  Label& titleLabel() { return *titleLabel_; }
  ImageView& imageView() { return *imageView_; }

  bool adjustsImageWhenHighlighted() const { return adjustsImage_; }
  void setAdjustsImageWhenHighlighted(bool a) { adjustsImage_ = a; }
  const EdgeInsets& contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(EdgeInsets in) {
    contentInsets_ = in;
    setNeedsLayout();
  }

  void setEnabled(bool e) override;
  void setSelected(bool s) override;
  void setHighlighted(bool h) override;

  Rect contentRectForBounds(const Rect& bounds) const { return insetRect(bounds, contentInsets_); }
  // The default: the image at its size, centred; the title over the content.
  virtual Rect imageRectForContentRect(const Rect& content) const;
  virtual Rect titleRectForContentRect(const Rect& content) const { return content; }

  void layoutSubviews() override;

 private:
  void refresh();
  template <class T>
  static std::optional<T> pick(const std::map<ControlState, T>& m, ControlState s) {
    auto it = m.find(s);
    if (it != m.end()) return it->second;
    return std::nullopt;
  }

  ButtonType type_;
  std::map<ControlState, std::string> titles_;
  std::map<ControlState, Color> titleColors_;
  std::map<ControlState, ImagePtr> images_;
  std::map<ControlState, ImagePtr> backgrounds_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  bool adjustsImage_ = true;
  EdgeInsets contentInsets_;
};

}  // namespace qvb::ui
