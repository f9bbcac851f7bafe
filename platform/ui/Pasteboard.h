#pragma once
// The general pasteboard: one item, a text, an address or an image, shared by
// the whole app. Setting one replaces what was there and is traced
// ("pasteboard text \"…\"", "pasteboard url \"…\"", "pasteboard image 40x30").
// Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "ui/Image.h"

namespace qvb::ui {

class Pasteboard {
 public:
  // The UI context's pasteboard. Main thread.
  static Pasteboard& general();

  // The text as given, byte for byte; nullopt when the pasteboard holds none.
  // An address on the pasteboard reads as its text too.
  std::optional<std::string> string() const;
  void setString(std::string text);
  // The address put there with setURL; nullopt when it holds none.
  std::optional<std::string> url() const;
  void setURL(std::string url);
  ImagePtr image() const { return image_; }
  void setImage(ImagePtr image);
  // Empties it (traced as "pasteboard clear").
  void clear();

  // Bumped on every change.
  long changeCount() const { return changeCount_; }

 private:
  enum class Kind { None, Text, Url, Image };
  Kind kind_ = Kind::None;
  std::string text_;
  ImagePtr image_;
  long changeCount_ = 0;
};

}  // namespace qvb::ui
