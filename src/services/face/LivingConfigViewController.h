#pragma once
// The liveness settings screen: one toggle button per action, one for "in
// order", a field for the count. It resets the settings each time it loads.
// Nothing in the app presents it yet.

#include <memory>
#include <vector>

#include "ui/Button.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

namespace qvb {

class LivingConfigViewController : public ui::ViewController, public ui::TextFieldDelegate {
 public:
  std::string className() const override { return "LivingConfigViewController"; }
  std::shared_ptr<ui::TextField> numTextField;
  // The action buttons, by action number (0 blink ... 6 shake), and the
  // order button.
  std::vector<std::shared_ptr<ui::Button>> actionButtons;
  std::shared_ptr<ui::Button> orderButton;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void liveEyeAction(ui::Button& sender) { toggle(sender, 0); }
  void liveMouthAction(ui::Button& sender) { toggle(sender, 1); }
  void liveHeadRightAction(ui::Button& sender) { toggle(sender, 2); }
  void liveHeadLeftAction(ui::Button& sender) { toggle(sender, 3); }
  void liveHeadUpAction(ui::Button& sender) { toggle(sender, 4); }
  void liveHeadDownAction(ui::Button& sender) { toggle(sender, 5); }
  void liveYawAction(ui::Button& sender) { toggle(sender, 6); }
  void isByOrderAction(ui::Button& sender);
  // The field's delegate: when editing ends, a count above 6 becomes "3" and
  // a non-empty text sets the count.
  void textFieldDidEndEditing(ui::TextField& field) override;
  // A touch on the screen ends editing.
  void touchesEnded();
  void closeAction();

 private:
  void toggle(ui::Button& sender, int action);
  void takeCount(ui::TextField& field);
};

}  // namespace qvb
