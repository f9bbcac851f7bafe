// The native home page from reply text to laid-out page, beside a bare JSON
// parse of the same text. One run: parse, the blocks' entries, the reload,
// every item's frame and the first screen's cells configured; pictures and
// the kept copy are left out (their work runs off the main thread, or not at
// all). A 100-block page must stay inside one frame: its median must be
// under 16 ms.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "foundation/Crypto.h"
#include "foundation/Files.h"
#include "foundation/Plist.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "home/MainViewController.h"
#include "pages/NativePageHost.h"
#include "shell/AppContext.h"
#include "shell/AppDelegateNativePages.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr double kGoalMs = 16;
constexpr int kRuns = 40;

// Addresses nothing answers quickly: the pictures fail off the main thread.
std::string picture(int n) { return "http://127.0.0.1:9/pictures/" + std::to_string(n) + ".png"; }

json line(int n) {
  return {{"imgleft", picture(n)},      {"imgleftwidth", 16},
          {"imgleftheight", 16},        {"text", "第" + std::to_string(n) + "行 text of the line"},
          {"textcolor", "333333"},      {"textsize", 14},
          {"imgright", picture(n + 1)}, {"imgrightwidth", 16},
          {"imgrightheight", 16}};
}

json lines(int base) {
  json out = json::array();
  for (int i = 0; i < 4; ++i) out.push_back(line(base + i));
  return out;
}

json twoTextRow(int n) {
  json row;
  const json fields = line(n);
  for (const char* side : {"left_", "right_"})
    for (const auto& [key, value] : fields.items()) row[std::string(side) + key] = value;
  return row;
}

// Block `b` of the page: the nineteen types in turn, every field filled, six
// items a list, ten icons a grid, four lines an item.
json block(int b) {
  static const char* kTypes[] = {"banner",
                                 "gongge",
                                 "piclist",
                                 "img4",
                                 "img3left",
                                 "img3right",
                                 "piclistimgleft_subright",
                                 "piclistimgright_subright",
                                 "piclistimgleft_subleft",
                                 "piclistimgright_subleft",
                                 "titleimg1",
                                 "titleimg2",
                                 "titleimg3",
                                 "goodslistimgleft_subleft",
                                 "goodslistimgleft_subright",
                                 "goodslistimgup_subleft",
                                 "goodslistimgup_subright",
                                 "imgrow",
                                 "twotext"};
  const std::string type = kTypes[b % 19];
  json out = {{"type", type},
              {"height", 150},
              {"num", 5},
              {"title", "Block title"},
              {"titlesize", 15},
              {"titlecolor", "222222"},
              {"subtitle", "Subtitle"},
              {"subtitlesize", 12},
              {"subtitlecolor", "999999"},
              {"imgleft", picture(b)},
              {"imgright", picture(b + 1)},
              {"radius", "1"},
              {"img", picture(b)},
              {"link", "https://shop.example/b/" + std::to_string(b)}};
  json list = json::array();
  const int count = type == "gongge" ? 10 : 6;
  for (int i = 0; i < count; ++i) {
    const int n = b * 100 + i * 10;
    json item = {{"imgurl", picture(n)},
                 {"img", picture(n)},
                 {"link", "https://shop.example/item/" + std::to_string(n)},
                 {"title", "Item " + std::to_string(n)},
                 {"titlecolor", "333333"},
                 {"titlesize", 13},
                 {"width", 44},
                 {"height", 44},
                 {"subtitle", "Item description " + std::to_string(n)},
                 {"subtitles", "More about it"},
                 {"font_size", 14},
                 {"layout", "1"},
                 {"add_type", "1"},
                 {"add_num", "6"},
                 {"add_sort", "1"},
                 {"param", "p" + std::to_string(n)}};
    // Lines only where the type reads them.
    if (type == "twotext") {
      item["titles"] = json::array();
      for (int r = 0; r < 4; ++r) item["titles"].push_back(twoTextRow(n + r));
    } else if (type.rfind("piclistimg", 0) == 0 || type.rfind("goodslistimg", 0) == 0) {
      item["titles"] = lines(n);
    }
    list.push_back(std::move(item));
  }
  out["list"] = std::move(list);
  return out;
}

std::string pageText() {
  json page = {{"code", 200}, {"all_data", json::array()}};
  for (int b = 0; b < 100; ++b) page["all_data"].push_back(block(b));
  return page.dump();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool writeBundle(const fs::path& bundle, const qvb::Settings& settings) {
  qvb::fnd::Value config = {{"nativeMainApiUrl", "http://127.0.0.1:9/home/*"}};
  auto xml = qvb::fnd::plistToXml(config);
  if (!xml) return false;
  auto cipher = qvb::fnd::aes128CbcEncrypt(*xml, settings.configKey, settings.configIV);
  return cipher && qvb::fnd::writeFileAtomic(bundle / "Setting.txt", qvb::fnd::base64Encode(*cipher));
}

}  // namespace

int main() {
  const std::string text = pageText();
  std::printf("home page: 100 blocks, %zu bytes\n", text.size());

  std::vector<double> bare;
  for (int i = 0; i < kRuns; ++i) {
    auto start = std::chrono::steady_clock::now();
    json parsed = json::parse(text);
    bare.push_back(millisecondsSince(start));
    if (!parsed.is_object()) return 1;
  }

  fs::path dir = fs::temp_directory_path() / ("qvb-bench-home-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir / "bundle");
  std::vector<double> page;
  std::size_t sections = 0, cells = 0;
  {
    qvb::AppContext::Options options;
    options.bundleDir = dir / "bundle";
    options.dataDir = dir / "data";
    auto loop = std::make_shared<qvb::fnd::VirtualRunLoop>();
    options.runLoop = loop;
    if (!writeBundle(options.bundleDir, options.settings)) {
      std::fputs("cannot write the bench bundle\n", stderr);
      return 1;
    }
    qvb::AppContext ctx(std::move(options));
    qvb::AppContext::Scope scope(ctx);
    qvb::installNativePageHost(ctx, 1, 1);
    auto& host = ctx.shared<qvb::NativePageHost>();
    // The reply arrives as text: parsing it is the page's work.
    host.getForUrl = [&text](const std::string&, std::function<void(const qvb::fnd::Value&)> success,
                             std::function<void()>) { success(qvb::fnd::Value::parse(text)); };
    host.writeDic = nullptr;

    auto home = std::make_shared<qvb::MainViewController>();
    home->setParam("p");
    auto window = std::make_shared<qvb::ui::Window>();
    auto nav = std::make_shared<qvb::ui::NavigationController>(home);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    loop->advance(0);
    auto& collection = *home->collectionView();
    for (int i = 0; i < kRuns; ++i) {
      auto start = std::chrono::steady_clock::now();
      home->reload();
      collection.layoutSubviews();
      page.push_back(millisecondsSince(start));
      sections = static_cast<std::size_t>(collection.numberOfSections());
      cells = collection.visibleCells().size();
      // Pictures and line texts land outside the measure.
      loop->waitUntil([] { return false; }, 0.05);
      loop->runUntilIdle();
    }
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);

  const double ours = median(page), theirs = median(bare);
  std::printf("home page: %zu sections, %zu cells on the first screen\n", sections, cells);
  std::printf("home page median %.2f ms, bare JSON parse median %.2f ms, ratio %.2f\n", ours, theirs,
              ours / theirs);
  const bool ok = sections > 0 && cells > 0 && ours < kGoalMs;
  std::printf("home page %s\n", ok ? "(under 16 ms: ok)" : "(16 ms or more, or nothing shown: too slow)");
  return ok ? 0 : 1;
}
