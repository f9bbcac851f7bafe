/*
 * Plays a camera from still pictures: the files are decoded into BGRA frames when a session
 * starts, and a timer on the main loop copies the next frame and passes it to the caller's serial
 * queue. Each tick books the following one, so the chain ends when a tick finds the session
 * stopped or the queue gone. Queued blocks share the session's running flag, which lets a stop
 * reach frames already waiting. The fake's settings sit behind one mutex, and a session copies the
 * file list as it starts, so later changes to the list do not touch it.
 */
#include "device/CaptureDevice.h"

#include <atomic>

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/SerialQueue.h"
#include "ui/Image.h"

namespace qvb::dev {

void CaptureDevice::requestAccess(fnd::RunLoop& mainLoop, std::function<void(bool granted)> granted) {
  // The answer is read at the call, not when the block runs, so a status changed in between is not
  // reported.
  bool answer = authorizationStatus() == CameraAuthorization::Authorized;
  mainLoop.post([granted = std::move(granted), answer] {
    if (granted) granted(answer);
  });
}

namespace {

using FramePtr = std::shared_ptr<const VideoFrame>;

// Frames from the files, timed by the main loop, each handed to the queue.
class LoopingSession final : public CaptureSession, public std::enable_shared_from_this<LoopingSession> {
 public:
  // A rate of zero or below falls back to 15 frames a second; a rate of 25 gives an interval of
  // 0.04 seconds.
  LoopingSession(fnd::RunLoop& loop, std::weak_ptr<fnd::SerialQueue> queue,
                 CaptureDevice::FrameHandler onFrame, std::vector<FramePtr> frames, double framesPerSecond)
      : loop_(loop),
        queue_(std::move(queue)),
        onFrame_(std::move(onFrame)),
        frames_(std::move(frames)),
        interval_(framesPerSecond > 0 ? 1 / framesPerSecond : 1.0 / 15) {}
  ~LoopingSession() override { stopRunning(); }

  // Separate from the constructor because schedule() needs shared_from_this(), which throws until
  // a shared_ptr owns the object.
  void start() { schedule(); }
  bool isRunning() const override { return *running_; }
  void stopRunning() override {
    // The exchange lets just the first stop cancel the timer; later stops, the destructor's
    // included, return here.
    if (!running_->exchange(false)) return;
    loop_.cancel(timer_);
  }

 private:
  void schedule() {
    // A strong pointer in the timer block would keep a dropped session alive and ticking.
    std::weak_ptr<LoopingSession> weak = shared_from_this();
    timer_ = loop_.postAfter(interval_, [weak] {
      if (auto self = weak.lock()) self->tick();
    });
  }

  void tick() {
    if (!*running_) return;
    auto queue = queue_.lock();
    if (!queue) {
      running_->store(false);
      return;
    }
    // Without frames the session still ticks and counts as running, but delivers nothing.
    if (!frames_.empty()) {
      // Copied because the decoded frames are shared and const, while each delivery carries its
      // own time. With 3 frames at 15 a second, count 4 shows frame 1 again, stamped 5/15, about
      // 0.33 seconds; the time comes from the count, not from a clock.
      auto frame = std::make_shared<VideoFrame>(*frames_[count_ % frames_.size()]);
      frame->time = static_cast<double>(count_ + 1) * interval_;
      ++count_;
      // A frame queued before a stop is dropped on the queue.
      queue->async([running = running_, onFrame = onFrame_, frame] {
        if (*running && onFrame) onFrame(*frame);
      });
    }
    schedule();
  }

