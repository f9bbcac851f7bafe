#pragma once
// The native member page. For now only what the web container needs: it can be
// made, given the part of its address that stands for the pattern's "*", and
// given a title. Main thread.

#include "pages/NativePageViewController.h"

namespace qvb {

class PersonViewController : public NativePageViewController {
 public:
  std::string className() const override { return "PersonViewController"; }
};

}  // namespace qvb
