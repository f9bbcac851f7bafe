// A person's hand on the whole app in the real engine, through --events
// only: a touch on a page's link is a real click (a user's gesture), pans
// go back through the window stack and the history and move the drawer
// across its threshold, a rotation lays the page out again.

#include <string>

#include "e2e/AppEngineFixture.h"

namespace qvb::test {
namespace {

// A page whose whole body is one link, so a touch anywhere below the bar
// lands on it.
std::string linkPage(const std::string& title, const std::string& attributes) {
  return "<!doctype html><title>" + title +
         "</title><style>body{margin:0}a{display:block;height:3000px}</style>"
         "<a id='link' href='/second' " +
         attributes + ">next</a>";
}

class HandEngineTest : public AppEngineTest {
 protected:
  HandEngineTest() {
    site_.page("/blank", linkPage("First", "target='_blank'"));
    site_.page("/same", linkPage("First", ""));
    site_.page("/second", "<!doctype html><title>Second</title><p>second</p>");
    site_.start();
  }
  std::string url(const std::string& path) const { return site_.url(path); }
  std::string loaded(const std::string& path) const { return "web loaded " + url(path); }
  // A page tab of the bottom tab bar.
  static fnd::Value tab(const std::string& title, const std::string& address) {
    return fnd::Value{
        {"btn_txt", title}, {"btn_url", address}, {"btn_function", "\"\""}, {"btn_nav_title", title}};
  }
  // The first trace line after the line `after` that starts with `start`;
  // -1 when there is none.
  static long firstStarting(const AppRun& run, const std::string& start, long after = -1) {
    const auto& lines = run.lines();
    for (auto i = static_cast<std::size_t>(after + 1); i < lines.size(); ++i)
      if (lines[i].rfind(start, 0) == 0) return static_cast<long>(i);
    return -1;
  }
  // How many trace lines are exactly `line`.
  static long count(const AppRun& run, const std::string& line) {
    long n = 0;
    for (const auto& l : run.lines()) n += l == line;
    return n;
  }

