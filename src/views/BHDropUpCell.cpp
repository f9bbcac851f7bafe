/*
 * The constructor asks for the label, which creates it on first use, and puts it in the content
 * view. The label's width is worked out at that moment and not again.
 */
#include "views/BHDropUpCell.h"

#include "core/Config.h"
#include "foundation/Value.h"
#include "ui/Screen.h"

namespace qvb {

BHDropUpCell::BHDropUpCell(std::string reuseIdentifier) : ui::TableViewCell(std::move(reuseIdentifier)) {
  contentView()->addSubview(nameLabel().shared_from_this());
}

ui::Label& BHDropUpCell::nameLabel() {
  if (!nameLabel_) {
    const fnd::Value* tabs = config("Tabbar");
    // A missing or non-array "Tabbar" counts as no entries, which also avoids dividing by zero
    // below.
    std::size_t entries = tabs && tabs->is_array() ? tabs->size() : 0;
    // Without entries (no tab bar to show the list) the label spans the screen.
    double width = ui::Screen::main().bounds().width();
    // Four entries on a 400 point screen give a label 100 wide.
    if (entries > 0) width /= static_cast<double>(entries);
    nameLabel_ = std::make_shared<ui::Label>(ui::Rect{0, 0, width, 40});
    nameLabel_->setTextAlignment(ui::TextAlignment::Center);
    nameLabel_->setFont(ui::Font::systemFont(13));
    nameLabel_->setTextColor(ui::Color{1.0 / 3, 1.0 / 3, 1.0 / 3, 1});
    nameLabel_->setNumberOfLines(1);
  }
  return *nameLabel_;
}

}  // namespace qvb
