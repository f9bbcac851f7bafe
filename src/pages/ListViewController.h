#pragma once
// The native list page. For now only what the web container needs: it can be
// made, given the part of its address that stands for the pattern's "*", and
// given a title. Main thread.

#include <string>

#include "ui/ViewController.h"

namespace qvb {

class ListViewController : public ui::ViewController {
 public:
  std::string className() const override { return "ListViewController"; }

  // The part of the link that the "*" of "nativeListMatchUrl" matched.
  const std::string& param() const { return param_; }
  void setParam(std::string param) { param_ = std::move(param); }
  // The tab's navigation title.
  const std::string& myTitle() const { return myTitle_; }
  void setMyTitle(std::string title) { myTitle_ = std::move(title); }

 private:
  std::string param_;
  std::string myTitle_;
};

}  // namespace qvb
