#pragma once
// The phone's camera: whether the user lets the app use it, the torch, and
// capture sessions that deliver BGRA frames on the caller's serial queue.
// Main thread, except where a member says otherwise.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qvb::fnd {
class RunLoop;
class SerialQueue;
}  // namespace qvb::fnd

namespace qvb::dev {

// Whether the app may use the camera. NotDetermined: the user was never
// asked; Restricted: the phone's owner forbids it, and the user cannot change
// that.
enum class CameraAuthorization { NotDetermined, Restricted, Denied, Authorized };

enum class CameraPosition { Back, Front };

// One camera picture: 4 bytes a pixel in the order blue, green, red, alpha
// (opaque), rows top to bottom, `bytesPerRow` bytes a row (padding after the
// pixels allowed).
struct VideoFrame {
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  std::vector<std::uint8_t> bytes;
  // Seconds since the session started.
  double time = 0;
};

// A running capture. Frames stop when it is stopped or dropped.
class CaptureSession {
 public:
  virtual ~CaptureSession() = default;
  virtual bool isRunning() const = 0;
  virtual void stopRunning() = 0;
};

class CaptureDevice {
 public:
  // Each frame, on the queue the session was started with.
  using FrameHandler = std::function<void(const VideoFrame& frame)>;

  virtual ~CaptureDevice() = default;

  virtual CameraAuthorization authorizationStatus() const = 0;
  // False: no video device can be opened, whatever the authorisation says.
  virtual bool hasCamera() const = 0;
  // Asks the user when not determined; `granted` runs on `mainLoop`, never at
  // once, with whether the app may use the camera now.
  virtual void requestAccess(fnd::RunLoop& mainLoop, std::function<void(bool granted)> granted);

  virtual bool hasTorch() const { return false; }
  virtual bool isTorchOn() const { return false; }
  // False, and nothing changes, without a torch.
  virtual bool setTorchOn(bool on) { return false; }

  // Starts delivering frames of the camera at `position` to `onFrame` on
  // `queue`, `framesPerSecond` a second, timed by `mainLoop`. Null, and no
  // frame, without a camera or without access. The session holds the queue
  // weakly: frames stop when it goes.
  virtual std::shared_ptr<CaptureSession> startSession(CameraPosition position, fnd::RunLoop& mainLoop,
                                                       const std::shared_ptr<fnd::SerialQueue>& queue,
                                                       FrameHandler onFrame, double framesPerSecond = 15) {
    return nullptr;
  }
};

// A phone without a camera, whose user was never asked.
class NoCamera final : public CaptureDevice {
 public:
  CameraAuthorization authorizationStatus() const override { return CameraAuthorization::NotDetermined; }
  bool hasCamera() const override { return false; }
};

// Answers what it is told; starts as NoCamera does. Given frame files, it is
// a camera whose picture loops through them.
class FakeCamera : public CaptureDevice {
 public:
  CameraAuthorization authorizationStatus() const override;
  bool hasCamera() const override;
  // A not-determined status becomes `answer` (the user's tap), default
  // Authorized.
  void requestAccess(fnd::RunLoop& mainLoop, std::function<void(bool granted)> granted) override;
  bool hasTorch() const override;
  bool isTorchOn() const override;
  bool setTorchOn(bool on) override;
  std::shared_ptr<CaptureSession> startSession(CameraPosition position, fnd::RunLoop& mainLoop,
                                               const std::shared_ptr<fnd::SerialQueue>& queue,
                                               FrameHandler onFrame, double framesPerSecond = 15) override;

  void setAuthorizationStatus(CameraAuthorization status);
  void setHasCamera(bool present);
  void setHasTorch(bool torch);
  void setAccessAnswer(CameraAuthorization answer);
  // PNG or JPEG files shown in turn, one a frame, from the first again after
  // the last. Files that do not decode are skipped; none: sessions start but
  // deliver nothing.
  void setFrameFiles(std::vector<std::filesystem::path> files);
  const std::vector<std::filesystem::path>& frameFiles() const { return frameFiles_; }

  // Every frame of the files, decoded. Any thread.
  static std::vector<std::shared_ptr<const VideoFrame>> decodeFrames(
      const std::vector<std::filesystem::path>& files);

 private:
  mutable std::mutex mutex_;
  CameraAuthorization status_ = CameraAuthorization::NotDetermined;
  CameraAuthorization accessAnswer_ = CameraAuthorization::Authorized;
  bool present_ = false;
  bool torch_ = false;
  bool torchOn_ = false;
  std::vector<std::filesystem::path> frameFiles_;
};

// A camera whose picture loops through image files: present, authorised,
// with a torch.
class FileCamera final : public FakeCamera {
 public:
  explicit FileCamera(std::vector<std::filesystem::path> files);
};

}  // namespace qvb::dev
