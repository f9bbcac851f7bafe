/*
 * Keeps the fakes' call lines behind one mutex; readers get copies, so a test can inspect a result
 * while other threads go on appending.
 */
#include "support/sdk/CallLog.h"

namespace qvb::sdk {

void CallLog::add(std::string line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(std::move(line));
}

std::vector<std::string> CallLog::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::string CallLog::text() const {
  std::lock_guard lock(mutex_);
  std::string out;
  for (const auto& line : lines_) {
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

void CallLog::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace qvb::sdk
