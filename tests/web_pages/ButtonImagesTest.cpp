// Button images from addresses a page gives, fetched from a server on
// 127.0.0.1: a navigation button falls back to its code's bundle image when
// the address yields no picture; a tab button's images load per state.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/LocalHttpServer.h"
#include "ui/Image.h"
#include "ui/ImageLoader.h"
#include "web_pages/TabPagesFixture.h"

namespace qvb::test {
namespace {

// One flat picture, four bytes a pixel: 8 x 6 takes 192 bytes. The cast makes the product a size_t
// before it can overflow an int. The tests tell pictures apart by width alone, so 8, 3 and 30 must
// stay different.
std::string png(int w, int h) {
  auto bytes = ui::Image::fromRGBA(w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 200))
                   ->pngData();
  return {bytes.begin(), bytes.end()};
}

// The bundle's "7navBtn.png" is 30 x 20 pixels.
void addButtonImage(const std::filesystem::path& bundle) {
  // The file name starts with the button's code, which is why the tests pass "7" to get this
  // picture.
  std::filesystem::copy_file(sourceDir() / "tests/shell/fixtures/picture-30x20.png", bundle / "7navBtn.png");
}

struct ButtonImages : ::testing::Test {
  ButtonImages() : tabs(Value{{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}}, kPlain, addButtonImage) {
    auto& s = server.server();
    s.Get("/a.png",
          [](const httplib::Request&, httplib::Response& res) { res.set_content(png(8, 6), "image/png"); });
    s.Get("/b.png",
          [](const httplib::Request&, httplib::Response& res) { res.set_content(png(3, 3), "image/png"); });
    // The 404 carries a valid 8 x 6 picture, so a loader that ignored the status would show width
    // 8 instead of the bundle's 30.
    s.Get("/missing.png", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content(png(8, 6), "image/png");
    });
    s.Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>no picture</html>", "text/html");
    });
    server.start();
    vc = tabs.page(0);
  }
  // Pixel width of the image, 0 for none.
  static int width(const ui::ImagePtr& image) { return image ? image->pixelWidth() : 0; }

  // Members are destroyed in reverse order: the page and the tabs go before the server, which
  // therefore outlives downloads they started.
  LocalHttpServer server;
  TabPages tabs;
  std::shared_ptr<ViewController> vc;
};

TEST_F(ButtonImages, ANavigationButtonShowsTheDownloadedPictureElseItsCodesBundleImage) {
  struct Case {
    const char* name;
    std::string url;
    int width;
  };
  const std::vector<Case> cases = {
      {"picture", server.url("/a.png"), 8},
      {"not found", server.url("/missing.png"), 30},
      {"no picture", server.url("/page.html"), 30},
      {"refused connection", "http://127.0.0.1:9/a.png", 30},
      {"not http", "../a.png", 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vc->jsCtrlNavRightBtnFun("-1", "", false);
    vc->jsCtrlNavLeftBtnFun("7", c.url, false);
    const auto& button = vc->leftButton();
    EXPECT_FALSE(button->isHidden());
    // The wait ends at the first image of any kind. If the bundle image were shown while the
    // download still ran, the first case would read 30 instead of 8.
    ASSERT_TRUE(
        tabs.loop().waitUntil([&] { return button->imageForState(ui::ControlState::Normal) != nullptr; }));
    EXPECT_EQ(width(button->imageForState(ui::ControlState::Normal)), c.width);
    // Code "-1" hides the button again, so that the next case has to make it visible itself.
    vc->jsCtrlNavLeftBtnFun("-1", "", false);
    EXPECT_TRUE(button->isHidden());
  }
}

TEST_F(ButtonImages, AnEmptyAddressShowsTheBundleImageAtOnce) {
  vc->jsCtrlNavRightBtnFun("7", "", true);
  // The loop is not run between the call and this check, so the bundle image must be set
  // synchronously when there is no address to fetch.
  EXPECT_EQ(width(vc->rightBtn()->imageForState(ui::ControlState::Normal)), 30);
  EXPECT_FALSE(vc->changeRightBtn);
}

TEST_F(ButtonImages, ATabButtonLoadsEachStatesPicture) {
  auto button = tabs.tabs->tabButton(1);
  ASSERT_TRUE(button);
  vc->jsChangeTabbarBtnTitle("", "", "", "", 1, server.url("/a.png"), server.url("/b.png"), "", "", "", "", 0,
                             "");
  EXPECT_TRUE(tabs.loop().waitUntil([&] {
    return width(button->imageForState(ui::ControlState::Normal)) == 8 &&
           width(button->imageForState(ui::ControlState::Selected)) == 3;
  }));
  // A picture that cannot be had leaves the state without one.
  vc->jsChangeTabbarBtnTitle("", "", "", "", 1, server.url("/missing.png"), "icon", "", "", "", "", 0, "");
  // The call itself takes away the 8-pixel picture from before, without waiting for the download
  // to fail.
  EXPECT_EQ(button->imageForState(ui::ControlState::Normal), nullptr);
  bool done = false;
  // A second request for the same address shows when an answer has come back. The extra turn of
  // the loop lets work queued by then finish, so that a late picture on the button would be
  // noticed.
  ui::ImageLoader::shared().loadImage(server.url("/missing.png"), {},
                                      [&](const ui::ImagePtr&) { done = true; });
  ASSERT_TRUE(tabs.loop().waitUntil([&] { return done; }));
  tabs.loop().advance(0);
  EXPECT_EQ(button->imageForState(ui::ControlState::Normal), nullptr);
}

}  // namespace
}  // namespace qvb::test
