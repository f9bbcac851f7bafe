// The scripts every web view of the wrapper receives: which, in what order,
// when they run, and where their texts come from.

#include <gtest/gtest.h>

#include <fstream>

#include "bridge/JSSDKManager.h"
#include "core/AppContext.h"
#include "launch/AppDelegate.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/Application.h"
#include "web/UserContentController.h"

namespace qvb::test {
namespace {

using web::UserScriptInjectionTime;
constexpr auto kStart = UserScriptInjectionTime::AtDocumentStart;
constexpr auto kEnd = UserScriptInjectionTime::AtDocumentEnd;

// Binary mode keeps the bytes exactly as given, which the invalid UTF-8 case relies on. The
// temporary stream closes at the end of the statement, so the file is complete on return.
void writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A file that cannot be opened yields an empty string, not an error; callers that need the text
// must check for that.
std::string resourceText(const std::string& name) {
  std::ifstream in(sourceDir() / "resources" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Expected {
  std::string source;
  UserScriptInjectionTime time;
};

// The list in injection order: 8 scripts without the video one, 9 with it. Both bridge functions
// appear twice, once per injection time, and the video script goes just before add_js_css.js,
// which stays last.
std::vector<Expected> expectedScripts(bool interceptVideo) {
  std::vector<Expected> list = {
      {resourceText("uni.js"), kEnd},
      {resourceText("UNIJSBridge.js"), kStart},
      {resourceText("UNIJSBridge.js"), kEnd},
      {resourceText("obq.js"), kStart},
      {resourceText("QVBJSBridge.js"), kStart},
      {resourceText("QVBJSBridge.js"), kEnd},
      // What it does in a page, back-forward cache included: e2e/PageScriptsEngineTest.cpp.
      {"window.onpageshow = function (e) {if(typeof(appFinishiLoad) == 'function')appFinishiLoad()}", kEnd},
  };
  if (interceptVideo) list.push_back({resourceText("video_play_messenger.js"), kStart});
  list.push_back({resourceText("add_js_css.js"), kStart});
  return list;
}

TEST(PageScriptsTest, EveryScriptGoesToAllFramesInOrder) {
  for (bool interceptVideo : {false, true}) {
    SCOPED_TRACE(interceptVideo ? "interceptVideo on" : "interceptVideo off");
    TestContext tc;
    // Set after the context is made and before loadJSSDK, which is the call whose result depends
    // on the flag.
    AppDelegate::shared().setPlistDic({{"interceptVideo", interceptVideo ? "1" : "0"}});
    web::UserContentController controller;
    JSSDKManager::loadJSSDK(controller);

    auto expected = expectedScripts(interceptVideo);
    const auto& scripts = controller.userScripts();
    // Fatal on a mismatch, since the loop below indexes both lists with the same counter.
    ASSERT_EQ(scripts.size(), expected.size());
    for (std::size_t i = 0; i < scripts.size(); ++i) {
      SCOPED_TRACE(i);
      // Without this, an unreadable resource would compare equal to an empty injected script and
      // pass.
      EXPECT_FALSE(expected[i].source.empty());
      EXPECT_EQ(scripts[i].source, expected[i].source);
      EXPECT_EQ(scripts[i].injectionTime, expected[i].time);
      EXPECT_FALSE(scripts[i].forMainFrameOnly);
    }
  }
}

TEST(PageScriptsTest, EachBridgeFunctionPostsToItsOwnHandler) {
  TestContext tc;
  auto qvbBridge = JSSDKManager::bridgeFunction("QVBJSBridge");
  auto uniBridge = JSSDKManager::bridgeFunction("UNIJSBridge");
  // Stops here if either text is absent, because the lines below dereference both.
  ASSERT_TRUE(qvbBridge && uniBridge);
  // rfind with position 0 can match only at the start, so this is a prefix test: the text has to
  // open with the function itself, with no comment or blank before it.
  EXPECT_EQ(qvbBridge->rfind("function QVBJSBridge(", 0), 0u);
  EXPECT_EQ(uniBridge->rfind("function UNIJSBridge(", 0), 0u);
  EXPECT_NE(qvbBridge->find("messageHandlers.local_tarvex_obj.postMessage"), std::string::npos);
  EXPECT_NE(uniBridge->find("messageHandlers.local_uni_obj.postMessage"), std::string::npos);
  // Identical but for the name and the handler.
  std::string rewritten = *uniBridge;
  // Replaces the first occurrence only; 11 and 13 are the lengths of the replaced names. A second
  // mention of either name in the script would survive and fail the comparison.
  rewritten.replace(rewritten.find("UNIJSBridge"), 11, "QVBJSBridge");
  rewritten.replace(rewritten.find("local_uni_obj"), 13, "local_tarvex_obj");
  EXPECT_EQ(rewritten, *qvbBridge);
}

// A context whose shared resources hold only some of the scripts.
class SparseResources {
 public:
  // The bundle directory is left empty, so a script can be found only if fill put it into the
  // resources directory. fill runs before the context exists, so the files are in place for
  // anything that reads them from then on.
  explicit SparseResources(const std::function<void(const std::filesystem::path&)>& fill) {
    std::filesystem::create_directories(dir_ / "bundle");
    std::filesystem::create_directories(dir_ / "resources");
    fill(dir_ / "resources");
    AppContext::Options options;
    options.bundleDir = dir_ / "bundle";
    options.resourcesDir = dir_ / "resources";
    options.dataDir = dir_ / "data";
    options.settings = TestContext::testSettings();
    options.runLoop = std::make_shared<fnd::VirtualRunLoop>();
    ctx_ = std::make_unique<AppContext>(options);
    scope_ = std::make_unique<AppContext::Scope>(*ctx_);
  }
  // The scope refers to the context, so it has to end first. The directory is declared first and
  // therefore goes last, after everything that may still use its files.
  ~SparseResources() {
    scope_.reset();
    ctx_.reset();
  }
  const std::filesystem::path& dir() const { return dir_.path(); }

 private:
  TempDir dir_;
  std::unique_ptr<AppContext> ctx_;
  std::unique_ptr<AppContext::Scope> scope_;
};

TEST(PageScriptsTest, AMissingOrUnreadableBundleScriptIsLeftOutAndTheRestStillGoIn) {
  SparseResources resources([](const std::filesystem::path& dir) {
    for (const char* name : {"QVBJSBridge.js", "UNIJSBridge.js", "add_js_css.js"})
      std::filesystem::copy_file(sourceDir() / "resources" / name, dir / name);
    // The bytes FF and FE never occur in valid UTF-8, so this file exists but cannot be decoded,
    // unlike uni.js and the video script, which are absent.
    writeText(dir / "obq.js", "var broken = '\xFF\xFE';");  // not UTF-8
  });
  // The video script is switched on so that its absence from the result comes from the missing
  // file and not from the flag.
  AppDelegate::shared().setPlistDic({{"interceptVideo", true}});
  EXPECT_FALSE(JSSDKManager::getUNIStr());
  EXPECT_FALSE(JSSDKManager::getSDKStr());
  EXPECT_FALSE(JSSDKManager::getVStr());
  EXPECT_TRUE(JSSDKManager::getJCStr());

  web::UserContentController controller;
  JSSDKManager::loadJSSDK(controller);
  std::vector<std::string> starts;
  for (const auto& s : controller.userScripts()) starts.push_back(s.source.substr(0, 30));
  // Of the 9 scripts of the full list, uni.js, obq.js and the video script drop out, leaving 6:
  // the UNI bridge twice, the QVB bridge twice, the page-show hook at index 4 and add_js_css.js at
  // index 5. The prefixes are printed on failure to show which ones went in.
  ASSERT_EQ(controller.userScripts().size(), 6u) << testing::PrintToString(starts);
  EXPECT_EQ(controller.userScripts()[0].source.rfind("function UNIJSBridge(", 0), 0u);
  EXPECT_EQ(controller.userScripts()[4].source.rfind("window.onpageshow", 0), 0u);
  EXPECT_EQ(controller.userScripts()[5].source, resourceText("add_js_css.js"));
}

TEST(PageScriptsTest, TheCustomersBundleComesBeforeTheSharedResourcesButNotForTheBridgeFunctions) {
  // obq.js is deliberately not in the bundle, so getSDKStr shows the fallback to the shared
  // resources, while uni.js shows the bundle winning. The bundle's QVBJSBridge.js has to be
  // ignored.
  TestContext tc([](const std::filesystem::path& bundle) {
    writeText(bundle / "uni.js", "/* the customer's */");
    writeText(bundle / "QVBJSBridge.js", "function QVBJSBridge(m) { /* the customer's */ }");
  });
  EXPECT_EQ(JSSDKManager::getUNIStr(), "/* the customer's */");
  EXPECT_EQ(JSSDKManager::getSDKStr(), resourceText("obq.js"));
  EXPECT_EQ(JSSDKManager::bridgeFunction("QVBJSBridge"), resourceText("QVBJSBridge.js"));
}

// An app built without a bridge function does not start as if it worked.
TEST(PageScriptsTest, AMissingBridgeFunctionIsAStartUpError) {
  // One pass per bridge function, each with the other one present, so neither can be skipped by
  // the start-up check.
  for (const char* missing : JSSDKManager::kBridgeFunctions) {
    SCOPED_TRACE(missing);
    SparseResources resources([missing](const std::filesystem::path& dir) {
      for (const char* name : JSSDKManager::kBridgeFunctions)
        if (std::string(name) != missing)
          std::filesystem::copy_file(sourceDir() / "resources" / (std::string(name) + ".js"),
                                     dir / (std::string(name) + ".js"));
    });
    // Capturing begins after the context is built, so the first traced line belongs to the launch
    // itself.
    LogCapture trace(LogCapture::Trace);
    AppDelegate::shared().didFinishLaunchingWithOptions(fnd::Value::object());
    const auto traced = trace.lines();
    // The error shows up as an exit code recorded on the application; the process keeps running,
    // which lets the test go on to inspect the trace and the window.
    EXPECT_EQ(AppContext::current().ui().application().exitCode(), AppDelegate::kStartupErrorExitCode);
    // Fatal when nothing was traced, since the next check reads element 0.
    ASSERT_FALSE(traced.empty());
    EXPECT_EQ(traced[0], std::string("start-up error: the bridge function ") + missing +
                             " is missing from the shared resources (" + missing + ".js)");
    EXPECT_FALSE(AppDelegate::shared().window) << "nothing else of the launch ran";
  }
}

}  // namespace
}  // namespace qvb::test
