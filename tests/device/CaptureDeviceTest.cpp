/*
 * Checks cameras that play picture files as video frames, together with their access and torch
 * state. A test writes small pictures, starts a session and moves a virtual clock, whose timers
 * produce the frames; these are then handed to a serial queue, where the callback stores them
 * under a mutex. Advancing the clock therefore isn't enough: a test must also wait until the queue
 * has delivered, and each delivery posts to the loop to wake that wait.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

#include "device/Devices.h"
#include "foundation/RunLoop.h"
#include "foundation/SerialQueue.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/Image.h"

namespace qvb::dev {
namespace {

std::filesystem::path picture(const test::TempDir& dir, const char* name, int w, int h, std::uint8_t red) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 0);
  // Fills every pixel with the given red and full alpha; green and blue stay 0, so one byte tells
  // the pictures apart later.
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = red, rgba[i + 3] = 255;
  auto image = ui::Image::fromRGBA(w, h, rgba);
  // The file name picks the encoding: ".jpg" gives a JPEG, which is lossy, and other names a PNG,
  // which keeps the red value exactly.
  auto bytes = std::string(name).ends_with(".jpg") ? image->jpegData(1) : image->pngData();
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // its path is returned.
  std::ofstream(dir / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return dir / name;
}

struct Received {
  std::mutex mutex;
  std::vector<VideoFrame> frames;
  std::vector<bool> onQueue;
  // Takes the mutex itself, so it must not be called by code that already holds it: std::mutex
  // can't be locked twice by one thread.
  std::size_t size() {
    std::lock_guard lock(mutex);
    return frames.size();
  }
};

class CaptureDeviceTest : public ::testing::Test {
 protected:
  std::shared_ptr<CaptureSession> start(CaptureDevice& camera, double fps = 10) {
    return camera.startSession(
        CameraPosition::Front, loop, queue,
        [this](const VideoFrame& frame) {
          std::lock_guard lock(received.mutex);
          received.frames.push_back(frame);
          // Noted here because only the running callback can tell which queue it is on; the test
          // checks the values later.
          received.onQueue.push_back(queue->isCurrent());
          loop.post([] {});  // wakes a test waiting on the loop
        },
        fps);
  }

  test::TempDir dir;
  fnd::VirtualRunLoop loop;
  std::shared_ptr<fnd::SerialQueue> queue = std::make_shared<fnd::SerialQueue>("video_buffer_handle_queue");
  Received received;
};

TEST_F(CaptureDeviceTest, TheDefaultPhoneHasNoCameraAndNoFrames) {
  auto camera = Devices::defaults().camera;
  EXPECT_FALSE(camera->hasCamera());
  EXPECT_EQ(camera->authorizationStatus(), CameraAuthorization::NotDetermined);
  EXPECT_FALSE(camera->hasTorch());
  EXPECT_FALSE(camera->setTorchOn(true));
  EXPECT_FALSE(start(*camera));
  std::optional<bool> granted;
  camera->requestAccess(loop, [&](bool g) { granted = g; });
  // Tests that the optional is still empty, so even an early "no" would fail here: the answer has
  // to come through the loop.
  EXPECT_FALSE(granted);
  loop.runUntilIdle();
  EXPECT_EQ(granted, false);
}

TEST_F(CaptureDeviceTest, AFileCameraLoopsItsPicturesAsPaddedBgraFramesOnTheQueue) {
  // The missing file is passed over without a gap: the frames run a.png, b.jpg, a.png.
  FileCamera camera({picture(dir, "a.png", 5, 3, 255), dir / "missing.png", picture(dir, "b.jpg", 5, 3, 0)});
  auto session = start(camera, 10);
  ASSERT_TRUE(session);
  EXPECT_TRUE(session->isRunning());
  loop.advance(0.35);  // three frames at 10 a second
  ASSERT_TRUE(loop.waitUntil([&] { return received.size() == 3; }));
  // Held to the end of the test, so the frames are read directly from here on and not through
  // size().
  std::lock_guard lock(received.mutex);
  const auto& first = received.frames[0];
  EXPECT_EQ(first.width, 5);
  EXPECT_EQ(first.height, 3);
  // Five pixels of 4 bytes need 20 bytes, but rows are padded to 64; three rows make 192 bytes.
  // Readers must step by bytesPerRow, not by width * 4.
  EXPECT_EQ(first.bytesPerRow, 64);
  EXPECT_EQ(first.bytes.size(), 64u * 3);
  EXPECT_EQ(first.bytes[2], 255);  // red, in the third byte of BGRA
  EXPECT_EQ(first.bytes[0], 0);
  // The first frame comes one interval after the start, not at once.
  EXPECT_DOUBLE_EQ(first.time, 0.1);
  EXPECT_LT(received.frames[1].bytes[2], 10);   // the JPEG, nearly black
  EXPECT_EQ(received.frames[2].bytes[2], 255);  // and round again
  for (bool onQueue : received.onQueue) EXPECT_TRUE(onQueue);
}

TEST_F(CaptureDeviceTest, StoppingOrDroppingASessionEndsItsFrames) {
  FileCamera camera({picture(dir, "a.png", 2, 2, 1)});
  auto session = start(camera, 10);
  // Half an interval past the first frame, so exactly one is due and the next is still pending
  // when the session stops.
  loop.advance(0.15);
  ASSERT_TRUE(loop.waitUntil([&] { return received.size() == 1; }));
  session->stopRunning();
  EXPECT_FALSE(session->isRunning());
  loop.advance(1);
  auto second = start(camera, 10);
  // Dropped before its first interval has passed, so this session must not deliver even one frame.
  second.reset();
  loop.advance(1);
  // The queue has had time to run anything handed to it.
  std::atomic<bool> flushed = false;
  // The queue is serial, so once this marker runs, frames handed over earlier have run too and the
  // count below is final.
  queue->async([&] {
    flushed = true;
    loop.post([] {});
  });
  ASSERT_TRUE(loop.waitUntil([&] { return flushed.load(); }));
  EXPECT_EQ(received.size(), 1u);
  EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST_F(CaptureDeviceTest, AccessAndTheTorchFollowWhatTheFakeIsTold) {
  FakeCamera camera;
  camera.setHasCamera(true);
  camera.setFrameFiles({picture(dir, "a.png", 2, 2, 1)});
  // A camera with pictures to show still gives no session until access is authorized.
  EXPECT_FALSE(start(camera));  // never asked
  camera.setAccessAnswer(CameraAuthorization::Denied);
  std::optional<bool> granted;
  camera.requestAccess(loop, [&](bool g) { granted = g; });
  loop.runUntilIdle();
  EXPECT_EQ(granted, false);
  EXPECT_EQ(camera.authorizationStatus(), CameraAuthorization::Denied);
  EXPECT_FALSE(start(camera));

  camera.setAuthorizationStatus(CameraAuthorization::Authorized);
  EXPECT_TRUE(start(camera));
  EXPECT_FALSE(camera.setTorchOn(true));
  camera.setHasTorch(true);
  // Capturing starts after the refused attempt above, so the expected lines cover just the two
  // switches that succeed.
  test::LogCapture traces(test::LogCapture::Trace);
  EXPECT_TRUE(camera.setTorchOn(true));
  EXPECT_TRUE(camera.isTorchOn());
  EXPECT_TRUE(camera.setTorchOn(false));
  EXPECT_EQ(traces.lines(), (std::vector<std::string>{"camera torch on", "camera torch off"}));
}

TEST_F(CaptureDeviceTest, ASessionWhoseQueueWentAwayStops) {
  FileCamera camera({picture(dir, "a.png", 2, 2, 1)});
  auto session = start(camera, 10);
  // This drops the test's pointer to the queue. The session doesn't keep the queue alive; it finds
  // it gone when a frame is due and stops itself.
  queue.reset();
  loop.advance(0.5);
  EXPECT_FALSE(session->isRunning());
  EXPECT_EQ(received.size(), 0u);
}

}  // namespace
}  // namespace qvb::dev
