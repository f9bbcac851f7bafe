#pragma once
// What the native pages (home, list, member) share for the web container:
// the part of the link their pattern's "*" matched, and a title. Each page
// grows its own behaviour on top. Main thread.

#include <string>

#include "ui/ViewController.h"

namespace qvb {

class NativePageViewController : public ui::ViewController {
 public:
  // The part of the link that the "*" of the page's address pattern matched.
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
