/*
 * Builds the camera screen shared by the face screens and runs its capture cycle. viewDidLoad lays
 * out the views and creates the capture device, appearing starts the session, and disappearing
 * stops it. A frame is queued for display and then passed straight to the subclass hook, whose
 * prompts return through onMain. hasFinished gates that flow: it is cleared on appearing and set
 * on closing, disappearing or a camera error.
 */
#include "services/face/FaceBaseViewController.h"

#include "core/AppContext.h"
#include "device/Devices.h"
#include "services/face/FaceLibraryProvider.h"
#include "ui/AlertController.h"
#include "ui/Screen.h"

namespace qvb {

// The screen keeps the library it was made with.
FaceBaseViewController::FaceBaseViewController()
    : ctx_(AppContext::current()), library_(ctx_.shared<FaceLibraryProvider>().library()) {}

// The tokens stay 0 until viewDidLoad registers the observers, so a screen whose view never loaded
// has nothing to remove.
FaceBaseViewController::~FaceBaseViewController() {
  if (resignToken_) ctx_.notificationCenter().removeObserver(resignToken_);
  if (activeToken_) ctx_.notificationCenter().removeObserver(activeToken_);
}

sdk::FaceLibrary& FaceBaseViewController::library() { return *library_; }

// The queued task holds the screen weakly and is skipped once the screen is gone. This relies on
// the screen being owned by a shared_ptr; without one the weak pointer is empty and no task runs.
void FaceBaseViewController::onMain(std::function<void(FaceBaseViewController&)> task) {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  ctx_.runLoop().post([weak, task = std::move(task)] {
    if (auto self = weak.lock()) task(static_cast<FaceBaseViewController&>(*self));
  });
}

void FaceBaseViewController::viewDidLoad() {
  const ui::Rect screen = ui::Screen::main().bounds();
  const double W = screen.width(), H = screen.height();
  videoCapture = std::make_shared<VideoCaptureDevice>(ctx_);
  videoCapture->delegate = std::dynamic_pointer_cast<CaptureDataOutputProtocol>(shared_from_this());
  // The middle 80% of the screen in both directions: on 375 by 667 points it is 300 by 533.6 at
  // (37.5, 66.7).
  detectRect = ui::Rect(0.1 * W, 0.1 * H, 0.8 * W, 0.8 * H);

  displayImageView = std::make_shared<ui::ImageView>();
  displayImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
  view()->addSubview(displayImageView);

  coverImage = ImageUtils::getImageResourceForName("facecover");
  // The cover's own pixels leave this circle open.
  ui::Size coverSize = coverImage ? coverImage->size() : ui::Size{750, 1334};
  ui::Rect circle = ImageUtils::convertRectFrom(ui::Rect(125, 334, 500, 500), coverSize, screen);
  const double x = circle.x(), y = circle.y(), w = circle.width(), h = circle.height();
  // Makes the circle 80% of the preview's width and height, then moves the preview up 60 points. A
  // circle of 250 by 250 at (62.5, 167) gives 312.5 by 312.5 at (31.25, 75.75).
  previewRect = ui::Rect(x - 0.125 * w, y - 0.125 * h - 60, w / 0.8, h / 0.8);
  const double r = w / W;
  // Shrinks the screen's shape to the circle's width and centres it. A circle 250 wide on a 375 by
  // 667 screen gives r = 2/3 and a picture about 250 by 444.7 at (62.5, 111.2).
  displayImageView->setFrame(ui::Rect((1 - r) * W / 2, (1 - r) * H / 2, r * W, r * H));

  // The wave fills the lowest 60 points of the circle.
  waterView = std::make_shared<AIPWaterView>(ui::Rect(x, y + h - 60, w, 60));
  view()->addSubview(waterView);
  circleView = std::make_shared<CircleView>();
  circleView->setFrame(screen);
  circleView->circleRect = circle;
  circleView->setConditionStatusFit(false);
  view()->addSubview(circleView);
  auto cover = std::make_shared<ui::ImageView>(coverImage);
  cover->setFrame(screen);
  cover->setContentMode(ui::ContentMode::ScaleAspectFill);
  // The order of adding matters: the cover lies over the picture, wave and guide circle, while the
  // mark, button and prompts added later stay on top of it.
  view()->addSubview(cover);

  // Centres the 57 point mark on the topmost point of the circle, hence the half size of 28.5 in
  // both directions.
  successImage = std::make_shared<ui::ImageView>(ui::Rect(x + w / 2 - 28.5, y - 28.5, 57, 57));
  successImage->setImage(ImageUtils::getImageResourceForName("success"));
  successImage->setHidden(true);
  view()->addSubview(successImage);

  closeButton = std::make_shared<ui::Button>(ui::Rect(20, 30, 30, 30));
  closeButton->setImage(ImageUtils::getImageResourceForName("close"));
  // The screen owns the button, so a strong pointer in its handler would form a cycle and keep the
  // screen alive. The observers below share this weak pointer.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  closeButton->addTarget(
      ui::ControlEvent::TouchUpInside,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) static_cast<FaceBaseViewController&>(*self).closeAction();
      },
      "closeAction");
  view()->addSubview(closeButton);

  remindLabel = std::make_shared<ui::Label>(ui::Rect(0, y - 70, W, 30));
  remindLabel->setTextAlignment(ui::TextAlignment::Center);
  remindLabel->setFont(ui::Font::boldSystemFont(22));
  remindLabel->setTextColor(faceOrange());
  view()->addSubview(remindLabel);
  // Shares the height of remindLabel; warningStatus shows one of the two at a time.
  remindView = std::make_shared<RemindView>(ui::Rect((W - 200) / 2, y - 70, 200, 45));
  remindView->setHidden(true);
  view()->addSubview(remindView);
  remindDetailLabel = std::make_shared<ui::Label>(ui::Rect(0, y + h + 20, W, 30));
  remindDetailLabel->setFont(ui::Font::systemFont(20));
  remindDetailLabel->setTextColor(ui::Color::rgb255(255, 0, 0));
  remindDetailLabel->setTextAlignment(ui::TextAlignment::Center);
  remindDetailLabel->setText("建议略微抬头");
  view()->addSubview(remindDetailLabel);

  auto& center = ctx_.notificationCenter();
  resignToken_ = center.addObserver(kWillResignActive, [weak](const fnd::Notification&) {
    if (auto self = weak.lock()) static_cast<FaceBaseViewController&>(*self).onAppWillResignAction();
  });
  activeToken_ = center.addObserver(kDidBecomeActive, [weak](const fnd::Notification&) {
    if (auto self = weak.lock()) static_cast<FaceBaseViewController&>(*self).onAppBecomeActive();
  });

  sdk::FaceQualitySettings settings;  // its defaults are the screens' values
  library().setSettings(settings);
}

void FaceBaseViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  hasFinished = false;
  videoCapture->runningStatus = true;
  videoCapture->startSession();
  // Must be read before the next line raises it, since viewDidDisappear restores this value.
  brightness = ui::Screen::main().brightness();
  ui::Screen::main().setBrightness(1.0);
}

void FaceBaseViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  hasFinished = true;
  stopCapture();
  videoCapture->runningStatus = false;
  ui::Screen::main().setBrightness(brightness);
}

// Style 0 puts the text in the upper label and hides the detail line. Style 1 swaps the upper
// label for remindView and puts the text in the detail line. Style 2 shows a fixed occlusion
// heading above, with the given text as the detail below.
void FaceBaseViewController::warningStatus(int status, const std::string& warning) {
  onMain([status, warning](FaceBaseViewController& self) {
    self.remindLabel->setHidden(status == 1);
    self.remindView->setHidden(status != 1);
    self.remindDetailLabel->setHidden(status == 0);
    if (status == 0) self.remindLabel->setText(warning);
    if (status == 1) self.remindDetailLabel->setText(warning);
    if (status == 2) {
      self.remindLabel->setText("脸部有遮挡");
      self.remindDetailLabel->setText(warning);
    }
  });
}

void FaceBaseViewController::singleActionSuccess(bool success) {
  onMain([success](FaceBaseViewController& self) { self.successImage->setHidden(!success); });
}

void FaceBaseViewController::setConditionFit(bool fit) {
  onMain([fit](FaceBaseViewController& self) { self.circleView->setConditionStatusFit(fit); });
}

void FaceBaseViewController::startAnimation() {
  onMain([](FaceBaseViewController& self) {
    self.waterView->setHidden(false);
    self.waterView->startAnimation();
  });
}

void FaceBaseViewController::stopAnimation() {
  onMain([](FaceBaseViewController& self) {
    self.waterView->setHidden(true);
    self.waterView->stopAnimation();
  });
}

// Does nothing before viewDidLoad has created the device. Clearing the delegate also cuts the
// device's link back to this screen.
void FaceBaseViewController::stopCapture() {
  if (!videoCapture) return;
  videoCapture->stopSession();
  videoCapture->delegate.reset();
}

void FaceBaseViewController::closeAction() {
  // Set before the dismissal begins, so frames that arrive while the screen is leaving are
  // dropped.
  hasFinished = true;
  if (videoCapture) videoCapture->runningStatus = false;
  dismissViewControllerAnimated(true);
}

void FaceBaseViewController::captureOutputSampleBuffer(const ui::ImagePtr& image) {
  if (hasFinished) return;
  // Only the display hops to the main queue; faceProcesss below runs at once on the calling
  // thread.
  onMain([image](FaceBaseViewController& self) { self.displayImageView->setImage(image); });
  faceProcesss(image);
}

void FaceBaseViewController::closeThenPresent(const std::shared_ptr<ui::ViewController>& alert,
                                              std::function<void()> after) {
  // Read before dismissing, because a dismissed screen no longer has a presenter to ask. With no
  // presenter or no alert nothing is shown, but `after` still runs.
  auto presenter = presentingViewController();
  dismissViewControllerAnimated(true, [presenter, alert, after = std::move(after)] {
    if (presenter && alert) presenter->presentViewController(alert, true);
    if (after) after();
  });
}

void FaceBaseViewController::captureError() {
  // A device without a camera counts as NotDetermined and so gets the general message, not the one
  // about permission.
  auto status = ctx_.devices().camera ? ctx_.devices().camera->authorizationStatus()
                                      : dev::CameraAuthorization::NotDetermined;
  std::string message =
      status == dev::CameraAuthorization::Restricted || status == dev::CameraAuthorization::Denied
          ? "相机权限受限,请在设置中启用"
          : "出现未知错误，请检查相机设置";
  onMain([message](FaceBaseViewController& self) {
    auto alert = ui::AlertController::make("", message, ui::AlertController::Style::Alert);
    alert->addAction({"知道啦", ui::AlertAction::Style::Cancel, {}});
    self.hasFinished = true;
    self.closeThenPresent(alert);
  });
}

}  // namespace qvb
