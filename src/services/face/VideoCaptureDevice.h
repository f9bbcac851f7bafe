#pragma once
// The face screens' front camera: a capture session on the phone's camera
// whose BGRA frames arrive, as images, on the serial queue
// "video_buffer_handle_queue". Started and stopped on the main thread.

#include <atomic>
#include <memory>

#include "device/CaptureDevice.h"
#include "foundation/SerialQueue.h"
#include "ui/Image.h"

namespace qvb {

class AppContext;

// What the camera tells its reader.
class CaptureDataOutputProtocol {
 public:
  virtual ~CaptureDataOutputProtocol() = default;
  // One frame, on the camera queue.
  virtual void captureOutputSampleBuffer(const ui::ImagePtr& image) {}
  // The camera could not be opened; on the main thread.
  virtual void captureError() {}
};

class VideoCaptureDevice {
 public:
  explicit VideoCaptureDevice(AppContext& ctx);
  ~VideoCaptureDevice();

  std::weak_ptr<CaptureDataOutputProtocol> delegate;
  // Frames reach the delegate only while true.
  std::atomic<bool> runningStatus{false};
  bool isSessionBegin() const { return isSessionBegin_; }
  dev::CameraPosition position = dev::CameraPosition::Front;

  // Opens the camera at `position`, asking the user first when they were
  // never asked; a camera that cannot be opened (none, or no access) tells
  // the delegate's captureError. Nothing while running.
  void startSession();
  void stopSession();
  bool isRunning() const { return session_ && session_->isRunning(); }

  // A frame's pixels as an image of scale 1; null when they do not make one.
  static ui::ImagePtr imageFromSamplePlanerPixelBuffer(const dev::VideoFrame& frame);

 private:
  void open();

  AppContext& ctx_;
  // While the user is asked; dropping it makes the answer open nothing.
  std::shared_ptr<bool> asking_;
  bool isSessionBegin_ = false;
  std::shared_ptr<fnd::SerialQueue> queue_;
  std::shared_ptr<dev::CaptureSession> session_;
};

}  // namespace qvb
