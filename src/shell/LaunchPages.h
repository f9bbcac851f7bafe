#pragma once
// What covers the root container while the first page loads: the launch
// image and the launch advertisement (a cached image, video or the bundle's
// animated GIF) with its countdown and skip button. The container owns the
// sequence; this holds its state and steps, on the container's view.
//
// Main thread only. One per app context: shared().

#include <functional>
#include <memory>
#include <string>

#include "foundation/Timer.h"
#include "foundation/Value.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Player.h"
#include "ui/View.h"
#include "ui/ViewController.h"

namespace qvb {

class AppContext;

class LaunchPages : public std::enable_shared_from_this<LaunchPages> {
 public:
  explicit LaunchPages(AppContext& context);
  // Stops the countdown and the video's clock: a timer the run loop still
  // holds must not outlive its owner.
  ~LaunchPages();
  LaunchPages(const LaunchPages&) = delete;
  LaunchPages& operator=(const LaunchPages&) = delete;
  static LaunchPages& shared();

  // The container whose view the pages cover; set before the first step.
  void setContainer(std::weak_ptr<ui::ViewController> container) { container_ = std::move(container); }
  // Shows the privacy statement; called whenever the launch image leaves or
  // an advertisement takes its place. Set by the container.
  std::function<void()> alertPrivacyView;
  // Adds the floating button again, on top, once the plain launch image has
  // left. Set by the container.
  std::function<void()> addFloatButton;
  // Guide pages are shown at this launch: no launch image, no advertisement.
  bool showIntroductionView = false;
  // The guide view while it is up; the launch is over only once it is gone.
  std::weak_ptr<ui::View> guideView;

  // Entry points: the launch image sequence, or the advertisement request
  // alone when guide pages are shown.
  void addStartView();
  void getAD();
  // The page reports its first content.
  void hiddenLunchImageWithResult(std::function<void(bool)> result);
  // Posts "functionHVKWebview" "999" once, when launch image, advertisement
  // and guide pages are all gone.
  void launchPagesGone();

  // Read-only state, for tests.
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::ImageView>& advImageView() const { return advImageView_; }
  const ui::ViewPtr& videoADVView() const { return videoADVView_; }
  const std::shared_ptr<ui::Player>& adVideoPlayer() const { return adVideoPlayer_; }
  const std::shared_ptr<ui::Button>& timeButton() const { return timeButton_; }
  const std::shared_ptr<ui::Button>& videoSkipButton() const { return videoSkip_; }
  long long count() const { return count_; }

  // Where the cached advertisement lives.
  std::filesystem::path advImageFile() const;
  static std::filesystem::path advVideoFile();

 private:
  ui::View* containerView() const;
  fnd::Value advdata() const;
  bool advdataEmpty() const;
  // "startPageTime" as configured, 0 when missing.
  long long rawStartPageTime() const;

  void showADView();
  void showAdvImage(const fnd::Value& adv);
  void showVideoAdv(const fnd::Value& adv);
  void showLocalAdvGif();
  void showAdvPicture(ui::ImagePtr picture, long long seconds);
  void loadAdvImage(const std::string& url);
  void loadVideoADV(const std::string& url);
  void refreshCache(const fnd::Value& datas);
  void timeAction();
  void tapAction1();
  void goToAdv();
  void goToVideoAD();
  void openAdLink();
  void removeStartView();
  void removeAD();
  void startHomepageDisappear();
  void advImageDisappear();
  void startupHomepageWithView(const ui::ViewPtr& view);
  void startupAnimationDone();
  void stopAdvVideoPlay();
  void videoTick();

  void removeLaunchImageNow();
  void fadeLaunchImage();
  std::shared_ptr<ui::ImageView> fullScreenImage(ui::ImagePtr image, const char* identifier);
  void addTimeButton(ui::View& on);
  void setTimeTitle();
  void startCountdown();
  void stopCountdown();
  void after(double seconds, std::function<void(LaunchPages&)> step);

  AppContext& context_;
  std::weak_ptr<ui::ViewController> container_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::ImageView> advImageView_;
  ui::ViewPtr videoADVView_;
  std::shared_ptr<ui::Player> adVideoPlayer_;
  std::shared_ptr<ui::Button> timeButton_;
  std::shared_ptr<ui::Button> videoSkip_;
  std::shared_ptr<fnd::Timer> countDownTimer_;
  std::shared_ptr<fnd::Timer> videoTimer_;
  long long count_ = 0;
  long long videoLeft_ = 0;
  long long startPageTime_ = 0;
  bool isReachProgress_ = false;
  std::string advTypeString_;
  std::string advUrl_;
  std::function<void(bool)> hiddenLunchResult_;
  bool posted999_ = false;
};

}  // namespace qvb
