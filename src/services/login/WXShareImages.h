#pragma once
// Several pictures at once through the system share sheet: every address is
// fetched while a heads-up covers the key window, the pictures that decode
// are scaled to at most 1280 / sqrt(n) points a side, and the sheet opens
// from the given controller. No result is reported. Main thread.

#include <memory>
#include <string>
#include <vector>

#include "ui/ViewController.h"

namespace qvb {

class WXShareImages {
 public:
  WXShareImages() = delete;

  // The Moments variant leaves out the system's other destinations;
  // `descript` is not used.
  static void shareImagesToWXSceneTimeline(const std::shared_ptr<ui::ViewController>& controller,
                                           const std::vector<std::string>& images,
                                           const std::string& descript);
  static void shareImagesToSystem(const std::shared_ptr<ui::ViewController>& controller,
                                  const std::vector<std::string>& images);

  // The activities the Moments variant excludes.
  static const std::vector<std::string>& momentsExclusions();

 private:
  static void share(const std::shared_ptr<ui::ViewController>& controller,
                    const std::vector<std::string>& images, bool moments);
};

}  // namespace qvb
