#pragma once
// The scroll view of a web view. It follows the page's own scrolling (its
// web view reports the page's offset and content size), an offset the system
// sets scrolls the page, and the user's scrolling gestures are its drags.
//
// A pull beyond the top lives here: the engine never scrolls a page above
// its top. While the user scrolls up with the page at its top, the offset
// goes below 0 by the distance scrolled and the page stays put; scrolling
// down again takes the pull back first; when the gesture ends the offset
// springs back to 0 (a drag that ends decelerating). The refresh header and
// a delegate that holds the offset at 0 see the pull as they would a
// finger's.
//
// Main thread only.

#include <functional>

#include "ui/ScrollView.h"

namespace qvb::web {

class PageScrollView final : public ui::ScrollView {
 public:
  // `scrollPage` moves the page to an offset the system set, never above or
  // left of the page's origin; it is not called for the page's own moves.
  explicit PageScrollView(std::function<void(ui::Point offset)> scrollPage);

  // The web view that owns it is going: the page is no longer reachable.
  void detach() { scrollPage_ = nullptr; }

  // ---- The web view's side ----
  // The page is at `offset` in content of `contentSize`.
  void pageDidScroll(ui::Point offset, ui::Size contentSize);
  // A step of the user's scrolling gesture, `dy` points down the page; the
  // first step begins a drag. True when the pull beyond the top takes it:
  // the page must not scroll by it then.
  bool userDidScroll(double dy);
  // The gesture ended: the drag ends and a pull springs back.
  void userDidEndScrolling();

 protected:
  void contentOffsetDidChange() override;

 private:
  // Takes an offset the page (or the pull) is at, without moving the page.
  void follow(ui::Point offset);

  std::function<void(ui::Point)> scrollPage_;
  bool following_ = false;
};

}  // namespace qvb::web
