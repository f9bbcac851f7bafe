/*
 * Fills the picture cells from their models and, for the banner and the grids, passes a tap back
 * to a delegate. The grid and icon cells need their model set first; drawNavigationView then adds
 * new views without removing earlier ones, so the content view must be emptied before each draw.
 * The banner and the image row instead keep the one view made in their constructor and refill it.
 * Delegates are held weakly and looked up at the tap, so a tap after the delegate has gone does
 * nothing.
 */
#include "pages/PictureCells.h"

#include "core/AppContext.h"
#include "core/ColorCategories.h"
#include "foundation/Text.h"
#include "foundation/ValueBounds.h"
#include "pages/ColorFromHexText.h"
#include "pages/HomePictures.h"
#include "ui/ImageLoader.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"

namespace qvb {

namespace {

// The platform's default layout margin.
constexpr double kMargin = 8;

// Clipping keeps the picture inside its frame, and inside the corner radius the icon cell sets on
// the returned view.
std::shared_ptr<ui::ImageView> picture(ui::Rect frame, const std::string& url) {
  auto view = std::make_shared<ui::ImageView>(frame);
  view->setClipsToBounds(true);
  setHomeImage(view, url);
  return view;
}

}  // namespace

// ---- Banner ----

PageScrollCollectionViewCell::PageScrollCollectionViewCell()
    : cycleScrollView_(std::make_shared<ui::CycleScrollView>()) {
  // Set before setModel can hand over an address, so the limits are in place for the first load.
  cycleScrollView_->setImageLimits(homePictureLimits());
  contentView()->addSubview(cycleScrollView_);
  // The callback holds a bare this, so the carousel must not report a tap once the cell is gone.
  cycleScrollView_->setDidSelectItem([this](std::size_t index) {
    auto delegate = delegate_.lock();
    // A tap past the list opens nothing.
    if (delegate && model_ && index < model_->itmeModelArray.size())
      delegate->didSelectQuartetViewItem(model_->itmeModelArray[index]);
  });
}

void PageScrollCollectionViewCell::setModel(std::shared_ptr<const PageScrollModel> model,
                                            const LayoutMetrics& metrics) {
  model_ = std::move(model);
  // A null model leaves the last pictures showing, but their taps do nothing, as the tap handler
  // checks the model too.
  if (!model_) return;
  cycleScrollView_->setFrame({0, 0, metrics.width, metrics.sH(model_->height)});
  // The pictures come from imageArray and the taps look in itmeModelArray, so both lists must keep
  // the same order.
  cycleScrollView_->setImageURLStringsGroup(model_->imageArray);
  // What scripts and a person's tap name the pictures by.
  const auto& pictures = cycleScrollView_->imageViews();
  for (std::size_t i = 0; i < pictures.size(); ++i)
    pictures[i]->setAccessibilityIdentifier("banner-" + std::to_string(i));
}

// ---- Grids ----

void MultiMapItemView::drawViewWithImage(const std::string& image, const std::string& text, float imgW,
                                         float imgH, const std::string& link, float font,
                                         const std::string& titlecolor, const LayoutMetrics& metrics) {
  // Centred across the item: a picture 100 wide in a view 200 wide starts at 50. The grids pass
  // the frame's own size, so theirs start at 0.
  auto pic = picture({(bounds().width() - imgW) / 2, 0, imgW, imgH}, image);
  addSubview(pic);
  auto label = std::make_shared<ui::Label>();
  label->setText(text);
  label->setTextColor(colorFromHexText(titlecolor));
  label->setFont(ui::Font::systemFont(metrics.sW(font)));
  label->setTextAlignment(ui::TextAlignment::Center);
  const double height = metrics.sH(20);
  // The caption lies over the picture, ending kMargin above its lower edge: with a picture 100
  // high and a label 20 high, the top is 100 - 8 - 20 = 72.
  label->setFrame({0, pic->frame().maxY() - kMargin - height, bounds().width(), height});
  addSubview(label);
  link_ = link;
}

void MultiMapItemView::touchesBegan() {
  if (delegate_) delegate_(link_);
}

namespace {

// Makes one item view for each frame, so the model must hold at least as many items as there are
// frames; both callers check this first. The report function hides the delegate's type, which lets
// the two grids share the loop.
template <class Delegate, class Report>
void drawMaps(ui::View& content, const MapModel& model, const std::vector<ui::Rect>& frames,
              const LayoutMetrics& metrics, std::weak_ptr<Delegate> weak, Report report) {
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const MapItemModel& item = model.itemModelArray[i];
    // The tap recogniser below gets a bare pointer to this view, since a shared one would let the
    // view and its recogniser keep each other alive.
    auto view = std::make_shared<MultiMapItemView>(frames[i]);
    view->drawViewWithImage(item.imgurl, item.title, static_cast<float>(frames[i].width()),
                            static_cast<float>(frames[i].height()), item.link, item.titlesize,
                            item.titlecolor, metrics);
    // The weak pointer is copied at draw time, so a delegate set later reaches the grid only at
    // its next draw.
    view->setDelegate([weak, report](const std::string& link) {
      if (auto delegate = weak.lock()) report(*delegate, link);
    });
    // A finger's touch on the picture; scripts name it by its place.
    view->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [raw = view.get()](ui::GestureRecognizer&) { raw->touchesBegan(); }, "touchesBegan:"));
    view->setAccessibilityIdentifier("picture-" + std::to_string(i));
    content.addSubview(view);
  }
}

}  // namespace

