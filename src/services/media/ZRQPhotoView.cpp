/*
 * Shows one photo in a zoomable scroll view, with a progress ring while it loads and a reload
 * button when loading fails. setPhoto starts the work, and its callbacks compare generation_ so
 * that answers for an earlier photo are dropped. Once there is an image, clearZoomScale requests a
 * layout, adjustImageViewFrame fits the picture and centre() positions it, running the opening
 * animation the first time. Leaving the superview ends pending work and takes the view apart.
 */
#include "services/media/ZRQPhotoView.h"

#include <cmath>

#include "services/media/PhotoImageSource.h"
#include "ui/TextMeasure.h"

namespace qvb {

// Construction has two steps because build() calls shared_from_this(), which does not work inside
// a constructor.
std::shared_ptr<ZRQPhotoView> ZRQPhotoView::make(ui::Rect frame) {
  std::shared_ptr<ZRQPhotoView> view(new ZRQPhotoView(frame));
  view->build();
  return view;
}

ZRQPhotoView::ZRQPhotoView(ui::Rect frame) : ui::View(frame) {}

void ZRQPhotoView::build() {
  auto self = std::static_pointer_cast<ZRQPhotoView>(shared_from_this());
  std::weak_ptr<ZRQPhotoView> weak = self;

  auto scroll = std::make_shared<ui::ScrollView>(bounds());
  scroll->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self));
  scroll->setMinimumZoomScale(1);
  scroll->setMaximumZoomScale(kMaximumZoom);
  scroll->setDecelerationRate(ui::ScrollView::kDecelerationRateFast);
  scroll->setShowsHorizontalScrollIndicator(false);
  scroll->setShowsVerticalScrollIndicator(false);
  // The trace shows where the picture lies and how far it is zoomed.
  scroll->setTraceName("photo");
  addSubview(scroll);
  scrollView_ = scroll;

  auto image = std::make_shared<ui::ImageView>();
  image->setHidden(true);
  image->setTraceName("photo picture");
  scroll->addSubview(image);
  imageView_ = image;

  auto ring = std::make_shared<ZRQProgressView>(ui::Rect(0, 0, kRingSize, kRingSize));
  ring->setHidden(true);
  addSubview(ring);
  progressView_ = ring;

  auto fail = std::make_shared<ui::Button>(ui::ButtonType::Custom);
  fail->setTitle(std::string(kReloadTitle));
  fail->setTitleColor(ui::Color::white());
  fail->titleLabel().setFont(ui::Font::systemFont(15));
  fail->layer().borderColor = ui::Color::white();
  fail->layer().borderWidth = 1;
  fail->setCornerRadius(5);
  ui::Size text = ui::TextMeasure::sizeOf(kReloadTitle, ui::Font::systemFont(15));
  // The frame leaves 5 points around the text on each side: a text of 60 by 18 gives a button of
  // 70 by 28. layoutSubviews centres it later.
  fail->setFrame({0, 0, text.width + 10, text.height + 10});
  fail->setHidden(true);
  fail->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto v = weak.lock()) v->clickFail();
  });
  addSubview(fail);
  failButton_ = fail;

  auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& r) {
    if (auto v = weak.lock()) v->doubleTapped(r);
  });
  tap->setNumberOfTapsRequired(2);
  addGestureRecognizer(tap);
  doubleTap_ = tap;
}

