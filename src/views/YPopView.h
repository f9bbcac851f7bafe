#pragma once
// The share and more panel: a bottom sheet of up to eight icon-and-title
// choices in rows of four over a lightly dimmed screen, with a "取消" bar.
// The chosen item goes to the caller's block once, then the panel closes;
// a group opens a second page of choices in the same sheet. Main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

namespace qvb {

// One choice: the title callers compare, and the bundle image of its icon.
class YItem {
 public:
  YItem(std::string title, std::string icon) : title(std::move(title)), icon(std::move(icon)) {}
  virtual ~YItem() = default;
  static std::shared_ptr<YItem> initWithTitle(std::string title, std::string icon) {
    return std::make_shared<YItem>(std::move(title), std::move(icon));
  }
  virtual bool isGroup() const { return false; }
  std::string title;
  std::string icon;
};
using YItemPtr = std::shared_ptr<YItem>;

// A choice that opens a further page.
class YGroup : public YItem {
 public:
  using YItem::YItem;
  bool isGroup() const override { return true; }
  std::vector<YItemPtr> items;
};

// A grid button: icon above title, no highlight state.
class YCustomBtn : public ui::Button {
 public:
  YCustomBtn() : ui::Button(ui::ButtonType::Custom) {}
  std::string className() const override { return "YCustomBtn"; }
  void setHighlighted(bool) override {}
  ui::Rect imageRectForContentRect(const ui::Rect& content) const override;
  ui::Rect titleRectForContentRect(const ui::Rect& content) const override;
  // Icon and title heights, set by the panel for the screen's orientation.
  double iconHeight = 0;
  double titleHeight = 0;
};

class YPopView : public ui::View {
 public:
  using SelectBlock = std::function<void(const YItemPtr& item)>;

  explicit YPopView(ui::Rect frame) : ui::View(frame) {}
  std::string className() const override { return "YPopView"; }

  // The panel on `view`, already showing; null (and nothing shown) without
  // a view. The panel removes itself when it closes.
  static std::shared_ptr<YPopView> showToView(ui::View* view, std::vector<YItemPtr> items,
                                              SelectBlock selectBlock);

  // A touch on the sheet outside the grid: closes without choosing.
  void touchesBegan(ui::Point point);
  // Closes without choosing.
  void close();

  ui::ScrollView& centerView() { return *centerView_; }
  ui::View& bottomBar() { return *bottomBar_; }
  ui::Button& closeBtn() { return *closeBtn_; }
  ui::View* blackView() { return blackView_.get(); }
  const std::vector<std::shared_ptr<YCustomBtn>>& homeBtns() const { return homeBtns_; }
  const std::vector<std::shared_ptr<YCustomBtn>>& moreBtns() const { return moreBtns_; }
  bool isClosing() const { return closing_; }

 private:
  std::shared_ptr<YPopView> self() { return std::static_pointer_cast<YPopView>(shared_from_this()); }
  std::weak_ptr<YPopView> weakSelf() { return self(); }
  void build(ui::View& host, std::vector<YItemPtr> items, SelectBlock selectBlock);
  void layoutPage(const std::vector<YItemPtr>& items, bool groupPage);
  void buttonTapped(bool groupPage, std::size_t index);
  void closeAfterChoice();

  std::shared_ptr<ui::ScrollView> centerView_;
  std::shared_ptr<ui::View> bottomBar_;
  std::shared_ptr<ui::Button> closeBtn_;
  std::shared_ptr<ui::View> blackView_;
  std::vector<YItemPtr> items_;
  std::shared_ptr<YGroup> currentGroup_;
  std::vector<std::shared_ptr<YCustomBtn>> homeBtns_;
  std::vector<std::shared_ptr<YCustomBtn>> moreBtns_;
  SelectBlock selectBlock_;
  double screenWidth_ = 0;
  double iconHeight_ = 0;
  bool btnCanceled_ = false;
  bool closing_ = false;
};

}  // namespace qvb
