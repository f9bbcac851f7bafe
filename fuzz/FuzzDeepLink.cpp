// Fuzzes the addresses other apps hand the app (deep links, web-payment
// returns): whatever opens in the app is an http(s) address on one of the
// customer's hosts, without user information, blanks, control characters or
// backslashes; whatever goes to the browser is http(s) too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/AppContext.h"
#include "core/ConfigStore.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "foundation/Url.h"
#include "shell/DeepLink.h"

namespace {

struct App {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "qvb-fuzz-deeplink";
  std::shared_ptr<qvb::fnd::VirtualRunLoop> loop = std::make_shared<qvb::fnd::VirtualRunLoop>();
  std::unique_ptr<qvb::AppContext> ctx;
  std::unique_ptr<qvb::AppContext::Scope> scope;

  App() {
    std::filesystem::create_directories(dir / "bundle");
    qvb::AppContext::Options options;
    options.bundleDir = dir / "bundle";
    options.dataDir = dir / "data";
    options.runLoop = loop;
    options.backgroundThreads = 1;
    ctx = std::make_unique<qvb::AppContext>(options);
    scope = std::make_unique<qvb::AppContext::Scope>(*ctx);
    ctx->shared<qvb::ConfigStore>().store(
        qvb::fnd::Value{{"MainUrl", "https://shop.example/"},
                        {"Tabbar", qvb::fnd::Value::array({{{"btn_url", "http://m.shop.example/"}}})}});
  }
};

bool clean(const std::string& text) {
  for (unsigned char c : text)
    if (c <= 0x20 || c == 0x7F || c == '\\') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static App app;
  std::string input(reinterpret_cast<const char*>(data), size);
  qvb::IncomingAddress incoming = qvb::IncomingAddress::read(input);
  if (incoming.kind != qvb::IncomingAddress::Kind::Customer &&
      incoming.kind != qvb::IncomingAddress::Kind::Outside)
    return 0;
  auto url = qvb::fnd::Url::parse(incoming.address);
  if (!url || (url->scheme() != "http" && url->scheme() != "https") || !url->user().empty() ||
      !clean(incoming.address) || !clean(input))
    std::abort();
  std::string host = qvb::fnd::asciiLowercase(url->host());
  bool own = host == "shop.example" || host == "m.shop.example";
  if (own != (incoming.kind == qvb::IncomingAddress::Kind::Customer)) std::abort();
  return 0;
}
