/*
 * Builds the liveness settings screen and writes each choice straight into the shared
 * LivingConfigModel, so there is no separate save step. The action buttons go through toggle, the
 * order button sets the flag, and the count is read from the text field when editing ends and
 * again when the screen is about to disappear. Loading the view resets the model first, to match
 * buttons that start unselected.
 */
#include "services/face/LivingConfigViewController.h"

#include <algorithm>

#include "foundation/Value.h"
#include "services/face/LivingConfigModel.h"

namespace qvb {

void LivingConfigViewController::viewDidLoad() {
  LivingConfigModel::sharedInstance().resetState();
  view()->setBackgroundColor(ui::Color::white());
  static const char* kTitles[] = {"眨眨眼",   "张张嘴",   "向右缓慢转头", "向左缓慢转头",
                                  "缓慢抬头", "缓慢低头", "摇摇头"};
  using Handler = void (LivingConfigViewController::*)(ui::Button&);
  // In the same order as kTitles: the index is the action number, and it also places the button in
  // actionButtons. A new action needs an entry in both tables, a higher loop bound and a shift of
  // the rows below.
  static const Handler kHandlers[] = {
      &LivingConfigViewController::liveEyeAction,       &LivingConfigViewController::liveMouthAction,
      &LivingConfigViewController::liveHeadRightAction, &LivingConfigViewController::liveHeadLeftAction,
      &LivingConfigViewController::liveHeadUpAction,    &LivingConfigViewController::liveHeadDownAction,
      &LivingConfigViewController::liveYawAction};
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The screen owns the buttons, so a strong pointer in their handlers would form a cycle and
  // neither would be freed.
  auto wire = [weak](ui::Button& button, Handler handler) {
    button.addTarget(ui::ControlEvent::TouchUpInside, [weak, handler](ui::Control& sender) {
      if (auto self = std::static_pointer_cast<LivingConfigViewController>(weak.lock()))
        ((*self).*handler)(static_cast<ui::Button&>(sender));
    });
  };
  for (int i = 0; i < 7; ++i) {
    // Rows are 50 apart: the actions take y 80 to 380, the order button 430 and the count field
    // 480.
    auto button = std::make_shared<ui::Button>(ui::Rect(20, 80 + 50.0 * i, 200, 40));
    button->setTitle(kTitles[i]);
    wire(*button, kHandlers[i]);
    view()->addSubview(button);
    actionButtons.push_back(button);
  }
  orderButton = std::make_shared<ui::Button>(ui::Rect(20, 80 + 50.0 * 7, 200, 40));
  orderButton->setTitle("按顺序");
  wire(*orderButton, &LivingConfigViewController::isByOrderAction);
  view()->addSubview(orderButton);
  numTextField = std::make_shared<ui::TextField>();
  numTextField->setFrame(ui::Rect(20, 80 + 50.0 * 8, 200, 40));
  numTextField->setDelegate(std::static_pointer_cast<LivingConfigViewController>(shared_from_this()));
  view()->addSubview(numTextField);
}

// The list follows the order of the taps. Tapping 2 and then 0 gives {2, 0}; tapping 2 again
// leaves {0}, and once more gives {0, 2}.
void LivingConfigViewController::toggle(ui::Button& sender, int action) {
  sender.setSelected(!sender.isSelected());
  auto& list = LivingConfigModel::sharedInstance().liveActionArray;
  if (sender.isSelected()) {
    list.push_back(action);
  } else {
    list.erase(std::remove(list.begin(), list.end(), action), list.end());
  }
}

void LivingConfigViewController::isByOrderAction(ui::Button& sender) {
  sender.setSelected(!sender.isSelected());
  LivingConfigModel::sharedInstance().isByOrder = sender.isSelected();
}

void LivingConfigViewController::takeCount(ui::TextField& field) {
  // An empty field keeps the count that was set before.
  if (field.text().empty()) return;
  const fnd::Value text(field.text());
  LivingConfigModel::sharedInstance().numOfLiveness = static_cast<int>(fnd::integerValue(&text));
}

void LivingConfigViewController::textFieldDidEndEditing(ui::TextField& field) {
  const fnd::Value text(field.text());
  // The field is corrected before it is read, so typing 9 shows 3 and stores 3, while 6 stays.
  if (fnd::integerValue(&text) > 6) field.setText("3");
  takeCount(field);
}

void LivingConfigViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // Picks up a count typed without ending the edit. The field is null until the view has loaded.
  if (numTextField) takeCount(*numTextField);
}

void LivingConfigViewController::touchesEnded() {
  if (isViewLoaded()) ui::endEditing(*view(), true);
}

void LivingConfigViewController::closeAction() { dismissViewControllerAnimated(true); }

}  // namespace qvb
