// The photo picker's events: pick-photo and cancel-picker act on the picker
// on screen, as a person's finger would, and refuse when there is none.

#include <gtest/gtest.h>

#include <memory>

#include "EventsFixture.h"
#include "app/EventRunner.h"
#include "foundation/GlobalQueue.h"
#include "foundation/Log.h"
#include "support/TestContext.h"
#include "ui/ImagePickerController.h"
#include "ui/UiFixture.h"
#include "ui/Window.h"

namespace qvb::app {
namespace {

// Drives the photo picker through event lines and checks the trace they leave. The fixture stores
// two photos in a temporary library and shows a root controller in a key window, and present puts
// a picker over it. An event makes the picker call this delegate, which traces the outcome and
// dismisses the picker, so a second picker can be presented in the same test.
struct Delegate : ui::ImagePickerControllerDelegate {
  void imagePickerController(ui::ImagePickerController& picker,
                             const ui::ImagePickerMediaInfo& info) override {
    fnd::trace("picked " + std::to_string(info.originalImage ? info.originalImage->pixelWidth() : 0));
    picker.dismissViewControllerAnimated(false);
  }
  void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override {
    fnd::trace("cancelled");
    picker.dismissViewControllerAnimated(false);
  }
};

class PickerEventsTest : public test::EventsTest {
 protected:
  PickerEventsTest() {
    // The width tells the photos apart in the trace: the second is 5 pixels wide, so picking it
    // must give "picked 5". Each pixel takes four bytes, 12 and 20 in all.
    for (int w : {3, 5}) {
      auto png = ui::Image::fromRGBA(w, 1, std::vector<std::uint8_t>(w * 4, 9))->pngData();
      EXPECT_TRUE(library.saveImageDataNow(std::string(png.begin(), png.end())).ok());
    }
    window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }
  void present() {
    auto picker = std::make_shared<ui::ImagePickerController>(&library);
    picker->setDelegate(delegate);
    root->presentViewController(picker, false);
    loop.runUntilIdle();
  }

  qvb::test::TempDir dir;
  fnd::GlobalQueue worker{1};
  // The library is built from dir, loop and worker, so it must stay declared after dir and worker.
  ui::PhotoLibrary library{dir / "PhotoLibrary", loop, worker};
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
  std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
};

TEST_F(PickerEventsTest, PickAndCancelActOnThePickerOnScreen) {
  EXPECT_EQ(run("pick-photo 0\ncancel-picker\n"),
            (std::vector<std::string>{"event refused pick-photo 0: no photo picker is on screen",
                                      "event refused cancel-picker: no photo picker is on screen"}));
  present();
  // Items count from 0, so with two photos 2 is the first number out of range and 1 is the second
  // photo, IMG_0002.png. The refused lines leave the picker up for the valid pick.
  auto lines = run("pick-photo 2\npick-photo x\npick-photo 1\n");
  EXPECT_EQ(lines[0], "event refused pick-photo 2: the photo picker shows 2 items");
  EXPECT_EQ(lines[1], "event refused pick-photo x: pick-photo needs an item number from 0");
  EXPECT_EQ(lines[2], "event pick-photo 1");
  EXPECT_EQ(lines[3], "picker pick IMG_0002.png");
  EXPECT_EQ(lines[4], "picked 5");
  present();
  lines = run("cancel-picker now\ncancel-picker\n");
  EXPECT_EQ(lines[0], "event refused cancel-picker now: cancel-picker takes nothing after it");
  EXPECT_EQ(lines[3], "cancelled");
}

}  // namespace
}  // namespace qvb::app