  PageServer site_;
};

// "open_new_window": a tapped link opens a window of its own. A slow pan to
// the right that goes less than half-way lets it spring back; a fast one
// closes it, uncovering the first page as it was: its link takes the next
// touch.
TEST_F(HandEngineTest, ATouchedBlankLinkOpensANewWindowThatAPanClosesAgain) {
  AppRun run = launch(url("/blank"),
                      "wait-for " + loaded("/blank") + "\ntouch 100 300\nwait-for " + loaded("/second") +
                          "\npan 40 400 120 400 2\nwait-for view window 1 frame=0,0,\n"
                          "pan 40 400 340 400\nwait-for view window 1 frame=375,0,\n"
                          "touch 100 300\nwait-for " +
                          loaded("/second") + "\nend\n",
                      {{"open_new_window", "1"},
                       {"is_swipe", "1"},
                       {"isCloseNewWindowRefresh", "0"},
                       {"is_bottom_menu", "0"}});
  if (HasFatalFailure()) return;
  // The first page never loaded again: its window was uncovered.
  EXPECT_EQ(count(run, loaded("/blank")), 1) << run.both();
  EXPECT_EQ(count(run, loaded("/second")), 2) << run.both();
  // The window followed the slow finger 80 points and came back; only the
  // fast one slid it out.
  const long slow = run.first("event pan 40 400 120 400 2"), fast = run.first("event pan 40 400 340 400");
  const long followed = firstStarting(run, "view window 1 frame=80,0,", slow);
  EXPECT_GE(followed, 0) << run.both();
  EXPECT_LT(followed, fast) << run.both();
  EXPECT_LT(firstStarting(run, "view window 1 frame=0,0,", followed), fast) << run.both();
  EXPECT_GE(firstStarting(run, "view window 1 frame=375,0,", fast), 0) << run.both();
}

// Without it, the new-window link loads in the page's own web view; a pan
// to the right anywhere on the page goes back in its history, and one to
// the left forward again.
TEST_F(HandEngineTest, ATouchedBlankLinkLoadsInPlaceAndPansGoBackAndForward) {
  AppRun run = launch(url("/blank"),
                      "wait-for " + loaded("/blank") + "\ntouch 100 300\nwait-for " + loaded("/second") +
                          "\npan 150 400 350 400\nwait-for " + loaded("/blank") +
                          "\npan 300 400 100 400\nwait-for " + loaded("/second") + "\nend\n",
                      {{"is_swipe", "1"}, {"is_bottom_menu", "0"}});
  if (HasFatalFailure()) return;
  EXPECT_EQ(count(run, loaded("/blank")), 2) << run.both();
  EXPECT_EQ(count(run, loaded("/second")), 2) << run.both();
  EXPECT_GT(run.first(loaded("/second")), run.first("event touch 100 300")) << run.both();
}

// A script's click is no user gesture; the engine's own click is: only the
// touch opened the page.
TEST_F(HandEngineTest, OnlyATouchIsAUsersClick) {
  site_.page("/opener",
             "<!doctype html><style>body{margin:0}button{width:300px;height:300px}</style>"
             "<button onclick=\"window.open('/second')\">open</button>"
             "<script>onload = function () { document.querySelector('button').click(); };</script>");
  AppRun run = launch(url("/opener"),
                      "wait-for " + loaded("/opener") + "\nwait 0.5\ntouch 100 300\nwait-for " +
                          loaded("/second") + "\nend\n",
                      {{"is_bottom_menu", "0"}});
  if (HasFatalFailure()) return;
  EXPECT_EQ(count(run, loaded("/second")), 1) << run.both();
  EXPECT_GT(run.first(loaded("/second")), run.first("event touch 100 300")) << run.both();
}

// With "is_swipe" 2 a pan on the content moves the drawer: released within
// 80 points it snaps back, beyond them it opens; a pan back to the left
// closes it.
TEST_F(HandEngineTest, PansOpenAndCloseTheDrawerAcrossItsThreshold) {
  AppRun run = launch(url("/same"),
                      "wait-for " + loaded("/same") +
                          "\npan 50 400 110 400\nwait 0.5\npan 50 400 200 400\nwait-for drawer open\n"
                          "pan 340 400 60 400\nwait-for drawer closed\nend\n",
                      {{"is_swipe", "2"}, {"is_left_menu", "1"}, {"is_bottom_menu", "0"}});
  if (HasFatalFailure()) return;
  EXPECT_EQ(count(run, "drawer open"), 1) << run.both();
  EXPECT_GT(run.first("drawer open"), run.first("event pan 50 400 200 400")) << run.both();
  EXPECT_EQ(count(run, "drawer closed"), 1) << run.both();
}

// Bar buttons bound to "12" open their function lists; a touch on a row
// runs it: a script in the page on the right, a page function on the left.
TEST_F(HandEngineTest, TheBarButtonsListsRunTheTouchedRow) {
  auto row = [](const char* name, const char* script) {
    return fnd::Value{{"FunctionName", name}, {"FunctionNum", "11"}, {"JSString", script}};
  };
  // Open, a list lies under the 64-point bar, 100 wide at its side; its
  // rows are 44 high, and named by their side and place.
  AppRun run =
      launch(url("/same"),
             "wait-for " + loaded("/same") +
                 "\ntap nav-right\nwait-for view nav-right list frame=275,64,100,\ntouch 325 86\n"
                 "wait-for web evaluate document.title='marked'\n"
                 "tap nav-left\nwait-for view nav-left list frame=0,64,100,\ntap nav-left-0\nwait-for " +
                 loaded("/second") + "\nend\n",
             {{"is_bottom_menu", "0"},
              {"NavBarLeftBtnFunction", "12"},
              {"NavBarRightBtnFunction", "12"},
              {"LeftNavBarFunList",
               {{"LeftNavBarFunArray", fnd::Value::array({row("Go", "location.href='/second'")})}}},
              {"RightNavBarFunList",
               {{"RightNavBarFunArray", fnd::Value::array({row("Mark", "document.title='marked'")})}}}});
  if (HasFatalFailure()) return;
  EXPECT_GT(run.first(loaded("/second")), run.first("event tap nav-left-0")) << run.both();
}

// The privacy statement's clause is a link in its text. Tapped, its page
// opens in the app, over the statement, with a bar whose back button closes
// it; the statement is still there to agree to. With "browserOpenPrivacy"
// it opens in the browser instead.
TEST_F(HandEngineTest, APrivacyClauseLinkOpensItsPage) {
  fnd::Value config = {{"is_bottom_menu", "0"},
                       {"isOpenPrivacyStatement", "1"},
                       {"everyPrivacyStatement", "1"},
                       {"privacy_statement_title", "隐私政策"},
                       {"privacy_statement_content", "请阅读《用户协议》与《隐私政策》。"},
                       {"privacy_statement_clause_left", "《用户协议》"},
                       {"privacy_statement_clause_right", "《隐私政策》"},
                       {"privacy_statement_clause_url_left", url("/first")},
                       {"privacy_statement_clause_url_right", url("/second")},
                       {"privacy_statement_sure_text", "同意"},
                       {"privacy_statement_refuse_text", "不同意"}};
  AppRun run =
      launch(url("/same"),
             "wait-for view shown privacy\ntap-link 《隐私政策》\nwait-for " + loaded("/second") +
                 "\nwait-for view shown secondaryBack\ntap secondaryBack\n"
                 "wait-for dismiss QRCodeResultController\ntap 同意\nwait-for view gone privacy\nend\n",
             config);
  if (HasFatalFailure()) return;
  const long tapped = run.first("event tap-link 《隐私政策》");
  EXPECT_GT(run.first("present QRCodeResultController animated=1"), tapped) << run.both();
  EXPECT_GT(run.first(loaded("/second")), tapped) << run.both();
  EXPECT_GT(run.first("dismiss QRCodeResultController animated=1"), run.first("event tap secondaryBack"))
      << run.both();
  EXPECT_TRUE(run.with("open-url " + url("/second")).empty()) << run.both();

  config["browserOpenPrivacy"] = "1";
  run = launch(
      url("/same"),
      "wait-for view shown privacy\ntap-link 《隐私政策》\nwait-for open-url " + url("/second") + "\nend\n",
      config);
  if (HasFatalFailure()) return;
  EXPECT_GT(run.first("open-url " + url("/second")), run.first("event tap-link 《隐私政策》")) << run.both();
  EXPECT_TRUE(run.with("present QRCodeResultController").empty()) << run.both();
}

// The floating button follows a finger's drag and snaps to the nearer side
// when it is let go.
TEST_F(HandEngineTest, TheFloatingButtonFollowsADragAndSnapsToItsSide) {
  // It rests at 5, 100, 50 wide: dragged by 175, 275 it is let go at
  // 180, 375, nearer the right side of a 375-point screen.
  AppRun run = launch(url("/same"),
                      "wait-for " + loaded("/same") +
                          "\nwait-for view floatButton frame=5,100,50,50\npan 30 125 205 400\n"
                          "wait-for view floatButton frame=320,375,50,50\nend\n",
                      {{"is_bottom_menu", "0"}, {"isFloatMenu", "1"}});
  if (HasFatalFailure()) return;
  EXPECT_GE(run.first("view floatButton frame=180,375,50,50"), 0) << run.both();
  EXPECT_GT(run.first("view floatButton frame=320,375,50,50"),
            run.first("view floatButton frame=180,375,50,50"))
      << run.both();
}

// Turned to landscape on a notched phone, the bar is 44 high across the
// wide screen and the status bar goes; turned back, the bar is 88 again.
TEST_F(HandEngineTest, ARotationLaysThePageOutForLandscapeAndBack) {
  infoChanges_["UISupportedInterfaceOrientations"] =
      fnd::Value{"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft",
                 "UIInterfaceOrientationLandscapeRight"};
  AppRun run = launch(url("/same"),
                      "wait-for " + loaded("/same") +
                          "\nrotate landscape-left\nwait-for orientation landscape-left\n"
                          "wait-for view navbar frame=0,0,812,44\nrotate portrait\n"
                          "wait-for view navbar frame=0,0,375,88\nend\n",
                      {{"is_bottom_menu", "0"}}, {"--device", "375x812@3x"});
  if (HasFatalFailure()) return;
  // Phones hide the status bar in landscape and show it again upright.
  EXPECT_GT(run.first("statusbar hidden=1"), run.first("event rotate landscape-left")) << run.both();
  EXPECT_GT(run.first("statusbar hidden=0"), run.first("event rotate portrait")) << run.both();
  EXPECT_EQ(count(run, "view navbar frame=0,0,375,88"), 2) << run.both();
}

// The native home page's banner picture, touched where it lies, opens its
// link.
TEST_F(HandEngineTest, ATouchedBannerPictureOpensItsLink) {
  site_.page("/native/shop.html",
             R"({"all_data":[{"type":"banner","height":120,"list":[{"imgurl":"","link":")" + url("/second") +
                 R"("}]}]})");
  AppRun run = launch(url("/same"),
                      "wait-for collection cell 0.0 PageScrollCollectionViewCell\ntap banner-0\nwait-for " +
                          loaded("/second") + "\nend\n",
                      {{"is_bottom_menu", "1"},
                       {"HomePage", "0"},
                       {"Tabbar", fnd::Value::array({tab("Shop", url("/native/shop"))})},
                       {"nativeMainMatchUrl", url("/native/*")},
                       {"nativeMainApiUrl", url("/native/*.html")}});
  if (HasFatalFailure()) return;
  EXPECT_GT(run.first(loaded("/second")), run.first("event tap banner-0")) << run.both();
}

