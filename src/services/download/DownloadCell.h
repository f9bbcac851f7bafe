#pragma once
// A row of a download list: the download's name, state and progress on a
// sliding front that a swipe or pan to the left pulls open over an action
// panel (delete, download again). Nothing in the app lists downloads yet;
// the cell is ready for a list that does.

#include <memory>

#include "foundation/HttpClient.h"
#include "ui/CircularProgressView.h"
#include "ui/GestureRecognizer.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutConstraint.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/ProgressView.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/TableView.h"
#include "ui/TapGestureRecognizer.h"

namespace qvb {

class DownloadCell;

class DownloadCellDelegate {
 public:
  virtual ~DownloadCellDelegate() = default;
  // May the panel open?
  virtual bool DownloadCellShouldShowRightBtn(DownloadCell&) { return false; }
  virtual void DownloadCellShowRightBtn(DownloadCell&) {}
  virtual void DownloadCellHiddenRightBtn(DownloadCell&) {}
  virtual void DownloadCellSelecteCell(DownloadCell&) {}
  virtual void DownloadCellDeleteCell(DownloadCell&) {}
  virtual void DownloadCellReDownloadCell(DownloadCell&) {}
};

class DownloadCell : public ui::TableViewCell {
 public:
  // How far the open panel pulls the front aside, in points.
  static constexpr double kPanelWidth = 120;

  using ui::TableViewCell::TableViewCell;

  // The cell as its layout file makes it: outlets in place, then awakeFromNib.
  static std::shared_ptr<DownloadCell> loadFromNib(const std::string& reuseIdentifier = "DownloadCell");

  std::string className() const override { return "DownloadCell"; }

  // Outlets.
  std::shared_ptr<ui::View> slideView;
  // Its constant is how far the panel is open: 0 closed, kPanelWidth open.
  ui::LayoutConstraintPtr right;
  std::shared_ptr<ui::ProgressView> progressView;
  std::shared_ptr<ui::Label> progressLabel, nameLabel, stateLabel;
  std::shared_ptr<ui::ImageView> loadStateImage, fileTypeImage;
  std::shared_ptr<ui::CircularProgressView> progress;

  ui::IndexPath indexPath;
  std::shared_ptr<const fnd::HttpOperation> operation1;
  std::weak_ptr<DownloadCellDelegate> delegate;
  bool isNowDownload() const { return nowDownload_; }
  void setNowDownload(bool now) { nowDownload_ = now; }

  // Styles the progress ring and puts the pan, swipe and tap on the front.
  void awakeFromNib();

  // Tells the delegate, then opens or closes the panel over 0.3 s.
  void showRightBtn(bool open);
  // The panel's actions.
  void deletefile();
  void reDownload();

  void setSelected(bool selected, bool animated = false) override;
  void layoutSubviews() override;

  const std::shared_ptr<ui::PanGestureRecognizer>& panRecognizer() const { return pan_; }
  const std::shared_ptr<ui::SwipeGestureRecognizer>& swipeRecognizer() const { return swipe_; }
  const std::shared_ptr<ui::TapGestureRecognizer>& tapRecognizer() const { return tap_; }

 private:
  class Gate;
  void handlePan(ui::PanGestureRecognizer& pan);
  void handleTapFrom();
  bool delegateAllowsPanel();

  bool nowDownload_ = false;
  std::shared_ptr<Gate> gate_;
  std::shared_ptr<ui::PanGestureRecognizer> pan_;
  std::shared_ptr<ui::SwipeGestureRecognizer> swipe_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
};

}  // namespace qvb
