#pragma once
// The member page's cells: the header (background, avatar, name, login and
// logout buttons, top-right image buttons, tag buttons and a sideways strip
// of tools), a grid item and a list row. Each setModel lays the cell out
// from that model alone, so a reused cell keeps nothing of its last row.
// Pictures load through the image loader. Main thread.

#include <memory>
#include <string>
#include <vector>

#include "pages/PersonModels.h"
#include "ui/Button.h"
#include "ui/CollectionView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

namespace qvb {

// The screen width and the design scale factors the sizes go through.
struct PageMetrics {
  double width = 375;
  double scaleW = 1;
  double scaleH = 1;
  double sW(double x) const { return x * scaleW; }
  double sH(double x) const { return x * scaleH; }
  // The metrics of the current screen and launch.
  static PageMetrics current();
};

class PersonTopCollectionViewCellDelegate {
 public:
  virtual ~PersonTopCollectionViewCellDelegate() = default;
  virtual void loginAction(ui::Button& sender) = 0;
  virtual void quitAction(ui::Button& sender) = 0;
};

// One item of the strip: a picture over two lines of text, a badge.
class PersonTopBtnsCollectionViewCell : public ui::CollectionViewCell {
 public:
  explicit PersonTopBtnsCollectionViewCell(PageMetrics metrics);
  std::string className() const override { return "PersonTopBtnsCollectionViewCell"; }
  void setModel(const PersonBtnsModel& model);
  const PersonBtnsModel& model() const { return model_; }
  ui::ImageView& imgView() { return *imgView_; }
  ui::Label& titleLabel1() { return *titleLabel1_; }
  ui::Label& titleLabel2() { return *titleLabel2_; }
  ui::Label& badgeLabel() { return *badgeLabel_; }

 private:
  PageMetrics m_;
  PersonBtnsModel model_;
  std::shared_ptr<ui::ImageView> imgView_;
  std::shared_ptr<ui::Label> titleLabel1_, titleLabel2_, badgeLabel_;
};

// The header's strip: items a quarter of its width wide, scrolling sideways.
class PersonTopCollectionView : public ui::ScrollView {
 public:
  PersonTopCollectionView(ui::Rect frame, PageMetrics metrics);
  std::string className() const override { return "PersonTopCollectionView"; }
  void setDataArray(std::vector<PersonBtnsModel> items);
  const std::vector<PersonBtnsModel>& dataArray() const { return dataArray_; }
  const std::vector<std::shared_ptr<PersonTopBtnsCollectionViewCell>>& cells() const { return cells_; }

 private:
  PageMetrics m_;
  std::vector<PersonBtnsModel> dataArray_;
  std::vector<std::shared_ptr<PersonTopBtnsCollectionViewCell>> cells_;
};

class PersonTopCollectionViewCell : public ui::CollectionViewCell {
 public:
  explicit PersonTopCollectionViewCell(PageMetrics metrics);
  std::string className() const override { return "PersonTopCollectionViewCell"; }
  void setModel(const PersonTopModel& model);
  const PersonTopModel& model() const { return model_; }
  void setDelegate(std::weak_ptr<PersonTopCollectionViewCellDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  ui::ImageView& imgView() { return *imgView_; }
  ui::ImageView& headImgView() { return *headImgView_; }
  ui::Label& nameLabel() { return *nameLabel_; }
  ui::Button& loginBtn() { return *loginBtn_; }
  // Only in the centred layout ("nativeMemberViewType" "0").
  const std::shared_ptr<ui::Button>& quitBtn() const { return quitBtn_; }
  // The rows of the current model.
  const std::vector<std::shared_ptr<ui::Button>>& topButtons() const { return topButtons_; }
  const std::vector<std::shared_ptr<ui::Button>>& usignButtons() const { return usignButtons_; }
  const std::shared_ptr<PersonTopCollectionView>& strip() const { return strip_; }

  void topBtnFuntion(const ui::Button& sender);
  void usignBtnFuntion(const ui::Button& sender);

 private:
  void applyLogin();

  PageMetrics m_;
  PersonTopModel model_;
  std::weak_ptr<PersonTopCollectionViewCellDelegate> delegate_;
  std::shared_ptr<ui::ImageView> imgView_, headImgView_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Button> loginBtn_, quitBtn_;
  std::vector<std::shared_ptr<ui::Button>> topButtons_, usignButtons_;
  std::shared_ptr<PersonTopCollectionView> strip_;
};

// A grid item: a square picture over a title, W ÷ num wide.
class PersonTypeOneCollectionViewCell : public ui::CollectionViewCell {
 public:
  explicit PersonTypeOneCollectionViewCell(PageMetrics metrics);
  std::string className() const override { return "PersonTypeOneCollectionViewCell"; }
  void setModel(const PersonViewModel& model);
  const PersonViewModel& model() const { return model_; }
  ui::ImageView& imgView() { return *imgView_; }
  ui::Label& myLabel() { return *myLabel_; }

 private:
  PageMetrics m_;
  PersonViewModel model_;
  std::shared_ptr<ui::ImageView> imgView_;
  std::shared_ptr<ui::Label> myLabel_;
};

// A list row: a title between an optional left and right picture.
class PersonTypeTwoCollectionViewCell : public ui::CollectionViewCell {
 public:
  explicit PersonTypeTwoCollectionViewCell(PageMetrics metrics);
  std::string className() const override { return "PersonTypeTwoCollectionViewCell"; }
  void setModel(const PersonViewModel& model);
  const PersonViewModel& model() const { return model_; }
  ui::Label& tiLabel() { return *tiLabel_; }
  ui::ImageView& leftImgView() { return *leftImgView_; }
  ui::ImageView& rightImgView() { return *rightImgView_; }

 private:
  // Loads a picture as a thumbnail into `view`; only this cell's newest
  // request for the slot shows.
  void loadThumb(const std::shared_ptr<ui::ImageView>& view, int slot, const std::string& url);

  PageMetrics m_;
  PersonViewModel model_;
  std::shared_ptr<ui::Label> tiLabel_;
  std::shared_ptr<ui::ImageView> leftImgView_, rightImgView_;
};

}  // namespace qvb
