#pragma once
// The title-and-picture panels: a header line (icon, title, icon), one, two
// or three pictures with a button over each, and a subtitle. The host
// empties the content view, sets the model and the delegate, then calls
// drawNavigationView. The icons show at their own size shrunk to the header
// line once their loads end, and what hangs below the left icon follows it.
// Main thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/LayoutBuilder.h"
#include "pages/LayoutModels.h"
#include "ui/Button.h"
#include "ui/CollectionView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace qvb {

class TitleImgViewDelegate {
 public:
  virtual ~TitleImgViewDelegate() = default;
  virtual void didSelectTitleImgViewItem(const std::string& link) = 0;
};
class TitleImg2ViewDelegate {
 public:
  virtual ~TitleImg2ViewDelegate() = default;
  virtual void didSelectTitleImg2ViewItem(const std::string& link) = 0;
};
class TitleImg3ViewDelegate {
 public:
  virtual ~TitleImg3ViewDelegate() = default;
  virtual void didSelectTitleImg3ViewItem(const std::string& link) = 0;
};

// What the three cells share; `Pictures` is 1, 2 or 3.
class TitleImgCellBase : public ui::CollectionViewCell {
 public:
  void setModel(std::shared_ptr<const TitleImgModel> model) { model_ = std::move(model); }
  const std::shared_ptr<const TitleImgModel>& model() const { return model_; }
  // Builds the panel from the model; the host empties the content view first.
  void drawNavigationView(const LayoutMetrics& metrics);
  // The action of the picture buttons.
  void clickAction(ui::Button& sender);

  // The views of one configuration, held by their completions weakly.
  struct Panel {
    std::shared_ptr<ui::ImageView> leftIcon, rightIcon;
    std::shared_ptr<ui::Label> title, subtitle;
    std::vector<std::shared_ptr<ui::ImageView>> pictures;
    std::vector<std::shared_ptr<ui::Button>> buttons;
    // The icons' shown sizes once their loads ended.
    std::optional<ui::Size> leftShown, rightShown;
  };
  const std::shared_ptr<Panel>& panel() const { return panel_; }

 protected:
  explicit TitleImgCellBase(int pictures) : pictures_(pictures) {}
  virtual void report(const std::string& link) = 0;

 private:
  void layoutPanel(Panel& panel, const LayoutMetrics& m) const;

  int pictures_;
  std::shared_ptr<const TitleImgModel> model_;
  std::shared_ptr<Panel> panel_;
};

class TitleImgCollectionViewCell : public TitleImgCellBase {
 public:
  TitleImgCollectionViewCell() : TitleImgCellBase(1) {}
  std::string className() const override { return "TitleImgCollectionViewCell"; }
  void setDelegate(std::weak_ptr<TitleImgViewDelegate> delegate) { delegate_ = std::move(delegate); }

 private:
  void report(const std::string& link) override;
  std::weak_ptr<TitleImgViewDelegate> delegate_;
};

class TitleImg2CollectionViewCell : public TitleImgCellBase {
 public:
  TitleImg2CollectionViewCell() : TitleImgCellBase(2) {}
  std::string className() const override { return "TitleImg2CollectionViewCell"; }
  void setDelegate(std::weak_ptr<TitleImg2ViewDelegate> delegate) { delegate_ = std::move(delegate); }

 private:
  void report(const std::string& link) override;
  std::weak_ptr<TitleImg2ViewDelegate> delegate_;
};

class TitleImg3CollectionViewCell : public TitleImgCellBase {
 public:
  TitleImg3CollectionViewCell() : TitleImgCellBase(3) {}
  std::string className() const override { return "TitleImg3CollectionViewCell"; }
  void setDelegate(std::weak_ptr<TitleImg3ViewDelegate> delegate) { delegate_ = std::move(delegate); }

 private:
  void report(const std::string& link) override;
  std::weak_ptr<TitleImg3ViewDelegate> delegate_;
};

}  // namespace qvb