// The member page's header, touched where its buttons lie: the logout
// button asks the server to log out and, answered 200, reloads the page; a
// top button runs its action, which names its address in the log.
TEST_F(HandEngineTest, TouchedMemberHeaderButtonsRunTheirActions) {
  site_.page("/member.json", R"({"all_data":{"islogin":true,"type":"2","name":"Li Lei","topbtns":[)"
                             R"({"img":"","url":")" +
                                 url("/top") + R"(","width":20,"height":20}]}})");
  site_.page("/quit.json", R"({"code":200})");
  // The header is item 0 at the top of the list, which fills the screen
  // (the page has no bar): the logout button lies at 315, 10 of it (40
  // square), the one top button at 350, 5 (20 square).
  const std::string header = "member item 0 0.0,0.0,375.0,180.0 header login=1";
  AppRun run = launch(url("/same"),
                      "wait-for member bar title= hidden=1\nwait-for " + header +
                          "\ntouch 335 30\nwait-for request GET " + url("/quit.json") + "\nwait-for " +
                          header + "\ntouch 360 15\nend\n",
                      {{"is_bottom_menu", "1"},
                       {"HomePage", "0"},
                       {"Tabbar", fnd::Value::array({tab("Me", url("/member"))})},
                       {"nativeMemberMatchUrl", url("/member")},
                       {"nativeMemberApiUrl", url("/member.json?uid=1")},
                       {"nativeMemberViewType", "0"},
                       {"nativeUserQuitUrl", url("/quit.json")}});
  if (HasFatalFailure()) return;
  EXPECT_GT(run.first("request GET " + url("/quit.json")), run.first("event touch 335 30")) << run.both();
  EXPECT_EQ(logLines(run.err, "top button " + url("/top")).size(), 1u) << run.both();
}

