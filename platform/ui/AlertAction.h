#pragma once
// One button of an alert controller.

#include <functional>
#include <string>

namespace qvb::ui {

struct AlertAction {
  enum class Style { Default, Cancel, Destructive };

  std::string title;
  Style style = Style::Default;
  // Called after the alert has gone.
  std::function<void(const AlertAction&)> handler;
  bool enabled = true;
};

}  // namespace qvb::ui
