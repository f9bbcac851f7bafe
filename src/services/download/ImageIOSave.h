#pragma once
// Keeps a picture in the app's Caches folder under a name (the registered
// face picture of an account). Main thread.

#include <string>

#include "ui/Image.h"

namespace qvb {

class ImageIOSave {
 public:
  ImageIOSave() = delete;
  // Writes the picture as JPEG of quality 0.6 (PNG when that fails), whole
  // or not at all. A name that is not a plain file name writes nothing.
  // Returns whether the file was written.
  static bool writeImage(const ui::Image& image, const std::string& name);
};

}  // namespace qvb
