// The site's cookies on the native side, in the real engine: a cookie a page
// gets goes with the app's own GETs to that page's host and to no other, and
// the copy the page controller keeps brings it back after a relaunch.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "e2e/WrapperEngineFixture.h"
#include "foundation/HttpClient.h"
#include "shell/DataRequest.h"
#include "ui/Storyboard.h"
#include "web/ViewController.h"

namespace qvb::test {
namespace {

class CookieKeepingEngineTest : public WrapperEngineTest {
 protected:
  void SetUp() override {
    WrapperEngineTest::SetUp();
    site_.server().Get("/login", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "sid=s3cr3t; Path=/; Max-Age=3600");
      res.set_content("<p>in</p>", "text/html");
    });
    site_.server().Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      echoed_.push_back(req.get_header_value("Host") + " " + req.get_header_value("Cookie"));
      res.set_content("<p>ok</p>", "text/html");
    });
    site_.page("/plain", "<p>plain</p>");
  }
  void TearDown() override {
    page_.reset();
    WrapperEngineTest::TearDown();
  }

  void openPage(const std::string& url) {
    ViewController::registerScene();
    page_ = std::dynamic_pointer_cast<ViewController>(
        ui::Storyboard::instantiate(ViewController::kStoryboard, ViewController::kSceneId));
    ASSERT_TRUE(page_);
    page_->setBeginUrl(url);
    page_->view()->layoutIfNeeded();
  }
  bool nativeHasSid() {
    for (const auto& c : ctx_->httpClient().cookieStorage().cookies())
      if (c.name == "sid" && c.value == "s3cr3t") return true;
    return false;
  }
  // What the site saw of a native GET to `host`.
  std::string nativeGet(const std::string& host) {
    bool done = false;
    DataRequest().getForUrl(
        site_.url("/echo", host), [&](DataRequest::Handle, const fnd::Value&) { done = true; },
        [&](DataRequest::Handle, const fnd::HttpError&) { done = true; });
    EXPECT_TRUE(waitFor([&] { return done; })) << host;
    std::lock_guard lock(mutex_);
    return echoed_.empty() ? "" : echoed_.back();
  }

  Site site_;
  std::mutex mutex_;
  std::vector<std::string> echoed_;
  std::shared_ptr<ViewController> page_;
};

TEST_F(CookieKeepingEngineTest, ASiteCookieGoesWithNativeGetsToItsHostOnlyAndSurvivesARelaunch) {
  startApp(fnd::Value::object(), true);
  if (HasFatalFailure()) return;
  openPage(site_.url("/login"));
  if (HasFatalFailure()) return;
  // The response hands the engine's cookies over; the copy is kept at the
  // next finished load.
  ASSERT_TRUE(waitFor([&] { return nativeHasSid(); }));
  page_->myWebView()->myWebView()->loadRequest(web::Request(site_.url("/plain")));
  ASSERT_TRUE(waitFor([&] {
    return page_->myWebView()->myWebView()->url() == site_.url("/plain") &&
           !page_->myWebView()->myWebView()->isLoading();
  }));

  EXPECT_NE(nativeGet("127.0.0.1").find("sid=s3cr3t"), std::string::npos);
  EXPECT_EQ(nativeGet("localhost").find("sid="), std::string::npos);

  // Relaunch: a new context over the same sandbox; the page controller's
  // set-up restores the kept copy before any page has answered.
  page_.reset();
  scope_.reset();
  ctx_.reset();
  startApp(fnd::Value::object());
  if (HasFatalFailure()) return;
  EXPECT_FALSE(nativeHasSid());
  openPage(site_.url("/plain"));
  if (HasFatalFailure()) return;
  EXPECT_TRUE(nativeHasSid());
  EXPECT_NE(nativeGet("127.0.0.1").find("sid=s3cr3t"), std::string::npos);
  EXPECT_EQ(nativeGet("localhost").find("sid="), std::string::npos);
}

}  // namespace
}  // namespace qvb::test
