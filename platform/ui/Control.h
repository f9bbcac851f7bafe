#pragma once
// A control: enabled, selected and highlighted states, and actions per
// control event. Tests send events with sendActions() or the touch helpers.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/View.h"

namespace qvb::ui {

enum class ControlEvent : std::uint32_t {
  TouchDown = 1u << 0,
  TouchDownRepeat = 1u << 1,
  TouchDragInside = 1u << 2,
  TouchDragOutside = 1u << 3,
  TouchUpInside = 1u << 6,
  TouchUpOutside = 1u << 7,
  TouchCancel = 1u << 8,
  ValueChanged = 1u << 12,
  EditingChanged = 1u << 17,
};

class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;
  using View::View;
  std::string className() const override { return "UIControl"; }

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool e) { enabled_ = e; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool s) { selected_ = s; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h) { highlighted_ = h; }

  void addTarget(ControlEvent event, Action action, std::string actionName = {});
  void removeTargets(ControlEvent event);
  std::size_t targetCount(ControlEvent event) const;
  // Runs the actions of the event in the order they were added.
  void sendActions(ControlEvent event);

  // A finger's touch on the control, as the platform reports it: nothing
  // happens when the control is disabled, hidden or takes no touches.
  void touchDown();
  void touchUpInside();
  void touchDragOutside();
  // Touch down then up inside.
  void tap();

 private:
  bool touchable() const;
  struct Entry {
    ControlEvent event;
    Action action;
    std::string name;
  };
  std::vector<Entry> targets_;
  bool enabled_ = true, selected_ = false, highlighted_ = false;
};

}  // namespace qvb::ui
