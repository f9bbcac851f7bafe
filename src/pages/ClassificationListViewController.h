#pragma once
// The native classification page. For now the least the tab bar needs: it
// can be made, given the part of its address that stands for the pattern's
// "*" and a title, and it shows the tab bar when it comes on screen; it
// takes no function tabs.
// Reached only as a tab. Main thread.

#include "pages/NativePageViewController.h"

namespace qvb {

class ClassificationListViewController : public NativePageViewController {
 public:
  std::string className() const override { return "ClassificationListViewController"; }

 protected:
  bool takesTabFunctions() const override { return false; }
};

}  // namespace qvb
