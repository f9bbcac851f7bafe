#pragma once
// A bottom sheet of choices over a dimmed screen: a grid of picture buttons
// on a white card (the share style, headed "分享至") or a list of text rows,
// each above a "取消" button. The chosen index goes to btnClick once, after
// the sheet starts closing; a tap on the dimmed area closes it without a
// choice. The caller adds the sheet to a window or view right after making
// it. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/Label.h"

namespace qvb {

// A grid button: its picture centred at the top, 5 points down, the title
// right under it; pressing it changes nothing on screen.
class ActionButton : public ui::Button {
 public:
  ActionButton() : ui::Button(ui::ButtonType::Custom) {}
  std::string className() const override { return "ActionButton"; }
  void setHighlighted(bool) override {}
  ui::Rect imageRectForContentRect(const ui::Rect& content) const override;
  ui::Rect titleRectForContentRect(const ui::Rect& content) const override;
  // The title's font; the title is as high as one line of it.
  void setTitleFont(const ui::Font& font) {
    titleFont_ = font;
    titleLabel().setFont(font);
  }

 private:
  ui::Font titleFont_ = ui::Font::systemFont(11);
};

// A list row: a centred title over a hairline along its bottom edge.
class VerButton : public ui::Button {
 public:
  explicit VerButton(ui::Rect frame);
  std::string className() const override { return "VerButton"; }
  void layoutSubviews() override;
  ui::View& lineView() { return *lineView_; }

 private:
  std::shared_ptr<ui::View> lineView_;
};

class ActionSheetView : public ui::View {
 public:
  using ClickBlock = std::function<void(long index)>;

  ActionSheetView();
  std::string className() const override { return "ActionSheetView"; }

  // The sheet over the whole screen, its panel already sliding in. `showtype`
  // 0 is the grid style, any other the list style; a non-empty `protext`
  // shows the heading.
  static std::shared_ptr<ActionSheetView> initWithShareHeadOprationWith(std::vector<std::string> titles,
                                                                        std::vector<std::string> images,
                                                                        std::string protext, int showtype);

  void setBtnClick(ClickBlock block) { btnClick_ = std::move(block); }
  void setProStr(const std::string& text);
  void setProFont(long size);
  void setCancelBtnColor(const ui::Color& color);
  void setCancelBtnFont(long size);
  void setOtherBtnColor(const ui::Color& color);
  void setOtherBtnFont(long size);
  // The dimming becomes black at this alpha.
  void setDuration(double alpha);

  // Closes the sheet: the panel folds to the bottom edge as the sheet fades,
  // then the sheet leaves its superview.
  void tappedCancel();

  const std::vector<std::string>& shareBtnTitleArray() const { return titles_; }
  const std::vector<std::string>& shareBtnImgArray() const { return images_; }
  const std::string& protext() const { return protext_; }
  int showtype() const { return showtype_; }
  double LXActionSheetHeight() const { return LXActionSheetHeight_; }
  ui::View& backGroundView() { return *backGroundView_; }
  ui::View* topsheetView() { return topsheetView_.get(); }
  ui::Label* proL() { return proL_.get(); }
  ui::Button& cancelBtn() { return *cancelBtn_; }
  // The grid buttons or list rows, in order.
  const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }

 private:
  void build();
  void buildList(double sw, double sh, double headHeight);
  void buildGrid(double sw, double sh, double headHeight);
  std::shared_ptr<ui::Label> makeHeading(double width);
  void BtnClick(const ui::Button& button);
  // A tap on the dimmed area closes; one on the panel is swallowed.
  void tapped(ui::Point rootPoint);

  std::vector<std::string> titles_;
  std::vector<std::string> images_;
  std::string protext_;
  int showtype_ = 0;
  double LXActionSheetHeight_ = 0;
  ClickBlock btnClick_;
  std::shared_ptr<ui::View> backGroundView_;
  std::shared_ptr<ui::View> topsheetView_;
  std::shared_ptr<ui::Label> proL_;
  std::shared_ptr<ui::Button> cancelBtn_;
  std::vector<std::shared_ptr<ui::Button>> buttons_;
  bool closing_ = false;
};

}  // namespace qvb
