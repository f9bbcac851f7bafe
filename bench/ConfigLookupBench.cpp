// Configuration look-ups against a bare hash map of the same keys. Callers
// read keys again at every use, so a look-up must stay close to the bare map:
// the ratio printed at the end must be at most 1.1.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchFolder.h"
#include "core/AppContext.h"
#include "core/ConfigKeys.h"
#include "core/ConfigStore.h"
#include "core/GetPlist.h"
#include "foundation/RunLoop.h"

using qvb::fnd::Value;

namespace {

// A plausible value for each kind of key.
Value sampleValue(const qvb::ConfigKey& k, size_t i) {
  // The index only varies the values: for i = 9 a switch is false, an integer is 2 (9 % 7) and a
  // code text is "1" (9 % 4).
  switch (k.kind) {
    case qvb::ConfigKind::Switch:
      return i % 2 == 0;
    case qvb::ConfigKind::Integer:
      return static_cast<int>(i % 7);
    case qvb::ConfigKind::Float:
      return 0.5;
    case qvb::ConfigKind::CodeText:
      return std::to_string(i % 4);
    case qvb::ConfigKind::ColourText:
      return "0x1E88E5";
    case qvb::ConfigKind::List:
      return Value::array({"a", "b"});
    case qvb::ConfigKind::TextList:
      return Value::array({"guide1.png", "guide2.png"});
    case qvb::ConfigKind::DictionaryList:
      return Value::array({Value{{"btn_url", "http://127.0.0.1/a"}, {"btn_nav_title", "Home"}}});
    case qvb::ConfigKind::Dictionary:
      return Value{{"LeftNavBarFunArray", Value::array()}, {"LeftTextColor", "0x000000"}};
    default: {
      std::string text = "https://app.qvb.example/";
      text.append(k.name);
      return text;
    }
  }
}

// Holds both sides of the comparison, filled with equal values under the same keys. The folder is
// declared first so that it is destroyed last, once the context built on it is gone.
struct World {
  qvb::bench::BenchFolder folder{"config"};
  std::unique_ptr<qvb::AppContext> ctx;
  std::unique_ptr<qvb::AppContext::Scope> scope;
  std::unordered_map<std::string, Value> bare;
  std::vector<std::string> keys;  // in a shuffled order, as call sites ask

  World() {
    qvb::AppContext::Options o = folder.contextOptions(std::make_shared<qvb::fnd::VirtualRunLoop>());
    o.backgroundThreads = 1;
    ctx = std::make_unique<qvb::AppContext>(std::move(o));
    // Entered before ConfigStore::current() is used below and kept open as long as the World
    // lives, so the measured look-ups run inside it too.
    scope = std::make_unique<qvb::AppContext::Scope>(*ctx);

    Value dic = Value::object();
    size_t i = 0;
    for (const auto& k : qvb::ConfigKeys::all()) {
      Value v = sampleValue(k, i++);
      // Has to copy, because the next line moves the value away. Names must be unique: on a repeat
      // this assignment would keep the last value but emplace the first, and the two sides would
      // differ.
      dic[std::string(k.name)] = v;
      bare.emplace(std::string(k.name), std::move(v));
      keys.emplace_back(k.name);
    }
    // The fixed seed repeats the order from run to run, and both benchmarks walk this same vector.
    std::shuffle(keys.begin(), keys.end(), std::mt19937(42));
    qvb::ConfigStore::current().store(std::move(dic));
  }
  ~World() {
    // The scope was made on *ctx, so it has to end before the context does.
    scope.reset();
    ctx.reset();
  }
};

// Built on the first call, which main makes before the benchmarks start, so the set-up stays out
// of the timings.
World& world() {
  static World w;
  return w;
}

// Time per look-up of each side; 0 means that side has not been reported.
double g_ours = 0, g_bare = 0;

void BM_GetObjectFormKey(benchmark::State& state) {
  auto& w = world();
  size_t i = 0, n = w.keys.size();
  for (auto _ : state) {
    const Value* v = qvb::GetPlist::getObjectFormKey(w.keys[i]);
    benchmark::DoNotOptimize(v);
    // Wraps by comparison, sparing the loop a division that would blur so short a look-up; the
    // bare loop does the same, so the overhead cancels out.
    if (++i == n) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_BareUnorderedMap(benchmark::State& state) {
  auto& w = world();
  size_t i = 0, n = w.keys.size();
  for (auto _ : state) {
    auto it = w.bare.find(w.keys[i]);
    // A stored null counts as absent, as a missing key does.
    const Value* v = it == w.bare.end() || it->second.is_null() ? nullptr : &it->second;
    benchmark::DoNotOptimize(v);
    if (++i == n) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_GetObjectFormKey);
BENCHMARK(BM_BareUnorderedMap);

// Keeps the per-look-up times to print the ratio after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      double ns = r.GetAdjustedRealTime();
      // rfind from position 0 is a prefix test, so a name with a suffix still matches.
      if (r.benchmark_name().rfind("BM_GetObjectFormKey", 0) == 0) g_ours = ns;
      if (r.benchmark_name().rfind("BM_BareUnorderedMap", 0) == 0) g_bare = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("configuration of %zu keys\n", world().keys.size());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // A benchmark filter can leave one side out; with no ratio to judge, the run counts as passed.
  if (g_ours <= 0 || g_bare <= 0) return 0;
  double ratio = g_ours / g_bare;
  constexpr double kGoal = 1.1;
  std::printf("look-up ratio (getObjectFormKey / bare unordered_map): %.2f %s\n", ratio,
              ratio <= kGoal ? "(at most 1.1: ok)" : "(over 1.1: too slow)");
  // For example, 10.5 ns against 10 ns gives 1.05 and exit code 0, while 12 ns gives 1.2 and exit
  // code 1.
  return ratio <= kGoal ? 0 : 1;
}
