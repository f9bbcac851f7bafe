#pragma once
// A picture of windows as they would be on screen, drawn by our own
// renderer: each visible view's background colour and image, and the
// content a view draws itself (a page: see SnapshotContent), clipped by
// views that clip, with alphas multiplied down the tree. Labels' texts and
// hand-drawn views are not drawn. Main thread; the completion runs once,
// on the main thread, when every page has given its picture.

#include <functional>
#include <memory>
#include <vector>

#include "ui/Geometry.h"
#include "ui/Image.h"

namespace qvb::ui {

class Window;

// A view that draws its own content rather than through the tree (the
// engine's web view) gives a picture of it for snapshots, which stands for
// its subviews too.
class SnapshotContent {
 public:
  virtual ~SnapshotContent() = default;
  // The content at the view's bounds, or null for none; the completion runs
  // once, now or later, on the main thread.
  virtual void takeSnapshot(std::function<void(ImagePtr)> completion) = 0;
};

// The windows, in the order given (back to front), on a transparent canvas
// of `size` points at `scale`, each window's origin at the canvas's.
void snapshotWindows(const std::vector<std::shared_ptr<Window>>& windows, Size size, double scale,
                     std::function<void(ImagePtr)> completion);

}  // namespace qvb::ui
