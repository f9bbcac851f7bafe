/*
 * Runs the action check: frames go to the library, and each answer code becomes a prompt, a
 * success or a timeout. The atomic hasFinished decides the end, because succeeded and timedOut
 * both exchange it and the first one wins. Settings given to livenesswithList are kept here as
 * well as in the library, since leaving the foreground resets the library and returning must
 * restore them. The file also holds the bodies of LivingConfigModel.
 */
#include "services/face/LivenessViewController.h"

#include <map>

#include "core/AppContext.h"
#include "foundation/Log.h"
#include "services/face/LivingConfigModel.h"

namespace qvb {

namespace {

// What the screen shows for one code: style and text go to warningStatus, fit sets the guide
// circle, and showSuccess is passed to singleActionSuccess.
struct LivenessPrompt {
  int style;
  const char* text;
  bool fit;
  bool showSuccess;
};

// Maps codes to prompts, built once on first use. Codes 1 to 19 are corrections and leave the
// circle unfit; 20 to 26 ask for an action and 27 confirms one, with the circle fit. Codes without
// an entry are handled by applyLivenessCode.
const std::map<int, LivenessPrompt>& livenessPrompts() {
  static const std::map<int, LivenessPrompt> kPrompts = {
      {1, {1, "建议略微抬头", false, false}},
      {2, {1, "建议略微低头", false, false}},
      {3, {1, "建议略微向右转头", false, false}},
      {4, {1, "建议略微向左转头", false, false}},
      {5, {0, "光线再亮些", false, false}},
      {6, {0, "把脸移入框内", false, false}},
      {19, {0, "把脸移入框内", false, false}},
      {9, {0, "请保持不动", false, false}},
      {10, {2, "左眼有遮挡", false, false}},
      {11, {2, "右眼有遮挡", false, false}},
      {12, {2, "鼻子有遮挡", false, false}},
      {13, {2, "嘴巴有遮挡", false, false}},
      {14, {2, "左脸颊有遮挡", false, false}},
      {15, {2, "右脸颊有遮挡", false, false}},
      {16, {2, "下颚有遮挡", false, false}},
      {17, {0, "手机拿远一点", false, false}},
      {18, {0, "手机拿近一点", false, false}},
      {20, {0, "眨眨眼", true, false}},
      {21, {0, "张张嘴", true, false}},
      {22, {0, "向右缓慢转头", true, false}},
      {23, {0, "向左缓慢转头", true, false}},
      {24, {0, "缓慢抬头", true, false}},
      {25, {0, "缓慢低头", true, false}},
      {26, {0, "摇摇头", true, false}},
      {27, {0, "非常好", true, true}},
  };
  return kPrompts;
}

}  // namespace

LivingConfigModel& LivingConfigModel::sharedInstance() {
  return AppContext::current().shared<LivingConfigModel>();
}

void LivingConfigModel::resetState() {
  liveActionArray.clear();
  isByOrder = false;
  numOfLiveness = 0;
}

void LivenessViewController::livenesswithList(const std::vector<int>& list, bool inOrder, int count) {
  livenessArray = list;
  order = inOrder;
  numberOfLiveness = count;
  library().setLiveness(list, inOrder, count);
}

// Sets the circle along with the text. The two-argument base version leaves the circle as it is,
// which applyLivenessCode relies on for codes 28 to 35.
void LivenessViewController::warningStatus(int status, const std::string& warning, bool conditionMeet) {
  FaceBaseViewController::warningStatus(status, warning);
  setConditionFit(conditionMeet);
}

void LivenessViewController::viewWillAppear(bool animated) {
  FaceBaseViewController::viewWillAppear(animated);
  library().startLiveness();
}

void LivenessViewController::viewDidDisappear(bool animated) {
  FaceBaseViewController::viewDidDisappear(animated);
  library().resetLiveness();
}

void LivenessViewController::onAppWillResignAction() {
  FaceBaseViewController::onAppWillResignAction();
  library().resetLiveness();
}

void LivenessViewController::onAppBecomeActive() {
  FaceBaseViewController::onAppBecomeActive();
  // Hands over the kept settings again, because onAppWillResignAction reset the library's check.
  library().setLiveness(livenessArray, order, numberOfLiveness);
}

void LivenessViewController::faceProcesss(const ui::ImagePtr& image) {
  if (hasFinished) return;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The callback holds the screen weakly, as an answer can come after it has closed. The frame is
  // captured too, so that a success reports the very picture it was judged on.
  library().livenessCheck(image, previewRect, detectRect, [weak, image](const fnd::Value& result, int code) {
    auto self = std::static_pointer_cast<LivenessViewController>(weak.lock());
    // Answers to frames in flight after the check ended are dropped.
    if (!self || self->hasFinished) return;
    // Code 0 ends the check as passed and 36 as timed out; other codes just update the screen and
    // the check goes on.
    if (code == 0) {
      self->succeeded(result, image);
    } else if (code == 36) {
      self->timedOut();
    } else {
      self->applyLivenessCode(code);
    }
  });
}

// Code 20 shows its prompt with the circle fit and no success mark; 27 adds the mark. Code 30
// changes the text alone, 37 the circle alone, and a code such as 7 changes nothing.
void LivenessViewController::applyLivenessCode(int code) {
  auto prompt = livenessPrompts().find(code);
  if (prompt != livenessPrompts().end()) {
    warningStatus(prompt->second.style, prompt->second.text, prompt->second.fit);
    singleActionSuccess(prompt->second.showSuccess);
  } else if (code >= 28 && code <= 35) {
    FaceBaseViewController::warningStatus(0, "验证失败");
  } else if (code == 37) {
    setConditionFit(true);
  }
}

void LivenessViewController::succeeded(const fnd::Value& result, const ui::ImagePtr& image) {
  // Claims the end of the check; a second success or a late timeout returns here, so the outcome
  // is reported once.
  if (hasFinished.exchange(true)) return;
  FaceBaseViewController::warningStatus(0, "非常好");
  const fnd::Value* best = fnd::member(result, "bestImage");
  std::string logged =
      "liveness passed: " + std::to_string(best && best->is_array() ? best->size() : 0) + " images";
  // Logs the values found under the action keys, while the pictures above are merely counted.
  for (const char* key : {"liveEye", "liveMouth", "yawRight", "yawLeft", "pitchUp", "pitchDown"})
    if (const fnd::Value* v = fnd::member(result, key)) logged += std::string(" ") + key + "=" + v->dump();
  fnd::log(logged);
  // Capture stops before completion runs, and the screen closes after it, so the receiver is
  // called while the screen is still up.
  onMain([result, image](FaceBaseViewController& base) {
    auto& self = static_cast<LivenessViewController&>(base);
    self.stopCapture();
    if (self.completion) self.completion(result, image);
    self.closeAction();
  });
  setConditionFit(true);
  singleActionSuccess(true);
  // Reports the same success as a code and a message, for callers that don't need the result and
  // frame given to completion.
  onMain([](FaceBaseViewController& base) {
    auto& self = static_cast<LivenessViewController&>(base);
    if (self.mysecondblock) self.mysecondblock("0", "检测成功");
  });
}

// Ends the check without a result: completion isn't called, and the timeout is reported through
// mysecondblock alone.
void LivenessViewController::timedOut() {
  if (hasFinished.exchange(true)) return;
  onMain([](FaceBaseViewController& base) {
    // Held until the dismissal ends: the presenter lets go of the screen.
    auto self = std::static_pointer_cast<LivenessViewController>(base.shared_from_this());
    base.closeThenPresent(nullptr, [self] {
      if (self->mysecondblock) self->mysecondblock("-1", "检测超时");
    });
  });
}

}  // namespace qvb
