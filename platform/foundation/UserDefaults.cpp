#include "foundation/UserDefaults.h"

namespace qvb::fnd {

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {}

}  // namespace qvb::fnd
