#pragma once
// A row of dots, one a page, the current one in its own colour. It only
// shows where a pager is: the owner sets the count and the current page.
// With a trace name, a change of either is traced "view NAME page=I
// count=N" (I from 0). Main thread only.

#include <string>

#include "ui/Color.h"
#include "ui/Control.h"

namespace qvb::ui {

class PageControl : public Control {
 public:
  using Control::Control;
  std::string className() const override { return "UIPageControl"; }

  long numberOfPages() const { return count_; }
  // Never below 0; the current page follows it down.
  void setNumberOfPages(long count);
  long currentPage() const { return current_; }
  // Clamped to the pages there are (0 without any).
  void setCurrentPage(long page);
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool hides) { hidesForSinglePage_ = hides; }

  const Color& pageIndicatorTintColor() const { return tint_; }
  void setPageIndicatorTintColor(Color c) { tint_ = c; }
  const Color& currentPageIndicatorTintColor() const { return currentTint_; }
  void setCurrentPageIndicatorTintColor(Color c) { currentTint_ = c; }

 private:
  void trace() const;

  long count_ = 0;
  long current_ = 0;
  bool hidesForSinglePage_ = false;
  Color tint_ = Color::white().withAlpha(0.3);
  Color currentTint_ = Color::white();
};

}  // namespace qvb::ui