void ZRQPhotoView::setPhoto(const std::shared_ptr<ZRQPhoto>& photo) {
  photo_ = photo;
  // Raised before any early return, so that even setPhoto(nullptr) makes callbacks of the previous
  // load stale: one started at generation 1 finds 2 here and stops.
  ++generation_;
  auto image = imageView();
  auto ring = progressView();
  auto fail = failButton();
  if (!image || !ring || !fail) return;  // gone with its superview
  image->setHidden(true);
  ring->setHidden(true);
  fail->setHidden(true);
  if (!photo) return;
  if (auto d = delegate()) d->photoViewWillShowPhoto(*this, photo);
  if (!photo->url() && !photo->image()) return;
  if (!photo->url()) {
    // An image in memory needs no ring and no load; the layout requested next fits and reveals it.
    image->setImage(photo->image());
    clearZoomScale();
    return;
  }
  ring->setProgress(0);
  auto source = PhotoImageSource::current();
  if (!source) return;
  std::weak_ptr<ZRQPhotoView> weak = std::static_pointer_cast<ZRQPhotoView>(shared_from_this());
  unsigned generation = generation_;
  fnd::Url url = *photo->url();
  source->isOnDisk(url.absoluteString(), [weak, generation, url, source](bool onDisk) {
    auto self = weak.lock();
    // The disk check may answer after the view is gone or has been given another photo.
    if (!self || self->generation_ != generation) return;
    auto ring = self->progressView();
    auto image = self->imageView();
    if (!ring || !image) return;
    // The ring appears only for a picture that has to be fetched.
    ring->setHidden(onDisk);
    auto photo = self->photo();
    auto from = photo ? photo->imageView() : nullptr;
    // Without a source view this clears the previous picture, and adjustImageViewFrame then leaves
    // the image view hidden until the load delivers one.
    image->setImage(from ? from->image() : nullptr);
    source->load(
        url,
        [weak, generation](long long received, long long expected) {
          auto self = weak.lock();
          if (!self || self->generation_ != generation) return;
          // Without a length the ring stays at 0 until the picture is there.
          if (auto ring = self->progressView(); ring && expected > 0)
            ring->setProgress(static_cast<double>(received) / static_cast<double>(expected));
        },
        [weak, generation](const ui::ImagePtr& loaded) {
          auto self = weak.lock();
          if (!self || self->generation_ != generation) return;
          self->loaded(loaded);
        });
    // Lays out the placeholder, if there is one; loaded() asks for another layout when the real
    // picture comes.
    self->clearZoomScale();
  });
}

void ZRQPhotoView::loaded(const ui::ImagePtr& loaded) {
  auto ring = progressView();
  auto image = imageView();
  auto fail = failButton();
  if (!ring || !image || !fail) return;
  ring->setHidden(true);
  // After a failure the placeholder stays in place under the reload button.
  if (loaded)
    image->setImage(loaded);
  else
    fail->setHidden(false);
  clearZoomScale();
}

void ZRQPhotoView::clickFail() {
  if (auto fail = failButton()) fail->setHidden(true);
  // Setting the same photo again starts a new generation and repeats the disk check and the load.
  setPhoto(photo());
}

// The refit happens in the next layout pass: setNeedsLayout leads to adjustImageViewFrame, which
// sets the content size again from the picture. The pager calls this too, for incoming pages and
// after a turn of the screen.
void ZRQPhotoView::clearZoomScale() {
  auto scroll = scrollView();
  if (!scroll) return;
  scroll->setZoomScale(scroll->minimumZoomScale(), true);
  scroll->setContentSize({0, 0});
  setNeedsLayout();
}

ui::Rect ZRQPhotoView::convertRect(const ui::View& view) const {
  return view.convertRectTo(view.bounds(), scrollView().get());
}

void ZRQPhotoView::layoutSubviews() {
  if (auto scroll = scrollView()) scroll->setFrame(bounds());
  ui::Point middle = bounds().center();
  if (auto ring = progressView()) ring->setCenter(middle);
  if (auto fail = failButton()) fail->setCenter(middle);
  adjustImageViewFrame();
}

