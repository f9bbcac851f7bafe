#pragma once
// The picture cells of the home page: the banner carousel, the four- and
// three-picture grids with their captioned item view, and one picture of an
// image row. Their owner sets the model; the grids are emptied and drawn
// again at each configuration. Pictures load through the image loader.
// Main thread.

#include <memory>
#include <string>

#include "pages/LayoutBuilder.h"
#include "pages/LayoutModels.h"
#include "ui/CollectionView.h"
#include "ui/CycleScrollView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace qvb {

class PageScrollViewDelegate {
 public:
  virtual ~PageScrollViewDelegate() = default;
  virtual void didSelectQuartetViewItem(const PageItemModel& item) = 0;
};
class FourMapViewDelegate {
 public:
  virtual ~FourMapViewDelegate() = default;
  virtual void didSelectFourMapViewItem(const std::string& link) = 0;
};
class ThreeMapViewDelegate {
 public:
  virtual ~ThreeMapViewDelegate() = default;
  virtual void didSelectThreeMapViewItem(const std::string& link) = 0;
};

// The banner: a carousel across W × sH(height); a tap on picture i reports
// item i of the model's list.
class PageScrollCollectionViewCell : public ui::CollectionViewCell {
 public:
  PageScrollCollectionViewCell();
  std::string className() const override { return "PageScrollCollectionViewCell"; }
  void setModel(std::shared_ptr<const PageScrollModel> model, const LayoutMetrics& metrics);
  void setDelegate(std::weak_ptr<PageScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
  ui::CycleScrollView& cycleScrollView() { return *cycleScrollView_; }

 private:
  std::shared_ptr<ui::CycleScrollView> cycleScrollView_;
  std::shared_ptr<const PageScrollModel> model_;
  std::weak_ptr<PageScrollViewDelegate> delegate_;
};

// One captioned picture of a grid; reports its link when a touch begins.
class MultiMapItemView : public ui::View {
 public:
  explicit MultiMapItemView(ui::Rect frame) : ui::View(frame) {}
  std::string className() const override { return "MultiMapItemView"; }
  void drawViewWithImage(const std::string& image, const std::string& text, float imgW, float imgH,
                         const std::string& link, float font, const std::string& titlecolor,
                         const LayoutMetrics& metrics);
  const std::string& link() const { return link_; }
  void setDelegate(std::function<void(const std::string& link)> delegate) { delegate_ = std::move(delegate); }
  // A touch began on the view.
  void touchesBegan();

 private:
  std::string link_;
  std::function<void(const std::string&)> delegate_;
};

// A 2 × 2 grid (exactly four pictures, else empty).
class FourMapCollectionViewCell : public ui::CollectionViewCell {
 public:
  std::string className() const override { return "FourMapCollectionViewCell"; }
  void setModel(std::shared_ptr<const MapModel> model) { model_ = std::move(model); }
  void setDelegate(std::weak_ptr<FourMapViewDelegate> delegate) { delegate_ = std::move(delegate); }
  void drawNavigationView(const LayoutMetrics& metrics);

 private:
  std::shared_ptr<const MapModel> model_;
  std::weak_ptr<FourMapViewDelegate> delegate_;
};

// One tall and two small pictures (the first three; fewer: empty).
class ThreeMapCollectionViewCell : public ui::CollectionViewCell {
 public:
  std::string className() const override { return "ThreeMapCollectionViewCell"; }
  void setModel(std::shared_ptr<const MapModel> model) { model_ = std::move(model); }
  void setDelegate(std::weak_ptr<ThreeMapViewDelegate> delegate) { delegate_ = std::move(delegate); }
  void drawNavigationView(const LayoutMetrics& metrics);

 private:
  std::shared_ptr<const MapModel> model_;
  std::weak_ptr<ThreeMapViewDelegate> delegate_;
};

// One picture of an image row: "defaultImage.png" until it arrives, over a
// red background.
class ImgRowCollectionViewCell : public ui::CollectionViewCell {
 public:
  ImgRowCollectionViewCell();
  std::string className() const override { return "ImgRowCollectionViewCell"; }
  void setModel(const ImgRowItemsModel& model);
  const std::shared_ptr<ui::ImageView>& imgView() const { return imgView_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> imgView_;
  ImgRowItemsModel model_;
};

// One icon of the icon grid with its caption.
class NavigationCollectionViewCell : public ui::CollectionViewCell {
 public:
  std::string className() const override { return "NavigationCollectionViewCell"; }
  void setModel(std::shared_ptr<const NavigationModel> model) { model_ = std::move(model); }
  void drawNavigationView(const LayoutMetrics& metrics);

 private:
  std::shared_ptr<const NavigationModel> model_;
};

}  // namespace qvb
