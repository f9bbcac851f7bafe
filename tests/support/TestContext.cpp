/*
 * Gives a test its own app context on a temporary folder, a virtual run loop and settings that
 * point at loopback. The constructor prepares the bundle, builds the AppContext from it and then
 * opens a Scope on that context; the destructor closes them in reverse. sourceDir and binaryDir
 * locate the project's trees for helpers that need its files.
 */
#include "support/TestContext.h"

#include <cstdlib>
#include <random>

#include "support/TestCertificates.h"

namespace qvb::test {

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("qvb-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::error_code ec;
    // Returns false when the name is already taken, so a clash draws new numbers and a folder that
    // existed before is not adopted.
    if (std::filesystem::create_directory(path_, ec)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

Settings TestContext::testSettings() {
  Settings s;
  // Port 1 on loopback normally has no listener, so a request the test has not redirected fails on
  // this machine instead of reaching a real service.
  s.builderHost = "http://127.0.0.1:1";
  s.reachabilityHost = "127.0.0.1";
  s.logoHost = "http://127.0.0.1:1";
  s.faceCloudHost = "http://127.0.0.1:1";
  s.weChatApiHost = "http://127.0.0.1:1";
  s.qqApiHost = "http://127.0.0.1:1";
  s.weiboApiHost = "http://127.0.0.1:1";
  s.oneKeyGatewayHost = "http://127.0.0.1:1";
  s.authHost = "http://127.0.0.1:1";
  s.receiptHost = "http://127.0.0.1:1";
  s.receiptSandboxHost = "http://127.0.0.1:1";
  s.appStoreHost = "http://127.0.0.1:1";
  // https to the tests' own servers (LocalHttpServer::Tls::Trusted).
  s.trustedCa = testCaFile().string();
  return s;
}

TestContext::TestContext(const std::function<void(const std::filesystem::path&)>& prepareBundle,
                         Settings settings, std::filesystem::path dataDir, unsigned backgroundThreads,
                         std::string deviceProfile)
    : bundleDir_(dir_ / "bundle"),
      dataDir_(dataDir.empty() ? dir_ / "data" : std::move(dataDir)),
      loop_(std::make_shared<fnd::VirtualRunLoop>()) {
  std::filesystem::create_directories(bundleDir_);
  // Runs before the AppContext exists, so its files are in place when the context is constructed.
  if (prepareBundle) prepareBundle(bundleDir_);
  AppContext::Options options;
  options.bundleDir = bundleDir_;
  options.dataDir = dataDir_;
  options.settings = std::move(settings);
  // Shared with loop_, so the test can drive the same loop the context was given.
  options.runLoop = loop_;
  options.backgroundThreads = backgroundThreads;
  options.deviceProfile = std::move(deviceProfile);
  ctx_ = std::make_unique<AppContext>(std::move(options));
  scope_ = std::make_unique<AppContext::Scope>(*ctx_);
}

TestContext::~TestContext() {
  // The scope was made from *ctx_, so it has to end while the context is still alive.
  scope_.reset();
  ctx_.reset();
}

std::filesystem::path sourceDir() {
  // An empty variable counts as unset. The quoted name is looked up in the environment; the bare
  // one below is a macro fixed at build time.
  if (const char* s = std::getenv("QVB_SOURCE_DIR"); s && *s) return s;
  return QVB_SOURCE_DIR;
}

std::filesystem::path binaryDir() {
  if (const char* dir = std::getenv("QVB_BINARY_DIR"); dir && *dir) return dir;
  return QVB_BINARY_DIR;
}

}  // namespace qvb::test
