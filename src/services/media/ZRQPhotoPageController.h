#pragma once
// The presented pager of the photo browser: one page per photo, built on
// demand, with a title bar (title, back button) and a counter "i/n". It holds
// the photo list for its whole life. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "services/media/ZRQPhoto.h"
#include "services/media/ZRQPhotoViewerController.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/PageViewController.h"
#include "ui/TracedLabel.h"

namespace qvb {

class ZRQPhotoPageController;

// Every member does nothing unless overridden.
class ZRQPhotoPageControllerDelegate {
 public:
  virtual ~ZRQPhotoPageControllerDelegate() = default;
  virtual void pageControllerWillShowPhoto(ZRQPhotoPageController& pager, const ZRQPhotoPtr& photo) {}
  virtual void pageControllerDidShowPhoto(ZRQPhotoPageController& pager, const ZRQPhotoPtr& photo) {}
  virtual void pageControllerDidHidden(ZRQPhotoPageController& pager) {}
};

class ZRQPhotoPageController : public ui::PageViewController,
                               public ui::PageViewControllerDataSource,
                               public ui::PageViewControllerDelegate,
                               public ZRQPhotoViewerControllerDelegate {
 public:
  static constexpr double kBarHeight = 44;
  static constexpr double kBackWidth = 50;
  static constexpr double kCounterHeight = 20;
  static constexpr double kCounterBottom = 30;

  // Makes the pager and presents it over the app's window; null when there
  // is no window to present on.
  static std::shared_ptr<ZRQPhotoPageController> pageController(
      std::vector<ZRQPhotoPtr> photos, long selectIndex,
      std::weak_ptr<ZRQPhotoPageControllerDelegate> delegate, int orientation);
  ZRQPhotoPageController(std::vector<ZRQPhotoPtr> photos, long selectIndex,
                         std::weak_ptr<ZRQPhotoPageControllerDelegate> delegate);
  ~ZRQPhotoPageController() override;
  std::string className() const override { return "ZRQPhotoPageController"; }

  const std::vector<ZRQPhotoPtr>& photos() const { return photos_; }
  long selectIndex() const { return selectIndex_; }
  int orientation() const { return orientation_; }
  void setOrientation(int code) { orientation_ = code; }
  const std::vector<std::string>& titles() const { return titles_; }
  // Stores the titles; the first, if any, shows at once.
  void setTitles(std::vector<std::string> titles);
  // The back button's action: closes the browser.
  void hidden();

  const std::shared_ptr<ui::View>& navView() const { return navView_; }
  const std::shared_ptr<ui::Label>& imgTitleLabel() const { return imgTitleLabel_; }
  const std::shared_ptr<ui::TracedLabel>& pageLabel() const { return pageLabel_; }
  const std::shared_ptr<ui::Button>& backBtn() const { return backBtn_; }
  // The page on screen.
  std::shared_ptr<ZRQPhotoViewerController> currentViewer() const;

  ui::OrientationMask supportedInterfaceOrientations() const override;
  bool shouldAutorotate() const override { return true; }
  ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  ui::ViewControllerPtr viewControllerBefore(ui::PageViewController& pager,
                                             ui::ViewController& page) override;
  ui::ViewControllerPtr viewControllerAfter(ui::PageViewController& pager, ui::ViewController& page) override;
  void willTransitionTo(ui::PageViewController& pager,
                        const std::vector<ui::ViewControllerPtr>& pending) override;
  void didFinishAnimating(ui::PageViewController& pager, bool finished,
                          const std::vector<ui::ViewControllerPtr>& previous, bool completed) override;
  void viewerControllerWillShowPhoto(ZRQPhotoViewerController& viewer, const ZRQPhotoPtr& photo) override;

 protected:
  // With the counter it opens at: "present ZRQPhotoPageController animated=0 1/3".
  std::string presentationEvent(bool animated) const override;

 private:
  std::shared_ptr<ZRQPhotoViewerController> viewerAt(long index);
  void statusBarOrientationChange(const fnd::Notification& note);
  double portraitBarTop() const;
  std::string counterText(long index) const;

  std::vector<ZRQPhotoPtr> photos_;
  std::weak_ptr<ZRQPhotoPageControllerDelegate> aDelegate_;
  long selectIndex_ = 0;
  std::vector<std::string> titles_;
  int orientation_ = 0;
  std::shared_ptr<ui::View> navView_;
  std::shared_ptr<ui::Label> imgTitleLabel_;
  std::shared_ptr<ui::TracedLabel> pageLabel_;
  std::shared_ptr<ui::Button> backBtn_;
  double barTop_ = 0;
  bool hiding_ = false;
  fnd::NotificationCenter* observed_ = nullptr;
  fnd::NotificationCenter::Token observer_ = 0;
};

}  // namespace qvb