void FourMapCollectionViewCell::drawNavigationView(const LayoutMetrics& metrics) {
  if (!model_ || model_->itemModelArray.size() != 4) return;
  const auto w = static_cast<float>(metrics.width * 0.5), h = static_cast<float>(metrics.sH(100));
  // Items run left to right, then down: at a width of 375, items 1 and 3 start at x 187.5.
  const std::vector<ui::Rect> frames = {{0, 0, w, h}, {w, 0, w, h}, {0, h, w, h}, {w, h, w, h}};
  drawMaps(*contentView(), *model_, frames, metrics, delegate_,
           [](FourMapViewDelegate& d, const std::string& link) { d.didSelectFourMapViewItem(link); });
}

void ThreeMapCollectionViewCell::drawNavigationView(const LayoutMetrics& metrics) {
  if (!model_ || model_->itemModelArray.size() < 3) return;
  const auto w = static_cast<float>(metrics.width * 0.5), h = static_cast<float>(metrics.sH(100));
  std::vector<ui::Rect> frames;
  // For "img3left" items 0 and 1 are stacked on the left and item 2 is the tall one on the right;
  // for other types item 0 is the tall one on the left.
  if (model_->type == "img3left")
    frames = {{0, 0, w, h}, {0, h, w, h}, {w, 0, w, 2 * h}};
  else
    frames = {{0, 0, w, 2 * h}, {w, 0, w, h}, {w, h, w, h}};
  drawMaps(*contentView(), *model_, frames, metrics, delegate_,
           [](ThreeMapViewDelegate& d, const std::string& link) { d.didSelectThreeMapViewItem(link); });
}

// ---- Image row ----

ImgRowCollectionViewCell::ImgRowCollectionViewCell() : imgView_(std::make_shared<ui::ImageView>()) {
  imgView_->setBackgroundColor(ui::Color::rgb255(255, 0, 0));
  contentView()->addSubview(imgView_);
}

namespace {
// The picture rows' placeholder, read and decoded once a context: a cell is
// configured again each time it scrolls in.
struct RowPlaceholder {
  explicit RowPlaceholder(AppContext& ctx) {
    if (auto path = ctx.bundle().pathForResource("defaultImage", "png")) image = ui::Image::fromFile(*path);
  }
  // Stays null when the bundle has no such file; the row then loads without a placeholder.
  ui::ImagePtr image;
};
}  // namespace

void ImgRowCollectionViewCell::setModel(const ImgRowItemsModel& model) {
  model_ = model;
  ui::ImagePtr placeholder;
  if (auto* ctx = AppContext::currentOrNull()) placeholder = ctx->shared<RowPlaceholder>().image;
  setHomeImage(imgView_, model_.img, placeholder);
}

// The picture follows the content view, so a reused cell never keeps
// another row's size.
void ImgRowCollectionViewCell::layoutSubviews() {
  // The base class runs first, so whatever it does to the content view is already in the bounds
  // read next.
  ui::CollectionViewCell::layoutSubviews();
  imgView_->setFrame(contentView()->bounds());
}

// ---- Icon grid ----

namespace {
class NavigationItemView : public ui::View {
 public:
  using ui::View::View;
  std::string className() const override { return "NavigationItemView"; }
};
}  // namespace

void NavigationCollectionViewCell::drawNavigationView(const LayoutMetrics& m) {
  if (!model_) return;
  auto item = std::make_shared<NavigationItemView>(ui::Rect{0, 0, model_->itemWidth, model_->itemHeight});
  // The radius is a percentage of sW(50), not of the icon's own width: 40 gives 0.4 × sW(50).
  const double factor = static_cast<double>(fnd::integerText(model_->cornerRadius)) * 0.01;
  const double iconW = m.sW(model_->width), iconH = m.sH(model_->height);
  // The icon sits above the middle to leave room for the caption. With scales of 1, an item 100
  // high and an icon 40 high, the centre is 42 and the icon runs from 22 to 62.
  const double centreY = model_->itemHeight / 2 - m.sH(8);
  auto icon = picture({(model_->itemWidth - iconW) / 2, centreY - iconH / 2, iconW, iconH}, model_->imgurl);
  icon->setCornerRadius(m.sW(50) * factor);
  item->addSubview(icon);
  auto caption = std::make_shared<ui::Label>();
  caption->setText(model_->title);
  // A colour text that gives no colour leaves the label's own colour.
  if (auto color = colorWithHexString(model_->titlecolor, 1)) caption->setTextColor(*color);
  // This size is used as it is, without the sW scaling of the grid captions.
  caption->setFont(ui::Font::systemFont(fnd::sizeText(model_->titlesize)));
  caption->setTextAlignment(ui::TextAlignment::Center);
  // Continuing the example above, the caption starts at 62 - 8 + 10 = 64 and ends at 94.
  caption->setFrame({0, icon->frame().maxY() - kMargin + m.sH(10), model_->itemWidth, m.sH(30)});
  item->addSubview(caption);
  contentView()->addSubview(item);
}

}  // namespace qvb
