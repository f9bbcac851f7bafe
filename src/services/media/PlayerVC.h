#pragma once
// The full-screen video page: plays one address, in landscape, with the
// player's own controls, and asks before playing over the mobile network.
// Callers set the address and the title and present it full screen. The
// network is read off the main thread from a probe of the configured host;
// changes come from the web pages' watchers while the page shows. Main
// thread only.

#include <memory>
#include <string>

#include "foundation/NotificationCenter.h"
#include "foundation/Reachability.h"
#include "ui/AlertView.h"
#include "ui/VideoPlayerView.h"
#include "ui/ViewController.h"

namespace qvb {

class PlayerVC : public ui::ViewController, public ui::VideoPlayerViewDelegate {
 public:
  static constexpr const char* kPlaceholderImage = "loading_bgView1";
  static constexpr const char* kMobileNetworkMessage = "您正在移动流量观看视频，是否继续？";
  // The space a notched screen keeps free at the left and right.
  static constexpr double kNotchedInset = 44;

  PlayerVC();
  ~PlayerVC() override;
  std::string className() const override { return "PlayerVC"; }

  const std::string& videoUrl() const { return videoUrl_; }
  void setVideoUrl(std::string url) { videoUrl_ = std::move(url); }
  const std::string& videoTitle() const { return videoTitle_; }
  void setVideoTitle(std::string title) { videoTitle_ = std::move(title); }

  // Made on first use.
  const std::shared_ptr<ui::View>& playerFatherView();
  // Made on first use; its title follows videoTitle at every read.
  const std::shared_ptr<ui::VideoPlayerModel>& playerModel();
  const std::shared_ptr<ui::VideoPlayerView>& playerView();

  bool playInWWAN() const { return playInWWAN_; }
  // The last network status seen: 0 not reachable, 1 Wi-Fi, 2 mobile.
  int netStatus() const { return netStatus_; }
  // The probe of the configured host; tests force its status.
  const std::shared_ptr<fnd::Reachability>& hostReach() const { return hostReach_; }
  // The question before playing over the mobile network, while it shows.
  std::shared_ptr<ui::AlertView> networkAlert() const { return alert_.lock(); }

  bool shouldAutorotate() const override { return false; }
  ui::OrientationMask supportedInterfaceOrientations() const override {
    return ui::orientation_mask::Landscape;
  }
  ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
    return ui::InterfaceOrientation::LandscapeRight;
  }
  bool prefersHomeIndicatorAutoHidden() const { return true; }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void videoPlayerViewBackAction(ui::VideoPlayerView& view) override;

  // The network check; its answer arrives on the main queue.
  void internetStatus();
  void reachabilityChanged(const fnd::Notification& note);

 private:
  void statusRead(fnd::Reachability::Status status);
  void askBeforeMobileNetwork();
  void alertClicked(int buttonIndex);
  static int statusNumber(fnd::Reachability::Status status);

  std::string videoUrl_;
  std::string videoTitle_;
  std::shared_ptr<ui::View> playerFatherView_;
  std::shared_ptr<ui::VideoPlayerModel> playerModel_;
  std::shared_ptr<ui::VideoPlayerView> playerView_;
  bool playInWWAN_ = false;
  int netStatus_ = 0;
  std::shared_ptr<fnd::Reachability> hostReach_;
  std::weak_ptr<ui::AlertView> alert_;
  fnd::NotificationCenter::Token observer_ = 0;
};

}  // namespace qvb
