#pragma once
// An alert or action sheet. Presented, it is traced with its title, message
// and buttons; a test taps a button by title or index, which dismisses the
// alert and then runs the button's handler.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/AlertAction.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

namespace qvb::ui {

class AlertController : public ViewController {
 public:
  enum class Style { ActionSheet, Alert };

  AlertController(std::string title, std::string message, Style style);
  static std::shared_ptr<AlertController> make(std::string title, std::string message,
                                               Style style = Style::Alert) {
    return std::make_shared<AlertController>(std::move(title), std::move(message), style);
  }
  std::string className() const override { return "UIAlertController"; }

  const std::string& message() const { return message_; }
  void setMessage(std::string m) { message_ = std::move(m); }
  Style preferredStyle() const { return style_; }
  // An alert always floats over its presenter; other styles are ignored.
  void setModalPresentationStyle(ModalPresentationStyle) override {}

  // A second cancel-style action is refused (logged), as the platform does.
  void addAction(AlertAction action);
  const std::vector<AlertAction>& actions() const { return actions_; }
  std::vector<std::string> actionTitles() const;

  // Alert style only; the handler configures the new field.
  void addTextField(const std::function<void(TextField&)>& configure = {});
  const std::vector<std::shared_ptr<TextField>>& textFields() const { return textFields_; }

  // A person taps a button. False (and logged) when the alert is not shown,
  // no button has that title or index, or the button is disabled.
  bool tapAction(std::string_view title);
  bool tapActionAt(std::size_t index);

 protected:
  std::string presentationEvent(bool animated) const override;

 private:
  std::string message_;
  Style style_;
  std::vector<AlertAction> actions_;
  std::vector<std::shared_ptr<TextField>> textFields_;
};

using AlertControllerPtr = std::shared_ptr<AlertController>;

}  // namespace qvb::ui
