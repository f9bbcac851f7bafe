#pragma once
// The system share sheet, headless: presented, it shows its items (traced
// "... items=text,image,url"); the items stay readable for a test. What the
// person then shares is the system's business, so the sheet reports nothing
// back. Main thread only.

#include <string>
#include <vector>

#include "ui/Image.h"
#include "ui/ViewController.h"

namespace qvb::ui {

// One thing to share: a text, a picture or an address.
struct ActivityItem {
  enum class Kind { Text, Image, Url };
  Kind kind = Kind::Text;
  std::string text;  // the text, or the address
  ImagePtr image;

  static ActivityItem ofText(std::string text) { return {Kind::Text, std::move(text), nullptr}; }
  static ActivityItem ofUrl(std::string url) { return {Kind::Url, std::move(url), nullptr}; }
  static ActivityItem ofImage(ImagePtr image) { return {Kind::Image, {}, std::move(image)}; }
};

class ActivityViewController : public ViewController {
 public:
  explicit ActivityViewController(std::vector<ActivityItem> items) : items_(std::move(items)) {}
  std::string className() const override { return "UIActivityViewController"; }

  const std::vector<ActivityItem>& activityItems() const { return items_; }
  // Activities the sheet leaves out, by name.
  std::vector<std::string> excludedActivityTypes;

  std::string presentationEvent(bool animated) const override;

 private:
  std::vector<ActivityItem> items_;
};

}  // namespace qvb::ui
