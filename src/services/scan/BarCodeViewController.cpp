/*
 * Scans codes with the back camera or from a photo of the library and gives the first text to the
 * delegate. viewDidLoad lays out the window, the moving line and the buttons; each appearance then
 * starts a camera session, whose frames are decoded in its block and posted to the run loop as
 * texts. answered_ is shared by both ways and lets one result through. Leaving goes through close,
 * which dismisses the screen and then stops the line's timer.
 */
#include "services/scan/BarCodeViewController.h"

#include <algorithm>

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "foundation/SerialQueue.h"
#include "ui/AlertController.h"
#include "ui/Animation.h"
#include "ui/BarcodeReader.h"
#include "ui/Screen.h"

namespace qvb {

namespace {

ui::ImagePtr bundleImage(const char* name) {
  return ui::Image::named(AppContext::current().bundle(), name, ui::Screen::main().scale());
}

}  // namespace

// Covers a scanner that goes away without close: the session and the repeating timer would
// otherwise not be stopped by it.
BarCodeViewController::~BarCodeViewController() {
  if (session_) session_->stopRunning();
  if (timer_) timer_->invalidate();
}

std::shared_ptr<BarCodeViewController> BarCodeViewController::self() {
  return std::static_pointer_cast<BarCodeViewController>(shared_from_this());
}

void BarCodeViewController::viewDidLoad() {
  auto& root = *view();
  root.setBackgroundColor(ui::Color::rgb255(128, 128, 128));
  ui::Size size = root.frame().size;
  // The longer side counts as the height, so the layout is upright even if the view loads with its
  // sides swapped.
  screenHeight_ = std::max(size.width, size.height);
  screenWidth_ = std::min(size.width, size.height);
  interestWidth_ = interestHeight_ = 2 * screenWidth_ / 3;
  lineWidth_ = interestWidth_ - 10;
  lineHeight_ = lineWidth_ * 23 / 493;
  leftBgViewWidth_ = (screenWidth_ - interestWidth_) / 2;
  topBgViewHeight_ = (screenHeight_ - interestHeight_) / 2;

  // The side strips take the full height and the other two only the window's width. They do not
  // overlap, as two translucent layers would show darker.
  for (ui::Rect frame :
       {ui::Rect(0, 0, leftBgViewWidth_, screenHeight_),
        ui::Rect(leftBgViewWidth_ + interestWidth_, 0, leftBgViewWidth_, screenHeight_),
        ui::Rect(leftBgViewWidth_, 0, interestWidth_, topBgViewHeight_),
        ui::Rect(leftBgViewWidth_, interestHeight_ + topBgViewHeight_, interestWidth_, topBgViewHeight_)}) {
    auto mask = std::make_shared<ui::View>(frame);
    mask->setBackgroundColor(ui::Color{0, 0, 0, 0.25});
    root.addSubview(mask);
  }

  imageView_ = std::make_shared<ui::ImageView>(ui::Rect((screenWidth_ - interestWidth_) / 2,
                                                        (screenHeight_ - interestHeight_) / 2, interestWidth_,
                                                        interestHeight_));
  imageView_->setImage(bundleImage("qRcode_image_pickBg.png"));
  root.addSubview(imageView_);

  upOrdown_ = false;
  num_ = 0;
  // A child of the window's image view, so its frame counts from the window's corner, not the
  // screen's.
  line_ = std::make_shared<ui::ImageView>(
      ui::Rect((interestWidth_ - lineWidth_) / 2, 0, lineWidth_, lineHeight_));
  line_->setImage(bundleImage("qRcode_image_line.png"));
  imageView_->addSubview(line_);
  std::weak_ptr<BarCodeViewController> weak = self();
  // Ticks 50 times a second. The block holds the scanner weakly, since the scanner owns the timer
  // and a strong pointer would keep both alive.
  timer_ = fnd::Timer::scheduled(AppContext::current().runLoop(), 0.02, true, [weak](fnd::Timer&) {
    if (auto scanner = weak.lock()) scanner->animation1();
  });

  bool notched = ui::isNotchedScreen();
  double top = notched ? 44 : 20;
  topBar_ = std::make_shared<ui::View>(ui::Rect(0, 0, screenWidth_, top + 44));
  topBar_->setBackgroundColor(ui::Color{0, 0, 0, 0.3});
  auto back = std::make_shared<ui::Button>(ui::Rect(0, top, 50, 44));
  back->setImage(bundleImage("backBtn.png"));
  back->setAccessibilityIdentifier("scanner back");
  back->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto scanner = weak.lock()) scanner->backAction();
  });
  topBar_->addSubview(back);
  title_ = std::make_shared<ui::TracedLabel>(ui::Rect(50, top, screenWidth_ - 100, 44));
  title_->setTraceName("scanner title");
  title_->setTextColor(ui::Color::white());
  title_->setFont(ui::Font::systemFont(18, 0.5));
  title_->setTextAlignment(ui::TextAlignment::Center);
  title_->setText(configText("qrcode_text_title"));
  topBar_->addSubview(title_);
  auto album = std::make_shared<ui::Button>(ui::Rect(screenWidth_ - 50, top, 50, 44));
  album->setTitle(configText("qrcode_text_album"));
  album->setAccessibilityIdentifier("scanner album");
  album->setTitleColor(ui::Color::white());
  album->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto scanner = weak.lock()) scanner->photoAction();
  });
  topBar_->addSubview(album);
  root.addSubview(topBar_);

  ui::Rect frame = imageView_->frame();
  hint_ = std::make_shared<ui::Label>(
      ui::Rect(frame.origin.x + 50, frame.origin.y + frame.size.height + 10, interestWidth_ - 100, 50));
  hint_->setNumberOfLines(2);
  hint_->setTextColor(ui::Color::white());
  hint_->setFont(ui::Font::systemFont(15));
  hint_->setTextAlignment(ui::TextAlignment::Center);
  hint_->setText(configText("qrcode_text_hint"));
  root.addSubview(hint_);

  torch_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 45, 60));
  double hintBottom = hint_->frame().origin.y + hint_->frame().size.height;
  // The centre is given in the superview's coordinates, so the view's origin is taken off.
  // Vertically the button sits halfway between the hint and the lower edge: with the hint ending
  // at 612 of 844, at 728.
  torch_->setCenter({root.center().x - root.frame().origin.x, hintBottom + (size.height - hintBottom) / 2});
  torch_->setAccessibilityIdentifier("scanner torch");
  torch_->setTraceName("torch");
  torch_->setImage(bundleImage("switchOn.png"));
  torch_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
    if (auto scanner = weak.lock()) scanner->flashlightAction(static_cast<ui::Button&>(sender));
  });
  root.addSubview(torch_);
}

void BarCodeViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  setupCamera();
}

// The window as fractions of the screen: on 390 by 844 about 0.167, 0.346, 0.667 and 0.308. It
// relies on the sizes set in viewDidLoad and on the screen's width not being zero.
ui::Rect BarCodeViewController::rectOfInterest() const {
  // Our camera's frames come upright, so the frame's axes are the screen's.
  return {leftBgViewWidth_ / screenWidth_, topBgViewHeight_ / screenHeight_, interestWidth_ / screenWidth_,
          interestHeight_ / screenHeight_};
}

void BarCodeViewController::setupCamera() {
  // This runs at every appearance and again after the permission answer, so an earlier session is
  // stopped before a new one can start.
  stopSession();
  // Once a result is out the camera stays off, even if the view appears again while it is being
  // closed.
  if (answered_) return;
  auto& ctx = AppContext::current();
  std::weak_ptr<BarCodeViewController> weak = self();
  // A user never asked is asked now, as opening the camera asks on a phone.
  if (ctx.devices().camera->authorizationStatus() == dev::CameraAuthorization::NotDetermined) {
    ctx.devices().camera->requestAccess(ctx.runLoop(), [weak](bool granted) {
      auto scanner = weak.lock();
      // The answer may come after the user has left, so the camera starts only if the scanner
      // still exists and is still presented. The second call finds the question decided and goes
      // on.
      if (scanner && granted && scanner->presentingViewController()) scanner->setupCamera();
    });
    return;
  }
  if (!queue_) queue_ = std::make_shared<fnd::SerialQueue>("scanner");
  ui::Rect interest = rectOfInterest();
  auto* loop = &ctx.runLoop();
  // The frame block gets the window by value and touches no member of the scanner. It copies the
  // weak pointer and locks it only in the posted block, so the scanner is used, and possibly
  // released, on the run loop.
  session_ = ctx.devices().camera->startSession(
      dev::CameraPosition::Back, ctx.runLoop(), queue_, [weak, interest, loop](const dev::VideoFrame& frame) {
        auto codes = ui::BarcodeReader::readFrame(frame.bytes.data(), frame.bytes.size(), frame.width,
                                                  frame.height, frame.bytesPerRow,
                                                  {ui::BarcodeFormat::QRCode, ui::BarcodeFormat::EAN13,
                                                   ui::BarcodeFormat::EAN8, ui::BarcodeFormat::Code128},
                                                  interest);
        if (codes.empty()) return;
        std::vector<std::string> texts;
        texts.reserve(codes.size());
        for (const auto& code : codes) texts.push_back(code.text);
        loop->post([weak, texts] {
          if (auto scanner = weak.lock()) scanner->captureOutput(texts);
        });
      });
  if (!session_) fnd::log("scanner: no camera");
}

void BarCodeViewController::stopSession() {
  if (session_) session_->stopRunning();
  session_.reset();
}

