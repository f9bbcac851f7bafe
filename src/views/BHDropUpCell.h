#pragma once
// A row of the tab bar's drop-up list: one centred name. Registered and
// dequeued under its class name. Main thread.

#include <memory>
#include <string>

#include "ui/Label.h"
#include "ui/TableView.h"

namespace qvb {

class BHDropUpCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "BHDropUpCell";
  explicit BHDropUpCell(std::string reuseIdentifier = kReuseIdentifier);
  std::string className() const override { return "BHDropUpCell"; }

  // A one-line label in the content view, as wide as one column of the
  // "Tabbar" entries and 40 high; made once.
  ui::Label& nameLabel();

 private:
  std::shared_ptr<ui::Label> nameLabel_;
};

}  // namespace qvb
