/*
 * Adds the kinds of the sheet's items, in their given order, to the base controller's presentation
 * trace: two texts and an address end it with "items=text,text,url".
 */
#include "ui/ActivityViewController.h"

namespace qvb::ui {

std::string ActivityViewController::presentationEvent(bool animated) const {
  std::string kinds;
  for (const auto& item : items_) {
    if (!kinds.empty()) kinds += ",";
    kinds += item.kind == ActivityItem::Kind::Text    ? "text"
             : item.kind == ActivityItem::Kind::Image ? "image"
                                                      : "url";
  }
  return ViewController::presentationEvent(animated) + " items=" + (kinds.empty() ? "none" : kinds);
}

}  // namespace qvb::ui