void ZRQPhotoView::adjustImageViewFrame() {
  auto image = imageView();
  auto scroll = scrollView();
  if (!image || !scroll || !image->image()) return;
  auto photo = this->photo();
  // A first photo stays hidden here, because centre() has to put it at its starting place before
  // revealing it.
  if (!photo || !photo->isFirst()) image->setHidden(false);
  double W = scroll->bounds().width(), H = scroll->bounds().height();
  ui::Size picture = image->image()->size();
  double w = picture.width, h = picture.height;
  // Only pictures larger than the view are scaled, keeping their proportions; smaller ones keep
  // their size. In a view of 375 by 667, a 750 by 1000 picture is relatively wider (0.75 against
  // 0.56), so the width limits it and it becomes 375 by 500. A 300 by 2000 picture is limited by
  // the height and becomes about 100 by 667.
  if ((w > W || h > H) && w > 0 && h > 0 && H > 0) {
    if (W / H > w / h) {
      w = H * picture.width / picture.height;
      h = H;
    } else {
      h = W * picture.height / picture.width;
      w = W;
    }
  }
  // Zooming leaves a scale on the image view; it is removed first so that the frame below means
  // the unzoomed size.
  image->setTransform(ui::Transform::identity());
  image->setFrame({(W - w) / 2, (H - h) / 2, w, h});
  scroll->setContentSize({w, h});
  centre();
}

// Runs after each fit and on each zoom step. A side shorter than the view is centred on whole
// points, a longer one starts at 0 so that scrolling reaches its edge: at height 667, a picture
// 500 high sits at floor(83.5) = 83, and zoomed to 1000 it sits at 0.
void ZRQPhotoView::centre() {
  auto image = imageView();
  auto scroll = scrollView();
  if (!image || !scroll || !image->image()) return;
  double W = scroll->bounds().width(), H = scroll->bounds().height();
  ui::Rect f = image->frame();
  ui::Rect placed = f;
  placed.origin.x = W > f.width() ? std::floor((W - f.width()) / 2) : 0;
  placed.origin.y = H > f.height() ? std::floor((H - f.height()) / 2) : 0;
  if (!(placed == f)) image->setFrame(placed);
  auto photo = this->photo();
  if (!photo || !photo->isFirst()) return;
  // Cleared before animating, so that a later zoom step or layout does not start the opening
  // again.
  photo->isFirst_ = false;
  auto from = photo->imageView();
  // The source view is held weakly and may have gone since the pager set the flag; the picture
  // then fades in instead of growing from that view's place.
  if (from && from->image()) {
    image->setFrame(convertRect(*from));
    image->setHidden(false);
    ui::View::animate(0.25, [&] { image->setFrame(placed); });
  } else {
    image->setHidden(false);
    image->setAlpha(0);
    ui::View::animate(0.25, [&] { image->setAlpha(1); });
  }
}

ui::View* ZRQPhotoView::viewForZoomingInScrollView(ui::ScrollView&) { return imageView().get(); }

void ZRQPhotoView::scrollViewDidZoom(ui::ScrollView&) { centre(); }

void ZRQPhotoView::doubleTapped(ui::GestureRecognizer& recognizer) {
  auto scroll = scrollView();
  auto image = imageView();
  if (!scroll || !image) return;
  // A double tap toggles: from the smallest scale it zooms in around the tapped point, from any
  // larger one it goes back. The tap is located in the image view because that is the view being
  // zoomed.
  if (scroll->zoomScale() <= scroll->minimumZoomScale()) {
    ui::Point at = recognizer.locationInView(image.get());
    scroll->zoomToRect({at.x, at.y, 1, 1}, true);
  } else {
    scroll->setZoomScale(scroll->minimumZoomScale(), true);
  }
}

void ZRQPhotoView::didMoveToSuperview() {
  if (superview()) {
    wasOnSuperview_ = true;
    return;
  }
  // Only a view that has been on a superview is taken apart.
  if (!wasOnSuperview_) return;
  wasOnSuperview_ = false;
  // Loads still running find a different generation and do not touch the view.
  ++generation_;
  if (auto d = delegate()) d->photoViewDidHidden(*this);
  if (auto image = imageView()) image->setImage(nullptr);
  // The vector holds every part before the first is removed, so removing the scroll view cannot
  // release the image view halfway. Only build() makes these parts, so the view is not meant to be
  // shown again.
  for (const auto& part :
       std::vector<std::shared_ptr<ui::View>>{scrollView(), failButton(), progressView(), imageView()})
    if (part) part->removeFromSuperview();
}

}  // namespace qvb
