#pragma once
// The goods, picture-list and two-text cells. The goods row fills three views
// it keeps; the others build a full set of views at each configuration (the
// host empties the content view first) and fill their rich text lines when
// the work building them off the main thread is done. That work fills the
// lines it was started for, so a cell configured again meanwhile never shows
// stale text. Main thread.

#include <memory>
#include <string>
#include <vector>

#include "pages/LayoutBuilder.h"
#include "pages/LayoutModels.h"
#include "ui/CollectionView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/RichLabel.h"

namespace qvb {

// One goods row of a "piclist" block: a picture, a name and a description.
class GoodsViewCollectionViewCell : public ui::CollectionViewCell {
 public:
  GoodsViewCollectionViewCell();
  std::string className() const override { return "GoodsViewCollectionViewCell"; }
  void setModel(std::shared_ptr<const GoodsViewModel> model, const LayoutMetrics& metrics);
  const std::shared_ptr<ui::ImageView>& imgView() const { return imgView_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }

 private:
  std::shared_ptr<const GoodsViewModel> model_;
  std::shared_ptr<ui::ImageView> imgView_;
  std::shared_ptr<ui::Label> nameLabel_, descriptionLabel_;
};

// Four lines beside a square picture (one item a row) ...
class GoodsView2CollectionViewCell : public ui::CollectionViewCell {
 public:
  std::string className() const override { return "GoodsView2CollectionViewCell"; }
  void setModel(std::shared_ptr<const GoodsListImgModel> model, const LayoutMetrics& metrics);
  const std::shared_ptr<const GoodsListImgModel>& model() const { return model_; }

 protected:
  void drawGoodsView(const LayoutMetrics& metrics, bool pictureOnTop);
  std::shared_ptr<const GoodsListImgModel> model_;
};

// ... or under a wide one (two items a row).
class GoodsView3CollectionViewCell : public GoodsView2CollectionViewCell {
 public:
  std::string className() const override { return "GoodsView3CollectionViewCell"; }
  void setModel(std::shared_ptr<const GoodsListImgModel> model, const LayoutMetrics& metrics);
};

// A square picture at one side, three lines beside it.
class ListLeftImgCollectionViewCell : public ui::CollectionViewCell {
 public:
  std::string className() const override { return "ListLeftImgCollectionViewCell"; }
  void setModel(std::shared_ptr<const ListImgModel> model, const LayoutMetrics& metrics);
  const std::shared_ptr<const ListImgModel>& model() const { return model_; }

 private:
  std::shared_ptr<const ListImgModel> model_;
};

// One row of a two-text item: a left and a right text on one line.
class TwoTextItemView : public ui::View {
 public:
  TwoTextItemView(ui::Rect frame, const LayoutMetrics& metrics);
  std::string className() const override { return "TwoTextItemView"; }
  // Stores the row and starts building its texts.
  void setItem(const TwoTextItemModel& item);
  const TwoTextItemModel& item() const { return item_; }
  const std::shared_ptr<ui::RichLabel>& leftLabel() const { return left_; }
  const std::shared_ptr<ui::RichLabel>& rightLabel() const { return right_; }

 private:
  LayoutMetrics m_;
  TwoTextItemModel item_;
  std::shared_ptr<ui::RichLabel> left_, right_;
};

// A stack of two-text rows.
class TwoTextCollectionViewCell : public ui::CollectionViewCell {
 public:
  std::string className() const override { return "TwoTextCollectionViewCell"; }
  void setModel(std::shared_ptr<const TwoTextModel> model, const LayoutMetrics& metrics);
  const std::shared_ptr<const TwoTextModel>& model() const { return model_; }

 private:
  std::shared_ptr<const TwoTextModel> model_;
};

}  // namespace qvb
