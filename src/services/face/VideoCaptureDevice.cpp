#include "services/face/VideoCaptureDevice.h"

#include "core/AppContext.h"
#include "device/Devices.h"

namespace qvb {

VideoCaptureDevice::VideoCaptureDevice(AppContext& ctx)
    : ctx_(ctx), queue_(std::make_shared<fnd::SerialQueue>("video_buffer_handle_queue")) {}

VideoCaptureDevice::~VideoCaptureDevice() {
  if (session_) session_->stopRunning();
}

ui::ImagePtr VideoCaptureDevice::imageFromSamplePlanerPixelBuffer(const dev::VideoFrame& frame) {
  return ui::Image::fromBGRA(frame.width, frame.height, frame.bytesPerRow, frame.bytes.data(),
                             frame.bytes.size());
}

void VideoCaptureDevice::startSession() {
  if (isRunning() || isSessionBegin_) return;
  isSessionBegin_ = true;
  auto camera = ctx_.devices().camera;
  // A user never asked is asked first, as opening the camera asks on a
  // phone; only a refusal is the camera's error.
  if (camera && camera->authorizationStatus() == dev::CameraAuthorization::NotDetermined) {
    asking_ = std::make_shared<bool>(true);
    std::weak_ptr<bool> asked = asking_;
    camera->requestAccess(ctx_.runLoop(), [this, asked](bool) {
      // Stopped, or gone, while the user was asked: nothing to open.
      if (asked.expired()) return;
      asking_.reset();
      open();
    });
    return;
  }
  open();
}

void VideoCaptureDevice::open() {
  auto camera = ctx_.devices().camera;
  auto status = camera ? camera->authorizationStatus() : dev::CameraAuthorization::Denied;
  if (camera && camera->hasCamera() && status != dev::CameraAuthorization::Denied &&
      status != dev::CameraAuthorization::Restricted && status != dev::CameraAuthorization::NotDetermined) {
    std::weak_ptr<CaptureDataOutputProtocol> reader = delegate;
    std::atomic<bool>* running = &runningStatus;
    session_ = camera->startSession(position, ctx_.runLoop(), queue_,
                                    [reader, running](const dev::VideoFrame& frame) {
                                      // The device outlives its sessions: `running` is only read while
                                      // one delivers.
                                      if (!running->load()) return;
                                      auto target = reader.lock();
                                      if (!target) return;
                                      if (auto image = imageFromSamplePlanerPixelBuffer(frame))
                                        target->captureOutputSampleBuffer(image);
                                    });
  }
  if (!session_) {
    if (auto target = delegate.lock()) target->captureError();
  }
}

void VideoCaptureDevice::stopSession() {
  if (asking_) {
    // The answer that comes later opens nothing.
    asking_.reset();
    isSessionBegin_ = false;
    return;
  }
  if (!isRunning() || !isSessionBegin_) return;
  isSessionBegin_ = false;
  session_->stopRunning();
  session_.reset();
}

}  // namespace qvb
