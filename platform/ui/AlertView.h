#pragma once
// The older alert: a title, a message, a cancel button and other buttons,
// shown on its own (no presenter). While shown it keeps itself alive in the
// UI context; a test taps a button, which hides it and reports the index
// (the cancel button is 0 when there is one, the others follow).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qvb::ui {

class AlertView : public std::enable_shared_from_this<AlertView> {
 public:
  using ClickHandler = std::function<void(AlertView&, int buttonIndex)>;

  AlertView(std::string title, std::string message, std::string cancelButtonTitle,
            std::vector<std::string> otherButtonTitles = {});

  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  std::vector<std::string> buttonTitles() const;
  int cancelButtonIndex() const { return cancel_.empty() ? -1 : 0; }
  int tag() const { return tag_; }
  void setTag(int t) { tag_ = t; }
  // The delegate's clickedButtonAtIndex.
  void setClickHandler(ClickHandler h) { onClick_ = std::move(h); }

  // Needs a UI context and an AlertView owned by a shared pointer.
  void show();
  bool isVisible() const { return visible_; }

  // False (and logged) when not shown or no such button.
  bool tapButtonAt(int index);
  bool tapButton(std::string_view title);

 private:
  std::string title_, message_, cancel_;
  std::vector<std::string> others_;
  int tag_ = 0;
  bool visible_ = false;
  ClickHandler onClick_;
};

}  // namespace qvb::ui
