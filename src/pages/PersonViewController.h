#pragma once
// The native member page. For now the least the web container and the tab bar
// need: it can be made, given the part of its address that stands for the
// pattern's "*" and a title; under the tab bar it shows or hides the bar
// when it comes on screen and takes its own tab's function taps. Main thread.

#include "pages/NativePageViewController.h"

namespace qvb {

class PersonViewController : public NativePageViewController {
 public:
  std::string className() const override { return "PersonViewController"; }
};

}  // namespace qvb
