/*
 * Feeds camera frames to the face library until a face is accepted, the search times out or the
 * screen goes away. Each answer carries a code: guidance codes become prompts and the search goes
 * on, while 0 and 28 lead to the success and time-out endings. hasFinished is the gate between
 * them: the first ending to set it wins, and frames that come later are not sent for detection.
 */
#include "services/face/DetectionViewController.h"

#include <map>
#include <utility>

#include "core/AppContext.h"
#include "foundation/Log.h"
#include "ui/AlertController.h"
#include "ui/Animation.h"

namespace qvb {

namespace {

// Detection codes that ask for something: prompt style and text.
const std::map<int, std::pair<int, const char*>>& detectionPrompts() {
  static const std::map<int, std::pair<int, const char*>> kPrompts = {
      {1, {1, "建议略微抬头"}},     {2, {1, "建议略微低头"}},  {3, {1, "建议略微向右转头"}},
      {4, {1, "建议略微向左转头"}}, {5, {0, "光线再亮些"}},    {6, {0, "把脸移入框内"}},
      {9, {0, "请保持不动"}},       {10, {2, "左眼有遮挡"}},   {11, {2, "右眼有遮挡"}},
      {12, {2, "鼻子有遮挡"}},      {13, {2, "嘴巴有遮挡"}},   {14, {2, "左脸颊有遮挡"}},
      {15, {2, "右脸颊有遮挡"}},    {16, {2, "下颚有遮挡"}},   {17, {0, "手机拿远一点"}},
      {18, {0, "手机拿近一点"}},    {19, {0, "把脸移入框内"}},
  };
  return kPrompts;
}

}  // namespace

void DetectionViewController::viewDidLoad() {
  FaceBaseViewController::viewDidLoad();
  // Added after the base's views, so the flash covers the camera picture, cover and prompts; alpha
  // 0 keeps it invisible until then.
  animaView = std::make_shared<ui::View>(view()->bounds());
  animaView->setBackgroundColor(ui::Color::white());
  animaView->setAlpha(0);
  view()->addSubview(animaView);
}

void DetectionViewController::viewWillAppear(bool animated) {
  FaceBaseViewController::viewWillAppear(animated);
  library().startDetection();
}

void DetectionViewController::viewDidDisappear(bool animated) {
  FaceBaseViewController::viewDidDisappear(animated);
  // The base has already set hasFinished, so by default answers that arrive after this reset are
  // dropped.
  library().resetDetection();
}

void DetectionViewController::onAppWillResignAction() {
  FaceBaseViewController::onAppWillResignAction();
  library().resetDetection();
}

void DetectionViewController::faceProcesss(const ui::ImagePtr& image) {
  if (hasFinished) return;
  detect(image);
}

void DetectionViewController::detect(const ui::ImagePtr& image) {
  // Held weakly so that a detection still pending does not keep a closed screen alive.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  library().detect(image, previewRect, detectRect, [weak, image](const fnd::Value& result, int code) {
    auto self = std::static_pointer_cast<DetectionViewController>(weak.lock());
    if (!self || self->ignoresAnswers() || self->applyDetectionCode(code)) return;
    if (code == 0) {
      self->detectionSucceeded(result, image);
    } else {
      // applyDetectionCode returns false only for 0 and 28, so this branch is the time-out.
      self->detectionTimedOut();
    }
  });
}

// Code 3 shows its head pose prompt, hides the success mark and marks the circle unfit. Code 22
// shows the general failure text and leaves the mark alone. Code 29 has no prompt and is the one
// code here that marks the circle fit; a code without an entry, such as 7, only marks it unfit.
bool DetectionViewController::applyDetectionCode(int code) {
  if (code == 0 || code == 28) return false;
  auto prompt = detectionPrompts().find(code);
  if (prompt != detectionPrompts().end()) {
    warningStatus(prompt->second.first, prompt->second.second);
    singleActionSuccess(false);
  } else if (code >= 20 && code <= 27) {
    warningStatus(0, "验证失败");
  }
  setConditionFit(code == 29);
  return true;
}

void DetectionViewController::detectionSucceeded(const fnd::Value& result, const ui::ImagePtr& image) {
  // Two frames in flight may both succeed; exchange returns the old value, so only the first gets
  // past this line and completion is scheduled once.
  if (hasFinished.exchange(true)) return;
  warningStatus(0, "非常好");
  const fnd::Value* best = fnd::member(result, "bestImage");
  // A face picture is never logged, only its size.
  if (best && best->is_array() && !best->empty() && best->back().is_string())
    fnd::log("face captured: " + std::to_string(best->back().get<std::string>().size()) + " bytes of image");
  onMain([](FaceBaseViewController& base) {
    auto& self = static_cast<DetectionViewController&>(base);
    self.stopCapture();
    std::weak_ptr<ui::ViewController> weak = self.weak_from_this();
    // The white view fades in for 0.5 s and out for 0.5 s, and closing waits for the second fade.
    // Each stage locks the weak pointer again because the screen may be gone in between.
    ui::Animation::animate(
        0.5, [&self] { self.animaView->setAlpha(1); },
        [weak](bool) {
          auto strong = std::static_pointer_cast<DetectionViewController>(weak.lock());
          if (!strong) return;
          ui::Animation::animate(
              0.5, [&s = *strong] { s.animaView->setAlpha(0); },
              [weak](bool) {
                if (auto again = std::static_pointer_cast<DetectionViewController>(weak.lock()))
                  again->closeAction();
              });
        });
  });
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The delay runs on the run loop, apart from the flash, so handing over the result does not wait
  // for the animation's callbacks.
  context().runLoop().postAfter(1.0, [weak, result, image] {
    auto self = std::static_pointer_cast<DetectionViewController>(weak.lock());
    if (self && self->completion) self->completion(result, image);
  });
  singleActionSuccess(true);
  setConditionFit(true);
}

void DetectionViewController::detectionTimedOut() {
  // Later frames would time out again: one alert is enough.
  if (hasFinished.exchange(true)) return;
  onMain([](FaceBaseViewController& self) {
    auto alert = ui::AlertController::make("remind", "超时", ui::AlertController::Style::Alert);
    alert->addAction({"知道啦", ui::AlertAction::Style::Cancel, {}});
    self.closeThenPresent(alert);
  });
}

}  // namespace qvb
