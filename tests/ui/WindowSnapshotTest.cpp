// Window snapshots drawn by our own renderer: backgrounds, images, clips,
// alphas and a view's own content, at the canvas's pixel scale.

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/ImageView.h"
#include "ui/Window.h"
#include "ui/WindowSnapshot.h"

namespace qvb::ui::test {
namespace {

// A view that draws itself and answers later, as a page does.
class SelfDrawn : public View, public SnapshotContent {
 public:
  explicit SelfDrawn(Rect frame, fnd::RunLoop& loop) : View(frame), loop_(loop) {}
  void takeSnapshot(std::function<void(ImagePtr)> completion) override {
    auto blue = Image::fromRGBA(1, 1, {0, 0, 255, 255});
    loop_.post([completion, blue] { completion(blue); });
  }

 private:
  fnd::RunLoop& loop_;
};

class WindowSnapshotTest : public UiTest {
 protected:
  ImagePtr snapshot(std::vector<std::shared_ptr<Window>> windows, Size size) {
    ImagePtr out;
    bool done = false;
    snapshotWindows(windows, size, 2, [&](ImagePtr image) {
      out = std::move(image);
      done = true;
    });
    loop.runUntilIdle();
    EXPECT_TRUE(done);
    return out;
  }
  static std::string rgba(const Color& c) {
    auto byte = [](double v) { return std::to_string(static_cast<int>(v * 255 + 0.5)); };
    return byte(c.red) + "," + byte(c.green) + "," + byte(c.blue) + "," + byte(c.alpha);
  }
};

TEST_F(WindowSnapshotTest, ViewsAreDrawnWhereTheyAreWithClipsAlphasAndOwnContent) {
  auto window = std::make_shared<Window>();
  window->setFrame({{0, 0}, {40, 40}});
  window->setBackgroundColor(Color::white());
  auto clipper = std::make_shared<View>(Rect{{0, 0}, {20, 20}});
  clipper->setClipsToBounds(true);
  auto red = std::make_shared<View>(Rect{{10, 10}, {20, 20}});  // half outside its clipping parent
  red->setBackgroundColor({1, 0, 0, 1});
  clipper->addSubview(red);
  window->addSubview(clipper);
  auto faded = std::make_shared<View>(Rect{{20, 0}, {20, 10}});
  faded->setAlpha(0.5);
  auto image = std::make_shared<ImageView>(Rect{{0, 0}, {20, 10}});
  image->setImage(Image::fromRGBA(1, 1, {0, 0, 0, 255}));
  faded->addSubview(image);
  window->addSubview(faded);
  auto hidden = std::make_shared<View>(Rect{{0, 30}, {40, 10}});
  hidden->setBackgroundColor({0, 1, 0, 1});
  hidden->setHidden(true);
  window->addSubview(hidden);
  window->addSubview(std::make_shared<SelfDrawn>(Rect{{30, 30}, {10, 10}}, loop));

  auto picture = snapshot({window}, {40, 40});
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixelWidth(), 80);
  EXPECT_EQ(picture->pixelHeight(), 80);
  struct Case {
    int x, y;
    const char* color;
  };
  for (const Case& c : {Case{30, 30, "255,0,0,255"},      // red inside the clip
                        Case{50, 50, "255,255,255,255"},  // red cut off by the clip
                        Case{50, 10, "128,128,128,255"},  // black at half alpha over white
                        Case{10, 70, "255,255,255,255"},  // hidden: nothing
                        Case{70, 70, "0,0,255,255"}}) {   // the view's own picture, stretched
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(rgba(picture->pixelAt(c.x, c.y)), c.color);
  }
}

TEST_F(WindowSnapshotTest, LaterWindowsAreDrawnOverEarlierOnes) {
  auto back = std::make_shared<Window>();
  back->setFrame({{0, 0}, {10, 10}});
  back->setBackgroundColor({1, 0, 0, 1});
  auto front = std::make_shared<Window>();
  front->setFrame({{0, 0}, {10, 5}});
  front->setBackgroundColor({0, 1, 0, 1});
  auto picture = snapshot({back, front}, {10, 10});
  ASSERT_TRUE(picture);
  EXPECT_EQ(rgba(picture->pixelAt(1, 1)), "0,255,0,255");
  EXPECT_EQ(rgba(picture->pixelAt(1, 15)), "255,0,0,255");
}

}  // namespace
}  // namespace qvb::ui::test
