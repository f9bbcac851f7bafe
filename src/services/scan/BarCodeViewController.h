#pragma once
// The full-screen scanner: the camera's picture behind a dimmed mask with a
// square scan frame and a moving line, a top bar (back, title, album), a hint
// and a torch button. A QR code or a bar code inside the frame, or a QR code
// in a photo picked from the album, goes to the delegate with the opener's
// callback name, once; then the scanner closes. Main thread.

#include <memory>
#include <optional>
#include <string>

#include "device/CaptureDevice.h"
#include "foundation/Timer.h"
#include "services/scan/QRCodeDelegate.h"
#include "ui/Button.h"
#include "ui/ImagePickerController.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TracedLabel.h"
#include "ui/ViewController.h"

namespace qvb::fnd {
class SerialQueue;
}

namespace qvb {

class BarCodeViewController : public ui::ViewController, public ui::ImagePickerControllerDelegate {
 public:
  BarCodeViewController() = default;
  ~BarCodeViewController() override;
  std::string className() const override { return "BarCodeViewController"; }

  // Held weakly.
  std::weak_ptr<QRCodeDelegate> delegate;
  // What an opener with nowhere else to keep its delegate hands over: it
  // lives as long as this scanner.
  std::shared_ptr<QRCodeDelegate> delegateOwner;
  std::optional<std::string> callBackName;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Builds and starts the capture; a session of an earlier appearance is
  // stopped first.
  void setupCamera();
  // The codes of one camera frame, on the main thread.
  void captureOutput(const std::vector<std::string>& texts);
  void photoAction();
  void imagePickerController(ui::ImagePickerController& picker,
                             const ui::ImagePickerMediaInfo& info) override;
  void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
  // The first QR code's text in the picture, "" when there is none.
  static std::string QRCodeWithImg(const ui::Image& image);
  void flashlightAction(ui::Button& button);
  void turnTorchOn(bool on);
  void animation1();
  void backAction();

  // Measures of the portrait layout.
  double screenWidth() const { return screenWidth_; }
  double screenHeight() const { return screenHeight_; }
  double interestWidth() const { return interestWidth_; }
  // The scan frame in the camera picture's unit coordinates.
  ui::Rect rectOfInterest() const;
  ui::ImageView& line() { return *line_; }
  ui::ImageView& imageView() { return *imageView_; }
  ui::View& topBar() { return *topBar_; }
  ui::Button& torchButton() { return *torch_; }
  ui::Label& titleLabel() { return *title_; }
  ui::Label& hintLabel() { return *hint_; }
  bool isSessionRunning() const { return session_ && session_->isRunning(); }
  bool timerRunning() const { return timer_ != nullptr; }

 private:
  std::shared_ptr<BarCodeViewController> self();
  void stopSession();
  // Closes the scanner; the timer goes when the dismissal ends, and `then`
  // runs after that.
  void close(std::function<void()> then = {});
  void deliver(const std::string& text);

  double screenWidth_ = 0, screenHeight_ = 0, interestWidth_ = 0, interestHeight_ = 0;
  double lineWidth_ = 0, lineHeight_ = 0, leftBgViewWidth_ = 0, topBgViewHeight_ = 0;
  std::shared_ptr<ui::ImageView> imageView_, line_;
  std::shared_ptr<ui::View> topBar_;
  std::shared_ptr<ui::Button> torch_;
  std::shared_ptr<ui::TracedLabel> title_;
  std::shared_ptr<ui::Label> hint_;
  std::shared_ptr<fnd::Timer> timer_;
  std::shared_ptr<fnd::SerialQueue> queue_;
  std::shared_ptr<dev::CaptureSession> session_;
  int num_ = 0;
  bool upOrdown_ = false;
  // One result per scanner.
  bool answered_ = false;
};

}  // namespace qvb
