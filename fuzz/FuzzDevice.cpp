// Fuzzes the device readers of outside input: a page's "contact" object for
// "addContact", and the kernel's IIO channel files read as motion samples.
// Any bytes give an answer and nothing reads past them.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "device/MotionManager.h"
#include "foundation/Value.h"
#include "services/device/APeople.h"

namespace {

const std::filesystem::path& folder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("qvb-fuzz-device-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto json = qvb::fnd::parseJson(bytes)) {
    auto people = qvb::APeople::fromJson(*json);
    (void)people.isEmpty();
  }
  // The same bytes as every channel file; split at the first line break, the
  // rest is the scale.
  auto cut = bytes.find('\n');
  std::string raw(bytes.substr(0, cut));
  std::string scale(cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1));
  for (const char* axis : {"x", "y", "z"})
    std::ofstream(folder() / (std::string("in_accel_") + axis + "_raw")) << raw;
  std::ofstream(folder() / "in_accel_scale") << scale;
  (void)qvb::dev::IioMotionManager::readChannels(folder(), "accel");
  return 0;
}
