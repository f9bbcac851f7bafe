#pragma once
// One entry of the bottom tab bar, and what the router needs of the tab bar
// controller: its entries.

#include <string>
#include <vector>

namespace qvb {

// Field meanings follow the "Tabbar" items of the configuration.
struct ButtonDataModel {
  std::string btn_txt;
  std::string btn_url;  // normalised: one trailing "/" removed
  std::string btn_default_pic;
  std::string btn_selected_pic;
  std::string btn_text_defaultcolor;
  std::string btn_text_selectedcolor;
  std::string btn_nav_title;
  std::string btn_function;
  int btn_font = 0;
  std::string item_style;
  std::string refreshMode = "0";
  bool isWeb = true;
  std::string content;  // "0" home, "1" list, "2" member, "3" classification; empty for a web entry
};

// Implemented by the tab bar controller; the entries are fixed after it loads.
class BottomItemsHolder {
 public:
  virtual ~BottomItemsHolder() = default;
  virtual const std::vector<ButtonDataModel>& bottomItems() const = 0;
};

}  // namespace qvb
