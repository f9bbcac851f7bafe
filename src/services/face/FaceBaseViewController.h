#pragma once
// The frame of every face screen: the front camera behind a cover with a
// circular opening, the guide circle, prompts, the success mark and the wave;
// the screen at full brightness while shown. Each camera frame goes to
// faceProcesss on the camera queue; every view change hops to the main queue.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "sdk/FaceLibrary.h"
#include "services/face/FaceViews.h"
#include "services/face/VideoCaptureDevice.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ViewController.h"

namespace qvb {

class AppContext;

// What a face login screen found.
struct FaceSigninResult {
  ui::ImagePtr image;
  std::string tip;
  std::string name;
  int goon = 0;
};

class FaceBaseViewController : public ui::ViewController, public CaptureDataOutputProtocol {
 public:
  static constexpr const char* kWillResignActive = "UIApplicationWillResignActiveNotification";
  static constexpr const char* kDidBecomeActive = "UIApplicationDidBecomeActiveNotification";

  FaceBaseViewController();
  ~FaceBaseViewController() override;

  std::shared_ptr<VideoCaptureDevice> videoCapture;
  std::shared_ptr<ui::ImageView> displayImageView;
  ui::ImagePtr coverImage;
  std::shared_ptr<CircleView> circleView;
  std::shared_ptr<AIPWaterView> waterView;
  std::shared_ptr<ui::ImageView> successImage;
  std::shared_ptr<ui::Label> remindLabel, remindDetailLabel;
  std::shared_ptr<RemindView> remindView;
  std::shared_ptr<ui::Button> closeButton;
  ui::Rect detectRect, previewRect;
  std::atomic<bool> hasFinished{false};
  double brightness = 0;
  // A face capture's result dictionary and the frame it came from.
  std::function<void(const fnd::Value& result, const ui::ImagePtr& image)> completion;
  // A face login's result and "Login2Success".
  std::function<void(const FaceSigninResult& result, const std::string& text)> signinCompletion;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // Style 0 plain, 1 head pose, 2 occlusion. Any thread.
  void warningStatus(int status, const std::string& warning);
  // Any thread.
  void singleActionSuccess(bool success);
  void setConditionFit(bool fit);
  void startAnimation();
  void stopAnimation();
  void stopCapture();
  void closeAction();
  // A frame for the subclass; on the camera queue.
  virtual void faceProcesss(const ui::ImagePtr& image) {}
  void captureOutputSampleBuffer(const ui::ImagePtr& image) override;
  void captureError() override;
  virtual void onAppWillResignAction() { hasFinished = true; }
  virtual void onAppBecomeActive() { hasFinished = false; }
  // Dismisses the screen, then its presenter shows `alert` (when given) and
  // `after` runs.
  void closeThenPresent(const std::shared_ptr<ui::ViewController>& alert, std::function<void()> after = {});

 protected:
  AppContext& context() { return ctx_; }
  sdk::FaceLibrary& library();
  // Runs `task` on the main queue while this screen lives.
  void onMain(std::function<void(FaceBaseViewController&)> task);

 private:
  AppContext& ctx_;
  std::shared_ptr<sdk::FaceLibrary> library_;
  fnd::NotificationCenter::Token resignToken_ = 0, activeToken_ = 0;
};

}  // namespace qvb