// The side menu's advertisement strip, touched where it lies at the foot of
// the open drawer, opens its address in the page and closes the drawer.
TEST_F(HandEngineTest, ATouchedAdvertisementStripOpensItsAddress) {
  site_.server().Post("/adve", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"code":"200","datas":{"ad_pic":")" + url("/ad.png") + R"(","ad_url":")" +
                        url("/second") + R"("}})",
                    "text/html");
  });
  // The strip lies at 0, 618 of the menu (247 by 49), its button the
  // lower 40 points of it; the open drawer leaves the menu's left part
  // uncovered.
  AppRun run =
      launch(url("/same"),
             "wait-for view menu strip frame=0,618,247,49\nwait-for menu strip picture=\nwait-for " +
                 loaded("/same") + "\ntap nav-right\nwait-for drawer open\ntouch 100 645\nwait-for " +
                 loaded("/second") + "\nwait-for drawer closed\nend\n",
             {{"is_bottom_menu", "0"},
              {"is_left_menu", "1"},
              {"is_leftAdve", "1"},
              {"api_adve", url("/adve")},
              {"NavBarRightBtnFunction", "9"}});
  if (HasFatalFailure()) return;
  EXPECT_GT(run.first(loaded("/second")), run.first("event touch 100 645")) << run.both();
}

}  // namespace
}  // namespace qvb::test
