#pragma once
// The About page. For now the least its openers need: it can be made with no
// arguments (the page function "2" pushes it, the side menu presents it).
// Main thread.

#include <string>

#include "ui/ViewController.h"

namespace qvb {

class AboutViewController : public ui::ViewController {
 public:
  std::string className() const override { return "AboutViewController"; }
};

}  // namespace qvb
