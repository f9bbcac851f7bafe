#pragma once
// The face detection and action-liveness library: it looks at camera frames
// and answers each with a status code and, on success, a result dictionary
// ("bestImage": base64 JPEG texts, "landMarks": points). Codes: detection
// 0 success, 1-19 what to change, 28 time-out, 29 conditions met; liveness
// 0 success, 20-26 the action asked for, 27 one action done, 36 time-out,
// 37 conditions met. Answers arrive on the library's own thread, never on
// the caller's.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/SerialQueue.h"
#include "foundation/Value.h"
#include "ui/Geometry.h"
#include "ui/Image.h"

namespace qvb::sdk {

// The quality settings a face screen hands the library.
struct FaceQualitySettings {
  double minFaceSize = 200;
  double cropFaceWidth = 400;
  double occlusionThreshold = 0.5;
  double illuminationThreshold = 40;
  double blurThreshold = 0.7;
  double pitch = 10, yaw = 10, roll = 10;
  bool checkQuality = true;
  // Seconds without success before the time-out code.
  double conditionTimeout = 10;
  double notFaceThreshold = 0.6;
  int maxCropImages = 1;
};

class FaceLibrary {
 public:
  // The result dictionary and the status code; on the library's thread.
  using Completion = std::function<void(const fnd::Value& result, int code)>;
  // Seconds of the app's clock (virtual in tests).
  using Clock = std::function<double()>;

  explicit FaceLibrary(Clock clock);
  // Waits for the frame being answered; later ones are dropped.
  virtual ~FaceLibrary() { stop(); }

  void setSettings(const FaceQualitySettings& settings);
  FaceQualitySettings settings() const;
  // The time-out counts from the last start.
  void startDetection();
  void resetDetection();
  void setLiveness(const std::vector<int>& actions, bool order, int count);
  void startLiveness();
  void resetLiveness();
  // What the last setLiveness handed over.
  std::vector<int> livenessActions() const;
  bool livenessInOrder() const;
  int numberOfLiveness() const;

  // One frame; the answer comes later on the library's thread.
  void detect(const ui::ImagePtr& frame, ui::Rect previewRect, ui::Rect detectRect, Completion completion);
  void livenessCheck(const ui::ImagePtr& frame, ui::Rect previewRect, ui::Rect detectRect,
                     Completion completion);

 protected:
  // The answer to one frame. The stand-in sees no face (6) until the
  // time-out (`timeoutCode`).
  virtual std::pair<fnd::Value, int> answer(const ui::ImagePtr& frame, bool liveness, int timeoutCode);
  bool timedOut() const;
  // Ends the library's thread; a subclass calls it first in its destructor.
  void stop();

 private:
  void ask(const ui::ImagePtr& frame, bool liveness, Completion completion);

  Clock clock_;
  mutable std::mutex mutex_;
  FaceQualitySettings settings_;
  double startedAt_ = 0;
  std::vector<int> actions_;
  bool order_ = false;
  int count_ = 0;
  std::shared_ptr<fnd::SerialQueue> queue_;
};

// What the scripted library answers: detection and liveness codes, one a
// frame, and how many landmarks a success carries.
struct FaceScript {
  std::vector<int> detection;
  std::vector<int> liveness;
  int landmarks = 72;
};

// Answers frames as a script says, for tests and qvb-app's --fakes "face"
// section: each frame takes the next code (the last one repeats); a success
// carries the frame itself as "bestImage" and `landmarks` points.
class ScriptedFaceLibrary final : public FaceLibrary {
 public:
  ScriptedFaceLibrary(Clock clock, std::vector<int> detectionCodes, std::vector<int> livenessCodes,
                      int landmarks = 72);
  ScriptedFaceLibrary(Clock clock, const FaceScript& script)
      : ScriptedFaceLibrary(std::move(clock), script.detection, script.liveness, script.landmarks) {}
  ~ScriptedFaceLibrary() override { stop(); }

 protected:
  std::pair<fnd::Value, int> answer(const ui::ImagePtr& frame, bool liveness, int timeoutCode) override;

 private:
  std::mutex scriptMutex_;
  std::vector<int> detection_, liveness_;
  std::size_t nextDetection_ = 0, nextLiveness_ = 0;
  int landmarks_;
};

// The base64 of a frame's JPEG (PNG when JPEG fails), no line breaks.
std::string faceImageBase64(const ui::Image& image);

}  // namespace qvb::sdk