  fnd::RunLoop& loop_;
  std::weak_ptr<fnd::SerialQueue> queue_;
  CaptureDevice::FrameHandler onFrame_;
  std::vector<FramePtr> frames_;
  double interval_;
  std::size_t count_ = 0;
  fnd::RunLoop::TimerId timer_ = 0;
  // Held by shared_ptr because queued blocks may outlive the session, and atomic because they read
  // it on another queue.
  std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace

CameraAuthorization FakeCamera::authorizationStatus() const {
  std::lock_guard lock(mutex_);
  return status_;
}

bool FakeCamera::hasCamera() const {
  std::lock_guard lock(mutex_);
  return present_;
}

bool FakeCamera::hasTorch() const {
  std::lock_guard lock(mutex_);
  return present_ && torch_;
}

bool FakeCamera::isTorchOn() const {
  std::lock_guard lock(mutex_);
  return torchOn_;
}

bool FakeCamera::setTorchOn(bool on) {
  std::lock_guard lock(mutex_);
  if (!present_ || !torch_) return false;
  if (torchOn_ != on) fnd::trace(std::string("camera torch ") + (on ? "on" : "off"));
  torchOn_ = on;
  return true;
}

void FakeCamera::requestAccess(fnd::RunLoop& mainLoop, std::function<void(bool granted)> granted) {
  bool asked = false;
  {
    std::lock_guard lock(mutex_);
    // Just an undetermined status takes the prepared answer; a status already decided stays and is
    // reported as it is.
    asked = status_ == CameraAuthorization::NotDetermined;
    if (asked) status_ = accessAnswer_;
  }
  // The system's prompt, shown once.
  if (asked) fnd::trace("camera access request");
  // Called with the lock released: the base reads authorizationStatus(), which takes the same
  // non-recursive mutex and would deadlock.
  CaptureDevice::requestAccess(mainLoop, std::move(granted));
}

void FakeCamera::setAuthorizationStatus(CameraAuthorization status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

void FakeCamera::setHasCamera(bool present) {
  std::lock_guard lock(mutex_);
  present_ = present;
}

void FakeCamera::setHasTorch(bool torch) {
  std::lock_guard lock(mutex_);
  torch_ = torch;
}

void FakeCamera::setAccessAnswer(CameraAuthorization answer) {
  std::lock_guard lock(mutex_);
  accessAnswer_ = answer;
}

void FakeCamera::setFrameFiles(std::vector<std::filesystem::path> files) {
  std::lock_guard lock(mutex_);
  frameFiles_ = std::move(files);
}

std::vector<std::shared_ptr<const VideoFrame>> FakeCamera::decodeFrames(
    const std::vector<std::filesystem::path>& files) {
  std::vector<FramePtr> frames;
  for (const auto& file : files) {
    ui::ImagePtr image = ui::Image::fromFile(file);
    if (!image) {
      fnd::log("camera frame skipped, not a picture: " + file.string());
      continue;
    }
    auto frame = std::make_shared<VideoFrame>();
    frame->width = image->pixelWidth();
    frame->height = image->pixelHeight();
    // Rows padded to 64 bytes, as cameras align them.
    frame->bytesPerRow = (frame->width * 4 + 63) / 64 * 64;
    std::vector<std::uint8_t> rgba = image->rgbaPixels(frame->width, frame->height);
    // The zero fill leaves the padding blank. A width of 100 needs 400 bytes, rounded up to 448,
    // so 48 bytes follow the pixels of each row.
    frame->bytes.assign(static_cast<std::size_t>(frame->bytesPerRow) * frame->height, 0);
    for (int y = 0; y < frame->height; ++y)
      for (int x = 0; x < frame->width; ++x) {
        const std::uint8_t* in = &rgba[(static_cast<std::size_t>(y) * frame->width + x) * 4];
        std::uint8_t* out =
            &frame->bytes[static_cast<std::size_t>(y) * frame->bytesPerRow + static_cast<std::size_t>(x) * 4];
        // Red and blue swap places to turn RGBA into BGRA, and alpha is forced opaque whatever the
        // picture held.
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = 255;
      }
    frames.push_back(std::move(frame));
  }
  return frames;
}

std::shared_ptr<CaptureSession> FakeCamera::startSession(CameraPosition, fnd::RunLoop& mainLoop,
                                                         const std::shared_ptr<fnd::SerialQueue>& queue,
                                                         FrameHandler onFrame, double framesPerSecond) {
  std::vector<std::filesystem::path> files;
  {
    std::lock_guard lock(mutex_);
    if (!present_ || status_ != CameraAuthorization::Authorized || !queue) return nullptr;
    // Copied so that the slow decoding below runs without the lock.
    files = frameFiles_;
  }
  auto session = std::make_shared<LoopingSession>(mainLoop, queue, std::move(onFrame), decodeFrames(files),
                                                  framesPerSecond);
  session->start();
  fnd::trace("camera session started");
  return session;
}

FileCamera::FileCamera(std::vector<std::filesystem::path> files) {
  setHasCamera(true);
  setHasTorch(true);
  setAuthorizationStatus(CameraAuthorization::Authorized);
  setFrameFiles(std::move(files));
}

}  // namespace qvb::dev
