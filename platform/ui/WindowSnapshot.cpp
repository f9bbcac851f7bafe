/*
 * Flattens window trees into a list of paints and draws that list into one image. collect walks
 * each tree parent first, working out window coordinates, clips and combined alpha, so that list
 * order is drawing order. snapshotWindows then asks each page in the list for its picture, and the
 * last answer starts render. The list is shared by the callbacks, which fill in content by index.
 */
#include "ui/WindowSnapshot.h"

#include <algorithm>
#include <optional>

#include "ui/ImageContext.h"
#include "ui/ImageView.h"
#include "ui/Window.h"

namespace qvb::ui {

namespace {

// One visible view as it will be drawn: where, how clear, within which clip.
struct Paint {
  // An owning pointer, because pages may answer long after the walk and render still reads the
  // view.
  std::shared_ptr<View> view;
  Rect rect;  // in the window's coordinates
  std::optional<Rect> clip;
  double alpha = 1;
  ImagePtr content;  // what a view drawing its own content gave
};

// No clip means unlimited, so the rectangle comes back whole. Rectangles that do not meet give a
// zero width or height, not a negative one.
std::optional<Rect> intersect(const std::optional<Rect>& clip, const Rect& rect) {
  if (!clip) return rect;
  double x0 = std::max(clip->x(), rect.x()), y0 = std::max(clip->y(), rect.y());
  double x1 = std::min(clip->x() + clip->width(), rect.x() + rect.width());
  double y1 = std::min(clip->y() + clip->height(), rect.y() + rect.height());
  return Rect{{x0, y0}, {std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)}};
}

void collect(View& view, double alpha, const std::optional<Rect>& clip, std::vector<Paint>& out) {
  if (view.isHidden() || view.alpha() < 0.01) return;
  // A view at 0.5 inside a parent at 0.5 is drawn at 0.25.
  alpha *= view.alpha();
  Rect rect = view.convertRectTo(view.bounds(), nullptr);
  out.push_back({view.shared_from_this(), rect, clip, alpha, nullptr});
  // A page's picture already holds what its scroll view shows.
  if (dynamic_cast<SnapshotContent*>(&view)) return;
  // The view's own paint keeps the outer clip; its bounds limit only its subviews.
  std::optional<Rect> inner = view.clipsToBounds() ? intersect(clip, rect) : clip;
  for (const auto& sub : view.subviews()) collect(*sub, alpha, inner, out);
}

// Draws `image` over `rect`, leaving out what lies outside `clip`.
void drawClipped(ImageContext& context, const Image& image, const Rect& rect, const std::optional<Rect>& clip,
                 double alpha) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  auto visible = intersect(clip, rect);
  if (visible->width() <= 0 || visible->height() <= 0) return;
  if (*visible == rect) {
    context.draw(image, rect, BlendMode::Normal, alpha);
    return;
  }
  // Points become image pixels here: a 200 pixel wide image over a 100 point rectangle gives kx 2,
  // so a clip starting 10 points in crops from pixel 20.
  double kx = image.pixelWidth() / rect.width(), ky = image.pixelHeight() / rect.height();
  Rect pixels{{(visible->x() - rect.x()) * kx, (visible->y() - rect.y()) * ky},
              {visible->width() * kx, visible->height() * ky}};
  if (auto part = image.cropped(pixels)) context.draw(*part, *visible, BlendMode::Normal, alpha);
}

void render(const std::vector<Paint>& paints, Size size, double scale,
            const std::function<void(ImagePtr)>& completion) {
  ImageContext context(size, scale);
  for (const Paint& p : paints) {
    const Color& background = p.view->backgroundColor();
    if (background.alpha > 0) {
      auto visible = intersect(p.clip, p.rect);
      context.fill(*visible, background.withAlpha(background.alpha * p.alpha));
    }
    if (auto* imageView = dynamic_cast<ImageView*>(p.view.get()); imageView && imageView->image())
      drawClipped(context, *imageView->image(), p.rect, p.clip, p.alpha);
    if (p.content) drawClipped(context, *p.content, p.rect, p.clip, p.alpha);
  }
  completion(context.image());
}

}  // namespace

void snapshotWindows(const std::vector<std::shared_ptr<Window>>& windows, Size size, double scale,
                     std::function<void(ImagePtr)> completion) {
  auto paints = std::make_shared<std::vector<Paint>>();
  for (const auto& window : windows)
    if (window) collect(*window, 1, std::nullopt, *paints);
  std::vector<std::size_t> pages;
  for (std::size_t i = 0; i < paints->size(); ++i)
    if (dynamic_cast<SnapshotContent*>((*paints)[i].view.get())) pages.push_back(i);
  if (pages.empty()) {
    render(*paints, size, scale, completion);
    return;
  }
  // Set to the full count before the first request, so a page answering at once cannot trigger
  // render while others are still to be asked.
  auto waiting = std::make_shared<std::size_t>(pages.size());
  auto done = std::make_shared<std::function<void(ImagePtr)>>(std::move(completion));
  for (std::size_t index : pages) {
    auto view = (*paints)[index].view;
    dynamic_cast<SnapshotContent&>(*view).takeSnapshot(
        [paints, index, waiting, done, size, scale](ImagePtr content) {
          (*paints)[index].content = std::move(content);
          if (--*waiting == 0) render(*paints, size, scale, *done);
        });
  }
}

}  // namespace qvb::ui
