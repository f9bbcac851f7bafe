/*
 * Turns a good face capture into a search of the face group and judges the reply. A frame goes
 * from faceProcesss to the base class's detect; detectionSucceeded picks the picture, posts the
 * search to the run loop, and searchAnswered ends in signinCompletion or showFailure. The flag
 * isFinishing ties these together: a capture sets it, frames are dropped while it is set, and a
 * failure clears it after a pause. A match leaves it set, so no second search starts while the
 * screen closes.
 */
#include "services/face/FaceSigninViewController.h"

#include <algorithm>

#include "core/AppContext.h"
#include "foundation/Crypto.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "services/face/NetAccessModel.h"
#include "ui/ProgressHUD.h"

namespace qvb {

void FaceSigninViewController::viewDidLoad() {
  DetectionViewController::viewDidLoad();
  // This is a copy, so the new timeout takes effect through the setSettings call below.
  auto settings = library().settings();
  settings.conditionTimeout = 1000;
  library().setSettings(settings);
}

void FaceSigninViewController::faceProcesss(const ui::ImagePtr& image) {
  if (isFinishing) return;
  detect(image);
}

std::string FaceSigninViewController::searchImage(const fnd::Value& result, const ui::ImagePtr& frame) {
  std::string best;
  const fnd::Value* list = fnd::member(result, "bestImage");
  if (list && list->is_array() && !list->empty()) best = fnd::textOrEmpty(&list->back());
  const fnd::Value* marks = fnd::member(result, "landMarks");
  // Landmark 57 is read below, so 58 entries are the least that will do. With fewer, or without a
  // frame, the library's own picture is used.
  if (!frame || !marks || !marks->is_array() || marks->size() < 58) return best;
  const double width = frame->size().width;
  // Puts the landmark at mid-height of a square as wide as the frame. With width 720 and y 800 the
  // top is 440; with y 200 it would be -160 and becomes 0.
  const double top = std::max(0.0, fnd::floatValue(fnd::member((*marks)[57], "y")) - width / 2);
  auto square = frame->cropped(ui::Rect(0, top, width, width));
  auto small = square ? square->resized({200, 200}) : nullptr;
  if (!small) return best;
  auto bytes = small->jpegData(0.8);
  return fnd::base64Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void FaceSigninViewController::detectionSucceeded(const fnd::Value& result, const ui::ImagePtr& image) {
  // Test and set are one step, so of two detections arriving together just one starts a search.
  if (isFinishing.exchange(true)) return;
  std::string text = searchImage(result, image);
  fnd::log("face captured: " + std::to_string(text.size()) + " bytes of image");
  warningStatus(0, "非常好");
  startAnimation();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The search is sent from the run loop because NetAccessModel belongs to the main thread. Both
  // closures hold the screen weakly, so a pending request doesn't keep a closed screen alive.
  context().runLoop().post([weak, text, image] {
    if (!weak.lock()) return;
    NetAccessModel::sharedInstance().searchFaceWithImageBaseString(
        text, std::nullopt,
        [weak, image](const std::optional<fnd::HttpError>& error, const std::string& data) {
          if (auto self = std::static_pointer_cast<FaceSigninViewController>(weak.lock()))
            self->searchAnswered(error, data, image);
        });
  });
  singleActionSuccess(true);
  setConditionFit(true);
}

// Shows the text and reopens capture by clearing isFinishing at 2.0 s, later than the 1.5 s given
// to the heads-up, so a new attempt doesn't start under the old message.
void FaceSigninViewController::showFailure(const std::string& text) {
  auto hud = ui::ProgressHUD::showText(*view(), text, true);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hideAnimated(true, 1.5);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  context().runLoop().postAfter(2.0, [weak] {
    if (auto self = std::static_pointer_cast<FaceSigninViewController>(weak.lock()))
      self->isFinishing = false;
  });
}

void FaceSigninViewController::searchAnswered(const std::optional<fnd::HttpError>& error,
                                              const std::string& data, const ui::ImagePtr& frame) {
  waterView->setHidden(true);
  waterView->stopAnimation();
  static const std::string kNetwork = "网络请求错误";
  if (error) return showFailure(kNetwork);
  // A reply that isn't JSON becomes an empty object; it has no user list, so it still ends in
  // showFailure.
  auto reply = fnd::parseJson(data).value_or(fnd::Value::object());
  std::string message = fnd::textValue(fnd::member(reply, "error_msg")).value_or(kNetwork);
  if (fnd::integerValue(fnd::member(reply, "error_code")) != 0) return showFailure(message);
  const fnd::Value* users = fnd::member(reply, "result");
  users = users ? fnd::member(*users, "user_list") : nullptr;
  if (!users || !users->is_array() || users->empty()) return showFailure(message);
  const fnd::Value& first = (*users)[0];
  const fnd::Value* score = fnd::member(first, "score");
  double value = score ? fnd::floatValue(score) : 0;
  // Written as a negated comparison so that NaN fails too. A score of exactly 80 fails; 80.5
  // passes.
  if (!score || !(value > 80)) return showFailure("识别失败，请重试(" + fnd::formatFixed(value, 1) + ")");
  FaceSigninResult found{
      frame, "识别成功",
      fnd::textOrEmpty(fnd::member(first, "user_info")) + "\n\n相似度分值:" + fnd::formatFixed(value, 2), 0};
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  context().runLoop().postAfter(1.0, [weak, found] {
    // The strong pointer keeps the screen alive through stopCapture, even if closeAction makes its
    // presenter release it.
    auto self = std::static_pointer_cast<FaceSigninViewController>(weak.lock());
    if (!self) return;
    if (self->signinCompletion) self->signinCompletion(found, "Login2Success");
    self->closeAction();
    self->stopCapture();
  });
}

}  // namespace qvb
