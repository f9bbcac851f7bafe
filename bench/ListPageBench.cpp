// The list page applying a page of a goods list, from the reply's bytes to
// the laid-out cells on screen, with the list scrolled to its end as a
// person paging it is: page 50 of a 20-element list against page 1 (goal:
// at most 1.5 times), and a 100-element page (goal: within 16 ms, a frame).
// Medians of several runs. Exits 1 when a goal is missed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "core/AppContext.h"
#include "core/ConfigStore.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "pages/ListViewController.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

using qvb::fnd::Value;
using Clock = std::chrono::steady_clock;

namespace {

std::string page(int first, int n) {
  Value list = Value::array();
  for (int i = first; i < first + n; ++i)
    list.push_back({{"imgurl", ""},
                    {"link", "http://127.0.0.1/goods/" + std::to_string(i) + ".html"},
                    {"titles", Value::array({{{"text", "商品 " + std::to_string(i)}, {"textsize", 14}},
                                             {{"text", "¥" + std::to_string(i * 3)}, {"textsize", 12}}})}});
  return Value{{"all_data", {{"type", "goodslistimgup_subleft"}, {"list", list}}}}.dump();
}

struct Page {
  std::shared_ptr<qvb::ListViewController> list = std::make_shared<qvb::ListViewController>();
  std::shared_ptr<qvb::ui::Window> window = std::make_shared<qvb::ui::Window>();
  Page(qvb::fnd::VirtualRunLoop& loop) {
    window->setRootViewController(std::make_shared<qvb::ui::NavigationController>(list));
    window->makeKeyAndVisible();
    loop.advance(0);
  }
  // Seconds from the bytes to the cells, at the end of the list.
  double apply(const std::string& bytes) {
    auto& cv = *list->collectionView();
    cv.setContentOffset({0, cv.maximumContentOffset().y});
    const auto start = Clock::now();
    auto reply = qvb::fnd::parseJson(bytes);
    list->updateDataWithDic(reply ? reply->value("all_data", Value::object()) : Value::object());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (cv.visibleCells().empty()) std::fputs("list bench: no cells on screen\n", stderr);
    return seconds;
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  const qvb::bench::BenchFolder folder("list");
  auto loop = std::make_shared<qvb::fnd::VirtualRunLoop>();
  int status = 0;
  {
    qvb::AppContext::Options options = folder.contextOptions(loop);
    options.backgroundThreads = 1;
    qvb::AppContext ctx(std::move(options));
    qvb::AppContext::Scope scope(ctx);
    qvb::ConfigStore::current().store(Value{{"isNativeListNav", "1"}, {"nativeListApiParam", "p"}});

    std::vector<std::string> pages;
    for (int p = 0; p < 50; ++p) pages.push_back(page(p * 20, 20));
    const std::string hundred = page(0, 100);
    std::vector<double> first, fiftieth, big;
    for (int run = 0; run < 9; ++run) {
      Page a(*loop);
      first.push_back(a.apply(pages[0]));
      for (int p = 1; p < 49; ++p) a.apply(pages[static_cast<std::size_t>(p)]);
      fiftieth.push_back(a.apply(pages[49]));
      Page b(*loop);
      big.push_back(b.apply(hundred));
    }
    const double one = median(first), fifty = median(fiftieth), hundredMs = median(big) * 1000;
    const double ratio = fifty / one;
    std::printf("list page 1 of 20 goods: %.1f us; page 50: %.1f us; ratio %.2f (goal <= 1.5)\n", one * 1e6,
                fifty * 1e6, ratio);
    std::printf("list page of 100 goods: %.2f ms (goal <= 16)\n", hundredMs);
    if (ratio > 1.5 || hundredMs > 16) status = 1;
  }
  return status;
}
