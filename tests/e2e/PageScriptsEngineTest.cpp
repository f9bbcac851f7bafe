// The scripts every page receives, at work in the real engine: the page-show
// hook calls the page's appFinishiLoad when it has one, also when the page
// comes back from the back-forward cache; the image-browsing script makes
// the marked pictures post their sources.

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bridge/HandlerNames.h"
#include "bridge/JSSDKManager.h"
#include "e2e/BridgeEngineFixture.h"
#include "services/media/WebImgBrowse.h"
#include "web/ViewController.h"

namespace qvb::test {
namespace {

class PageScriptsEngineTest : public BridgeEngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    installAppContext(fnd::Value::object());
  }
  // A web view with the scripts the wrapper gives every page; the messages
  // of its handlers are kept.
  std::shared_ptr<web::WebView> pageView() {
    web::Configuration config;
    std::vector<std::string> names(std::begin(handler_names::kAll), std::end(handler_names::kAll));
    names.emplace_back(WebImgBrowse::kHandlerName);
    for (const auto& name : names)
      config.userContentController->addScriptMessageHandler(
          [this](const web::ScriptMessage& m) { messages.push_back(m); }, name);
    config.userContentController->addUserScript(
        {WebImgBrowse::userScript(), web::UserScriptInjectionTime::AtDocumentEnd, false});
    JSSDKManager::loadJSSDK(*config.userContentController);
    return makeWebView(config);
  }
  // Leaves for another page of the site and comes back through the history.
  void awayAndBack(web::WebView& view, Site& site) {
    ASSERT_TRUE(load(view, site.url("/elsewhere")));
    int finished = recorder_.finished;
    view.goBack();
    ASSERT_TRUE(waitFor([&] { return recorder_.finished > finished; }));
  }

  std::vector<web::ScriptMessage> messages;
};

// What each page records of itself: how it was shown and what went wrong.
constexpr const char* kWatch =
    "<script>var shows = []; var errors = [];"
    "window.addEventListener('pageshow', function (e) { shows.push(e.persisted); });"
    "window.addEventListener('error', function (e) { errors.push(e.message); });</script>";

TEST_F(PageScriptsEngineTest, ThePageShowHookCallsAppFinishiLoadAgainWhenThePageComesBackFromTheCache) {
  Site site;
  site.page("/",
            std::string(kWatch) + "<script>var calls = 0; function appFinishiLoad() { calls++; }</script>");
  site.page("/elsewhere", "<p>elsewhere</p>");
  auto view = pageView();
  ASSERT_TRUE(load(*view, site.url("/")));
  ASSERT_TRUE(waitFor([&] { return valueOf(*view, "calls") == 1; }));

  awayAndBack(*view, site);
  // The same page, not a new load: its counter kept counting.
  ASSERT_TRUE(waitFor([&] { return valueOf(*view, "shows.length") == 2; }));
  EXPECT_EQ(valueOf(*view, "shows"), fnd::Value::array({false, true}))
      << "restored from the back-forward cache";
  EXPECT_EQ(valueOf(*view, "calls"), 2);
  EXPECT_EQ(valueOf(*view, "errors"), fnd::Value::array());
}

TEST_F(PageScriptsEngineTest, APageWithoutAppFinishiLoadIsShownWithoutAnError) {
  const std::string pages[] = {
      std::string(kWatch) + "<p>no hook</p>",
      // A name that is there but no function is not called either.
      std::string(kWatch) + "<script>var appFinishiLoad = 'not a function';</script>",
  };
  for (const auto& html : pages) {
    SCOPED_TRACE(html.substr(html.size() - 60));
    Site site;
    site.page("/", html);
    site.page("/elsewhere", "<p>elsewhere</p>");
    auto view = pageView();
    ASSERT_TRUE(load(*view, site.url("/")));
    ASSERT_TRUE(waitFor([&] { return valueOf(*view, "shows.length") == 1; }));
    awayAndBack(*view, site);
    ASSERT_TRUE(waitFor([&] { return valueOf(*view, "shows.length") == 2; }));
    EXPECT_EQ(valueOf(*view, "errors"), fnd::Value::array());
  }
}

TEST_F(PageScriptsEngineTest, ATappedMarkedPicturePostsTheSourcesOfAllAndItsIndex) {
  Site site;
  site.page("/",
            "<img class='qvbImgClick' src='/one.png'>"
            "<div class='qvbImgClick'>not a picture</div>"
            "<img class='qvbImgClick' src='/two.png'>"
            "<img src='/unmarked.png'>"
            "<img class='other qvbImgClick' src='/three.png'>");
  auto view = pageView();
  ASSERT_TRUE(load(*view, site.url("/")));
  evaluate(*view, "document.querySelector('div.qvbImgClick').click()");
  evaluate(*view, "document.querySelector('img[src=\"/two.png\"]').click()");
  ASSERT_TRUE(waitFor([&] { return !messages.empty(); }));
  ASSERT_EQ(messages.size(), 1u) << "the division is not a picture";
  EXPECT_EQ(messages[0].name, "browseImg");
  const fnd::Value sources =
      fnd::Value::array({site.url("/one.png"), site.url("/two.png"), site.url("/three.png")});
  EXPECT_EQ(messages[0].body, (fnd::Value{{"url", sources}, {"index", 1}}));
  auto tap = WebImgBrowse::readTap(messages[0].body);
  ASSERT_TRUE(tap);
  EXPECT_EQ(tap->photos.size(), 3u);
  EXPECT_EQ(tap->index, 1);
}

// The app's page scripts keep to their own scope: the image script's `img`
// and the share step's myFunction leave the page's own as they were, and
// the names the app relies on still work.
TEST_F(PageScriptsEngineTest, APagesOwnImgAndMyFunctionSurviveTheAppsScripts) {
  Site site;
  site.page("/",
            "<meta name='description' content='the description'>"
            "<script>var img = 'mine'; var i = 'also mine'; function myFunction() { return 'page'; }</script>"
            "<img class='qvbImgClick' src='/one.png'>");
  auto view = pageView();
  ASSERT_TRUE(load(*view, site.url("/")));
  // The image script has run: its tap posts.
  evaluate(*view, "document.querySelector('img').click()");
  ASSERT_TRUE(waitFor([&] { return !messages.empty(); }));
  EXPECT_EQ(valueOf(*view, "typeof registerImageClickAction"), "function");

  EXPECT_EQ(valueOf(*view, ViewController::kDescriptionScript), "the description");
  EXPECT_EQ(valueOf(*view, "img"), "mine");
  EXPECT_EQ(valueOf(*view, "i"), "also mine");
  EXPECT_EQ(valueOf(*view, "myFunction()"), "page");
}

}  // namespace
}  // namespace qvb::test
