// The wrapper's answer to rotation: the status bar, and side insets that
// keep a notched phone's page clear of the notch.

#include <gtest/gtest.h>

#include "PageFixture.h"
#include "shell/SliderViewController.h"
#include "ui/Application.h"
#include "web/HVKWebView.h"

namespace qvb::test {
namespace {

// A notched profile gets 44 on each side in landscape and 0 in portrait; a plain one gets 0
// throughout. The status bar is hidden in landscape whatever the setting, and in portrait follows
// `currentSBarHidden` again.
TEST(WrapperRotationTest, LandscapeHidesTheStatusBarAndInsetsNotchedPages) {
  struct Case {
    const char* profile;
    bool sBarHidden;
    double landscapeInset;
    bool portraitHidden;
  };
  for (const auto& c : {Case{kNotched, false, 44, false}, Case{kNotched, true, 44, true},
                        Case{kPlain, false, 0, false}, Case{kPlain, true, 0, true}}) {
    SCOPED_TRACE(std::string(c.profile) + (c.sBarHidden ? " bar hidden" : ""));
    Page page(Value::object(), c.profile);
    auto vc = page.load();
    auto& app = page.ctx().ui().application();
    SliderViewController::sharedSliderController().currentSBarHidden = c.sBarHidden;
    // Held by reference, so each check reads the insets as they are at that moment; `vc` has to
    // stay alive meanwhile.
    auto& scroll = vc->myWebView()->myWebView()->scrollView();

    // The second side starts from the first one's insets, so finding 44 and not 88 shows that they
    // are set, not added up.
    for (auto side : {ui::InterfaceOrientation::LandscapeLeft, ui::InterfaceOrientation::LandscapeRight}) {
      app.setStatusBarOrientation(side);
      EXPECT_TRUE(app.isStatusBarHidden());
      EXPECT_EQ(scroll.contentInset().left, c.landscapeInset);
      EXPECT_EQ(scroll.contentInset().right, c.landscapeInset);
      EXPECT_EQ(scroll.contentInset().top, 0);
    }
    // Upside down changes nothing.
    app.setStatusBarOrientation(ui::InterfaceOrientation::PortraitUpsideDown);
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_EQ(scroll.contentInset().left, c.landscapeInset);

    app.setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    EXPECT_EQ(app.isStatusBarHidden(), c.portraitHidden);
    EXPECT_EQ(scroll.contentInset().left, 0);
    EXPECT_EQ(scroll.contentInset().right, 0);
  }
}

}  // namespace
}  // namespace qvb::test
