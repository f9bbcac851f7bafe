/*
 * Keeps the current page within the page count and traces real changes only, and only for a
 * control with a trace name.
 */
#include "ui/PageControl.h"

#include <algorithm>

#include "foundation/Log.h"

namespace qvb::ui {

void PageControl::setNumberOfPages(long count) {
  count = std::max(0L, count);
  // Cutting 5 pages to 3 while on page 4 moves to page 2; no pages gives 0.
  long current = std::clamp(current_, 0L, std::max(0L, count - 1));
  if (count == count_ && current == current_) return;
  count_ = count;
  current_ = current;
  trace();
}

void PageControl::setCurrentPage(long page) {
  page = std::clamp(page, 0L, std::max(0L, count_ - 1));
  if (page == current_) return;
  current_ = page;
  trace();
}

void PageControl::trace() const {
  if (traceName().empty()) return;
  fnd::trace("view " + traceName() + " page=" + std::to_string(current_) +
             " count=" + std::to_string(count_));
}

}  // namespace qvb::ui
