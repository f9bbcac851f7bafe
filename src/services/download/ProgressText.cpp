/*
 * Turns received and expected byte counts into fraction text; 50 of 200 bytes becomes 0.25 before
 * formatting.
 */
#include "services/download/ProgressText.h"

#include "foundation/Text.h"

namespace qvb {

std::string downloadProgressText(const fnd::DownloadProgress& progress) {
  if (progress.expected <= 0) return fnd::formatFixed(-1);
  return fnd::formatFixed(static_cast<double>(progress.received) / static_cast<double>(progress.expected));
}

}  // namespace qvb
