// The native home page from reply text to laid-out page, beside a bare JSON
// parse of the same text. One run, from the reply's arrival: parse, the
// blocks' entries, the reload, every item's frame, the first screen's cells
// configured and the reply freed; emptying the page before the request,
// pictures and the kept copy are left out (they happen before the reply,
// off the main thread, or not at all). A 100-block page must stay inside one frame: its median must be
// under 16 ms.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "BenchFolder.h"
#include "core/AppContext.h"
#include "foundation/Crypto.h"
#include "foundation/Files.h"
#include "foundation/Plist.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "launch/AppDelegateNativePages.h"
#include "pages/MainViewController.h"
#include "pages/NativePageHost.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr double kGoalMs = 16;
constexpr int kRuns = 40;

// Addresses nothing answers quickly: the pictures fail off the main thread.
std::string picture(int n) { return "http://127.0.0.1:9/p/" + std::to_string(n) + ".png"; }

std::string link(int n) { return "https://shop.example/i/" + std::to_string(n); }

// One line's fields, each under `prefix`.
void addLine(json& out, int n, const std::string& prefix) {
  out[prefix + "imgleft"] = picture(n);
  out[prefix + "imgleftwidth"] = 16;
  out[prefix + "imgleftheight"] = 16;
  out[prefix + "text"] = "第" + std::to_string(n) + "行 text";
  out[prefix + "textcolor"] = "333333";
  out[prefix + "textsize"] = 14;
  out[prefix + "imgright"] = picture(n + 1);
  out[prefix + "imgrightwidth"] = 16;
  out[prefix + "imgrightheight"] = 16;
}

json lines(int n) {
  json out = json::array();
  for (int r = 0; r < 4; ++r) {
    json line = json::object();
    addLine(line, n + r, "");
    out.push_back(std::move(line));
  }
  return out;
}

json twoTextRows(int n) {
  json out = json::array();
  for (int r = 0; r < 4; ++r) {
    json row = json::object();
    addLine(row, n + r, "left_");
    addLine(row, n + r + 50, "right_");
    out.push_back(std::move(row));
  }
  return out;
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Item `n` of a block of `type`: every field its type reads, and only those.
json item(const std::string& type, int n) {
  if (type == "banner") return {{"imgurl", picture(n)}, {"link", link(n)}};
  if (type == "gongge")
    return {{"imgurl", picture(n)},
            {"title", "Item " + std::to_string(n)},
            {"link", link(n)},
            {"titlesize", 13},
            {"titlecolor", "333333"},
            {"width", 44},
            {"height", 44}};
  if (type == "piclist")
    return {{"font_size", 14},
            {"layout", "1"},
            {"add_type", "1"},
            {"add_num", "6"},
            {"add_sort", "1"},
            {"title", "Item " + std::to_string(n)},
            {"subtitle", "About item " + std::to_string(n)},
            {"subtitles", "More"},
            {"imgurl", picture(n)},
            {"link", link(n)},
            {"param", "p" + std::to_string(n)}};
  if (type == "img4" || startsWith(type, "img3"))
    return {{"imgurl", picture(n)},
            {"link", link(n)},
            {"title", "Item " + std::to_string(n)},
            {"titlecolor", "333333"},
            {"titlesize", 13}};
  if (startsWith(type, "piclistimg") || startsWith(type, "goodslistimg"))
    return {{"imgurl", picture(n)}, {"link", link(n)}, {"titles", lines(n)}};
  if (startsWith(type, "titleimg")) return {{"imgurl", picture(n)}, {"link", link(n)}};
  if (type == "imgrow") return {{"img", picture(n)}, {"link", link(n)}};
  return {{"link", link(n)}, {"titles", twoTextRows(n)}};
}

// Block `b` of the page: the nineteen types in turn, every field its type
// reads filled, six items a list, ten icons a grid, four lines an item. A
// hundred of them come to about 350 KB, most of it in the lines.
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
  json out = {{"type", type}};
  if (type == "banner") out["height"] = 150;
  if (type == "gongge") out["num"] = 5;
  if (startsWith(type, "titleimg")) {
    out["imgleft"] = picture(b);
    out["imgright"] = picture(b + 1);
    out["title"] = "Block title";
    out["titlesize"] = 15;
    out["titlecolor"] = "222222";
    out["subtitle"] = "Subtitle";
    out["subtitlesize"] = 12;
    out["subtitlecolor"] = "999999";
  }
  if (type == "imgrow") {
    out["height"] = 150;
    out["radius"] = "1";
    out["img"] = picture(b);
    out["link"] = link(b);
  }
  json list = json::array();
  const int count = type == "gongge" ? 10 : 6;
  for (int i = 0; i < count; ++i) list.push_back(item(type, b * 100 + i * 10));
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

  std::vector<double> bare, page;
  std::size_t sections = 0, cells = 0;
  {
    const qvb::bench::BenchFolder folder("home");
    auto loop = std::make_shared<qvb::fnd::VirtualRunLoop>();
    qvb::AppContext::Options options = folder.contextOptions(loop);
    if (!writeBundle(options.bundleDir, options.settings)) {
      std::fputs("cannot write the bench bundle\n", stderr);
      return 1;
    }
    qvb::AppContext ctx(std::move(options));
    qvb::AppContext::Scope scope(ctx);
    qvb::installNativePageHost(ctx, 1, 1);
    auto& host = ctx.shared<qvb::NativePageHost>();
    // The request waits for its reply, which the measure delivers as text:
    // parsing it is the page's work.
    std::function<void(const qvb::fnd::Value&)> pending;
    host.getForUrl = [&pending](const std::string&, std::function<void(const qvb::fnd::Value&)> success,
                                std::function<void()>) { pending = std::move(success); };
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
      // Emptying the page and asking again happen before the reply arrives.
      home->reload();
      auto reply = std::exchange(pending, nullptr);
      if (!reply) {
        std::fputs("the page asked for nothing\n", stderr);
        return 1;
      }
      // After the wait below, the first parse of a run pays for waking a
      // cold thread (up to twice the parse on a shared machine): an
      // unmeasured one takes that, then the page and a bare parse are
      // measured side by side, so both see the same load.
      json parsed = json::parse(text);
      if (!parsed.is_object()) return 1;
      parsed = nullptr;

      auto start = std::chrono::steady_clock::now();
      reply(qvb::fnd::Value::parse(text));
      collection.layoutSubviews();
      page.push_back(millisecondsSince(start));

      start = std::chrono::steady_clock::now();
      parsed = json::parse(text);
      bare.push_back(millisecondsSince(start));
      parsed = nullptr;

      sections = static_cast<std::size_t>(collection.numberOfSections());
      cells = collection.visibleCells().size();
      // Pictures and line texts land outside the measure.
      loop->waitUntil([] { return false; }, 0.05);
      loop->runUntilIdle();
    }
  }

  const double ours = median(page), theirs = median(bare);
  std::printf("home page: %zu sections, %zu cells on the first screen\n", sections, cells);
  std::printf("home page median %.2f ms, bare JSON parse median %.2f ms, ratio %.2f\n", ours, theirs,
              ours / theirs);
  const bool ok = sections > 0 && cells > 0 && ours < kGoalMs;
  std::printf("home page %s\n", ok ? "(under 16 ms: ok)" : "(16 ms or more, or nothing shown: too slow)");
  return ok ? 0 : 1;
}
