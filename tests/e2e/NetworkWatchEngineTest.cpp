// The page on screen watches the phone's network once the launch is over: a
// lost connection, as the phone reports it, is told in an alert that offers
// the settings.

#include "e2e/AppEngineFixture.h"

namespace qvb::test {
namespace {

TEST_F(AppEngineTest, ALostNetworkShowsTheAlertThatOffersTheSettings) {
  PageServer site;
  site.page("/page.html", "<p>page</p>");
  site.start();
  // The launch has no launch image: the watch starts with it, before the
  // page has loaded.
  AppRun run = launch(site.url("/page.html"),
                      "wait-for web loaded " + site.url("/page.html") +
                          "\nnetwork none\n"
                          "wait-for alert \"网络连接异常\"\n"
                          "end\n",
                      {{"is_bottom_menu", "0"}});
  if (HasFatalFailure()) return;
  EXPECT_EQ(run.with("alert \"网络连接异常\" \"无法连接到网络，是否前去设置？\" [取消] [设置]").size(), 1u)
      << run.both();
  EXPECT_LT(run.first("fake network none"), run.first([](const std::string& l) {
    return l.rfind("alert \"网络连接异常\"", 0) == 0;
  })) << run.both();
}

}  // namespace
}  // namespace qvb::test
