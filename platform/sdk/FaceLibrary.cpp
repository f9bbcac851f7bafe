/*
 * Answers camera frames with status codes on a serial queue, without looking at the picture.
 * detect and livenessCheck both go through ask, which queues a task that calls the virtual answer
 * and then the completion. Settings, start time and the queue pointer are shared between the
 * caller's thread and the queue, so mutex_ guards them. A start, a reset and a liveness start all
 * do the same thing: they restart the time-out.
 */
#include "sdk/FaceLibrary.h"

#include "foundation/Crypto.h"

namespace qvb::sdk {

std::string faceImageBase64(const ui::Image& image) {
  auto bytes = image.jpegData(0.8);
  return fnd::base64Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

FaceLibrary::FaceLibrary(Clock clock)
    : clock_(std::move(clock)), queue_(std::make_shared<fnd::SerialQueue>("face_library")) {}

void FaceLibrary::setSettings(const FaceQualitySettings& settings) {
  std::lock_guard lock(mutex_);
  settings_ = settings;
}

FaceQualitySettings FaceLibrary::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void FaceLibrary::startDetection() {
  std::lock_guard lock(mutex_);
  startedAt_ = clock_();
}

void FaceLibrary::resetDetection() { startDetection(); }

void FaceLibrary::setLiveness(const std::vector<int>& actions, bool order, int count) {
  std::lock_guard lock(mutex_);
  actions_ = actions;
  order_ = order;
  count_ = count;
}

void FaceLibrary::startLiveness() { startDetection(); }
void FaceLibrary::resetLiveness() { startDetection(); }

std::vector<int> FaceLibrary::livenessActions() const {
  std::lock_guard lock(mutex_);
  return actions_;
}

bool FaceLibrary::livenessInOrder() const {
  std::lock_guard lock(mutex_);
  return order_;
}

int FaceLibrary::numberOfLiveness() const {
  std::lock_guard lock(mutex_);
  return count_;
}

bool FaceLibrary::timedOut() const {
  std::lock_guard lock(mutex_);
  // The limit itself counts: started at 100 with a time-out of 10, this turns true at 110. Before
  // the first start the time runs from clock zero. The clock is called under mutex_, so it must
  // not call back into this object.
  return clock_() - startedAt_ >= settings_.conditionTimeout;
}

// The rectangles are not used; only the frame goes on.
void FaceLibrary::detect(const ui::ImagePtr& frame, ui::Rect, ui::Rect, Completion completion) {
  ask(frame, false, std::move(completion));
}

void FaceLibrary::livenessCheck(const ui::ImagePtr& frame, ui::Rect, ui::Rect, Completion completion) {
  ask(frame, true, std::move(completion));
}

void FaceLibrary::ask(const ui::ImagePtr& frame, bool liveness, Completion completion) {
  std::shared_ptr<fnd::SerialQueue> queue;
  {
    std::lock_guard lock(mutex_);
    queue = queue_;
  }
  // After stop there is no queue, so the frame is dropped and its completion is never called.
  if (!queue) return;
  // The task keeps a plain `this`, which is why destructors call stop before the members it uses
  // are gone.
  queue->async([this, frame, liveness, completion = std::move(completion)] {
    auto [result, code] = answer(frame, liveness, liveness ? 36 : 28);
    completion(result, code);
  });
}

void FaceLibrary::stop() {
  std::shared_ptr<fnd::SerialQueue> queue;
  {
    std::lock_guard lock(mutex_);
    queue.swap(queue_);
  }
  // Released outside the lock: the frame being answered may need mutex_ in timedOut, and waiting
  // for it with the lock held would never end.
  queue.reset();
}

std::pair<fnd::Value, int> FaceLibrary::answer(const ui::ImagePtr&, bool, int timeoutCode) {
  return {fnd::Value::object(), timedOut() ? timeoutCode : 6};
}

ScriptedFaceLibrary::ScriptedFaceLibrary(Clock clock, std::vector<int> detectionCodes,
                                         std::vector<int> livenessCodes, int landmarks)
    : FaceLibrary(std::move(clock)),
      detection_(std::move(detectionCodes)),
      liveness_(std::move(livenessCodes)),
      landmarks_(landmarks) {}

std::pair<fnd::Value, int> ScriptedFaceLibrary::answer(const ui::ImagePtr& frame, bool liveness,
                                                       int timeoutCode) {
  int code = 6;
  {
    std::lock_guard lock(scriptMutex_);
    auto& codes = liveness ? liveness_ : detection_;
    auto& next = liveness ? nextLiveness_ : nextDetection_;
    if (!codes.empty()) {
      // The index stops at the last entry: codes {29, 0} answer 29, 0, 0 and so on. Detection and
      // liveness advance separately, and an empty list leaves code 6.
      code = codes[std::min(next, codes.size() - 1)];
      ++next;
    }
  }
  // An unscripted wait ends as the stand-in's does.
  if (code == 6 && timedOut()) code = timeoutCode;
  fnd::Value result = fnd::Value::object();
  if (code == 0 && frame) {
    result["bestImage"] = fnd::Value::array({faceImageBase64(*frame)});
    fnd::Value points = fnd::Value::array();
    // The points run down the middle of the frame, from 0.2 of its height to just under 0.8; with
    // 72 points the last lies at about 0.79.
    for (int i = 0; i < landmarks_; ++i)
      points.push_back(
          {{"x", frame->size().width / 2}, {"y", frame->size().height * (0.2 + 0.6 * i / landmarks_)}});
    result["landMarks"] = points;
  }
  return {result, code};
}

}  // namespace qvb::sdk
