/*
 * Turns the configured menu objects into plain entries and draws an entry as a table row. The
 * static functions list and from do the reading of the configuration keys, and a missing text
 * comes out empty, so a cell works only from finished fields. LeftViewCell takes an entry in
 * setEntry, which stores the label's offset and asks for a new layout; layoutSubviews then turns
 * that offset into frames. LetfViewTitleCell has no such setter: it builds its views once and
 * places them from leftCon.
 */
#include "pages/LeftMenuEntries.h"

#include "core/AppContext.h"
#include "core/Config.h"
#include "pages/ColorFromHexText.h"
#include "ui/Image.h"
#include "ui/Screen.h"

namespace qvb {

namespace {

std::string text(const fnd::Value& dic, const char* key) { return fnd::textOrEmpty(fnd::member(dic, key)); }

ui::ImagePtr bundleImage(const std::string& name) {
  auto& ctx = AppContext::current();
  return ui::Image::named(ctx.bundle(), name, ctx.ui().screen().scale());
}

// The headline text style's font.
const ui::Font kHeadline{"headline", 17, true};

}  // namespace

sidemenuBtn sidemenuBtn::from(const fnd::Value& dic) {
  sidemenuBtn b;
  b.txt = text(dic, "menuText");
  b.ico = text(dic, "menuImage");
  b.url = text(dic, "menuUrl");
  b.titleFont = static_cast<int>(fnd::integerValue(fnd::member(dic, "menuTextFont")));
  b.menuType = text(dic, "menuType");
  b.leftStyle = text(dic, "leftStyle");
  // Overwrites only when the key holds text, so the defaults "menuRightImageNull" and "left"
  // survive a missing or empty value.
  if (auto right = text(dic, "menuRightImage"); !right.empty()) b.menuRightImage = right;
  if (auto align = text(dic, "menuTextAlignment"); !align.empty()) b.menuTextAlignment = align;
  b.menuLineColor = colorFromHexText(text(dic, "menuLineColor"));
  // Style "2" drops the text and "3" the icon before a cell sees the entry, so setEntry need not
  // know leftStyle: a "3" entry arrives with an empty ico and gets the layout without an icon.
  if (b.leftStyle == "2") b.txt.clear();
  if (b.leftStyle == "3") b.ico.clear();
  return b;
}

std::vector<sidemenuBtn> sidemenuBtn::list(const fnd::Value* leftMenu) {
  std::vector<sidemenuBtn> out;
  if (!leftMenu || !leftMenu->is_array()) return out;
  // Skipped elements leave no gap: a list of object, text, object gives two entries, shown as rows
  // 0 and 1.
  for (const fnd::Value& element : *leftMenu)
    if (element.is_object()) out.push_back(from(element));
  return out;
}

LeftViewCell::LeftViewCell(const std::string& reuseIdentifier) : ui::TableViewCell(reuseIdentifier) {
  setBackgroundColor(ui::Color::clear());
  myImageView_ = std::make_shared<ui::ImageView>();
  myImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  nameLabel_ = std::make_shared<ui::Label>();
  rightImageView_ = std::make_shared<ui::ImageView>();
  rightImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  lineView_ = std::make_shared<ui::View>();
  for (const ui::ViewPtr& v :
       {ui::ViewPtr(myImageView_), ui::ViewPtr(nameLabel_), ui::ViewPtr(rightImageView_), lineView_})
    contentView()->addSubview(v);
}

void LeftViewCell::setEntry(const sidemenuBtn& entry, const ui::Color& textColor, int systemMajorVersion) {
  nameLabel_->setText(entry.txt);
  nameLabel_->setTextColor(textColor);
  nameLabel_->setTextAlignment(entry.menuTextAlignment == "center"  ? ui::TextAlignment::Center
                               : entry.menuTextAlignment == "right" ? ui::TextAlignment::Right
                                                                    : ui::TextAlignment::Left);
  nameLabel_->setFont(entry.titleFont != 0 ? ui::Font::systemFont(entry.titleFont) : kHeadline);
  if (!entry.ico.empty()) {
    myImageView_->setImage(bundleImage(entry.ico));
    titleLeft_ = kTitleLeft;
  } else {
    myImageView_->setImage(nullptr);
    // Cancels the icon's column: the label starts at 20 + 24 - 24 = 20, where the icon would have
    // been, instead of 20 + 24 + 12 = 56.
    titleLeft_ = -24;
  }
  if (systemMajorVersion >= 13 && entry.menuRightImage != "menuRightImageNull") {
    rightImageView_->setImage(bundleImage(entry.menuRightImage));
    rightImageTint_ = textColor;
  } else {
    rightImageView_->setImage(nullptr);
    rightImageTint_ = ui::Color::clear();
  }
  lineView_->setBackgroundColor(entry.menuLineColor);
  // titleLeft_ takes effect only in layoutSubviews, so a row reused with another offset needs a
  // new pass.
  setNeedsLayout();
}

void LeftViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const ui::Rect b = contentView()->bounds();
  // Icon 24 square at 20 from the left, the label after it by titleLeft.
  myImageView_->setFrame({20, (b.height() - 24) / 2, 24, 24});
  const double labelX = 20 + 24 + titleLeft_;
  rightImageView_->setFrame({b.width() - 20 - 16, (b.height() - 16) / 2, 16, 16});
  // The 36 is the right image's 16 points plus its margin of 20, and 8 is the gap before it: a row
  // 280 wide with an icon leaves 280 - 36 - 8 - 56 = 180. The space is kept without a right image
  // too, and a very narrow row gets width 0, not a negative one.
  nameLabel_->setFrame({labelX, 0, std::max(0.0, b.width() - 36 - 8 - labelX), b.height()});
  lineView_->setFrame({0, b.height() - 0.5, b.width(), 0.5});
}

LetfViewTitleCell::LetfViewTitleCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(reuseIdentifier) {
  setBackgroundColor(ui::Color::clear());
  titleImageView_ = std::make_shared<ui::ImageView>();
  titleImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  // Half of the 50-point side set in layoutSubviews, which makes the picture a circle; the two
  // numbers have to change together.
  titleImageView_->setCornerRadius(configOn("is_left_menu_top_image_circle") ? 25 : 8);
  titleImageView_->setClipsToBounds(true);
  nameLabel_ = std::make_shared<ui::Label>();
  rightImageView_ = std::make_shared<ui::ImageView>();
  rightImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  for (const ui::ViewPtr& v :
       {ui::ViewPtr(titleImageView_), ui::ViewPtr(nameLabel_), ui::ViewPtr(rightImageView_)})
    contentView()->addSubview(v);
}

void LetfViewTitleCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const ui::Rect b = contentView()->bounds();
  // A 50-point picture, the name after it, a 16-point right image.
  titleImageView_->setFrame({leftCon, (b.height() - 50) / 2, 50, 50});
  const double labelX = leftCon + 50 + 12;
  rightImageView_->setFrame({b.width() - 20 - 16, (b.height() - 16) / 2, 16, 16});
  nameLabel_->setFrame({labelX, 0, std::max(0.0, b.width() - 36 - 8 - labelX), b.height()});
}

}  // namespace qvb