void BarCodeViewController::captureOutput(const std::vector<std::string>& texts) {
  // Several frames may have posted texts before the session stops; the ones after the first end
  // here.
  if (answered_) return;
  answered_ = true;
  // With several codes in one frame only the first is delivered.
  if (!texts.empty()) deliver(texts.front());
  stopSession();
  close();
}

void BarCodeViewController::deliver(const std::string& text) {
  if (auto d = delegate.lock()) d->QRCodeScanFinishiResult(text, callBackName);
}

// Runs `then` after the dismissal has ended and the timer is gone, even if the scanner no longer
// exists. The line keeps moving while the screen slides away.
void BarCodeViewController::close(std::function<void()> then) {
  std::weak_ptr<BarCodeViewController> weak = self();
  dismissViewControllerAnimated(true, [weak, then = std::move(then)] {
    if (auto scanner = weak.lock()) {
      if (scanner->timer_) scanner->timer_->invalidate();
      scanner->timer_.reset();
    }
    if (then) then();
  });
}

void BarCodeViewController::photoAction() {
  auto picker = std::make_shared<ui::ImagePickerController>();
  picker->setSourceType(ui::ImagePickerSourceType::PhotoLibrary);
  picker->setDelegate(std::static_pointer_cast<ui::ImagePickerControllerDelegate>(self()));
  picker->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  presentViewController(picker, true);
}

// Looks for QR codes only, while the camera also reads EAN and Code 128. No code gives an empty
// text, which the caller treats like a missing image.
std::string BarCodeViewController::QRCodeWithImg(const ui::Image& image) {
  auto code = ui::BarcodeReader::readImage(image, ui::BarcodeReader::Mode::QRCodeOnly);
  return code ? code->text : std::string();
}

void BarCodeViewController::imagePickerController(ui::ImagePickerController& picker,
                                                  const ui::ImagePickerMediaInfo& info) {
  std::string text = info.originalImage ? QRCodeWithImg(*info.originalImage) : std::string();
  picker.dismissViewControllerAnimated(true);
  stopSession();
  // The camera may have delivered a code while the picker was open; the photo is then ignored.
  if (answered_) return;
  if (!text.empty()) {
    fnd::log("scanner: a code read from the photo");
    answered_ = true;
    std::weak_ptr<BarCodeViewController> weak = self();
    // Unlike a camera result, this one is delivered after the dismissal. answered_ is set
    // beforehand, so a late frame cannot add a second result meanwhile.
    close([weak, text] {
      if (auto scanner = weak.lock()) scanner->deliver(text);
    });
    return;
  }
  fnd::log("没有二维码");
  auto alert = ui::AlertController::make("照片中未识别到二维码", "");
  std::weak_ptr<BarCodeViewController> weak = self();
  alert->addAction({"确定", ui::AlertAction::Style::Default, [weak](const ui::AlertAction&) {
                      if (auto scanner = weak.lock()) scanner->close();
                    }});
  // The picker leaves first; the alert follows it.
  ui::Animation::after(ui::Animation::kTransitionDuration, [weak, alert] {
    if (auto scanner = weak.lock()) scanner->presentViewController(alert, true);
  });
}

void BarCodeViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
  std::weak_ptr<BarCodeViewController> weak = self();
  picker.dismissViewControllerAnimated(true, [weak] {
    auto scanner = weak.lock();
    if (!scanner) return;
    // Cancelling the picker leaves the scanner as well, and only once the picker is gone, since
    // both are dismissals in the same chain.
    scanner->stopSession();
    scanner->close();
  });
}

void BarCodeViewController::flashlightAction(ui::Button& button) {
  auto& camera = *AppContext::current().devices().camera;
  if (!camera.hasTorch()) return;
  // The state is asked of the camera, not remembered here. The picture names the next step:
  // switchOn while the torch is off, switchOff while it is on.
  if (camera.isTorchOn()) {
    turnTorchOn(false);
    button.setImage(bundleImage("switchOn.png"));
  } else {
    turnTorchOn(true);
    button.setImage(bundleImage("switchOff.png"));
  }
}

void BarCodeViewController::turnTorchOn(bool on) {
  auto& camera = *AppContext::current().devices().camera;
  if (camera.hasTorch()) camera.setTorchOn(on);
}

void BarCodeViewController::animation1() {
  if (!upOrdown_) {
    ++num_;
    line_->setFrame({(interestWidth_ - lineWidth_) / 2, 2.0 * num_, lineWidth_, lineHeight_});
    if (2.0 * num_ >= interestHeight_ - lineHeight_) upOrdown_ = true;
  } else {
    --num_;
    line_->setFrame({(interestWidth_ - lineWidth_) / 2, 2.0 * num_, lineWidth_, lineHeight_});
    if (num_ <= 0) upOrdown_ = false;
  }
}

void BarCodeViewController::backAction() { close(); }

}  // namespace qvb
