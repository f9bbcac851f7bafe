#include <glib.h>

#include <cmath>
#include <mutex>
#include <unordered_map>

#include "foundation/RunLoop.h"

namespace qvb::fnd {

namespace {

class GlibRunLoop final : public RunLoop {
 public:
  GlibRunLoop()
      : context_(g_main_context_ref(g_main_context_default())),
        loop_(g_main_loop_new(context_, FALSE)),
        mainThread_(std::this_thread::get_id()) {}

  // Destroying a source destroys its task, and a task may hold the last
  // reference to a timer or an owner that cancels or posts from its
  // destructor: the lock is never held across that, and what those
  // destructors add is dropped in turn.
  ~GlibRunLoop() override {
    for (;;) {
      std::unordered_map<TimerId, GSource*> sources;
      {
        std::lock_guard lock(mutex_);
        sources.swap(sources_);
      }
      if (sources.empty()) break;
      for (auto& [id, source] : sources) release(source);
    }
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  // The main queue's work runs at the default priority, as the engine's own
  // events do: an idle source would wait behind every ready source (layout,
  // painting, other messages), and a reply with it.
  void post(Task task) override {
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    attach(source, std::move(task));
  }

  TimerId postAfter(double seconds, Task task) override {
    // Anything beyond what a GLib timeout holds (about 49 days), infinity
    // included, waits that long; NaN and the past are now.
    constexpr double kLongest = G_MAXUINT / 1000.0;
    guint ms = !(seconds > 0)        ? 0
               : seconds >= kLongest ? G_MAXUINT
                                     : static_cast<guint>(std::llround(seconds * 1000.0));
    return attach(g_timeout_source_new(ms), std::move(task));
  }

  void cancel(TimerId id) override {
    GSource* source = nullptr;
    {
      std::lock_guard lock(mutex_);
      auto it = sources_.find(id);
      if (it == sources_.end()) return;
      source = it->second;
      sources_.erase(it);
    }
    release(source);
  }

  double now() const override { return static_cast<double>(g_get_monotonic_time()) / 1e6; }
  bool isMainThread() const override { return std::this_thread::get_id() == mainThread_; }

  bool run(double limitSeconds) override {
    bool hitLimit = false;
    TimerId limit = 0;
    if (limitSeconds >= 0) {
      limit = postAfter(limitSeconds, [this, &hitLimit] {
        hitLimit = true;
        g_main_loop_quit(loop_);
      });
    }
    g_main_loop_run(loop_);
    if (!hitLimit && limit) cancel(limit);
    return !hitLimit;
  }

  void quit() override { g_main_loop_quit(loop_); }

 private:
  struct Pending {
    GlibRunLoop* loop;
    TimerId id;
    Task task;
  };

  TimerId attach(GSource* source, Task task) {
    std::lock_guard lock(mutex_);
    TimerId id = nextId_++;
    auto* pending = new Pending{this, id, std::move(task)};
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
          auto* p = static_cast<Pending*>(data);
          p->loop->forget(p->id);
          if (p->task) p->task();
          return G_SOURCE_REMOVE;
        },
        pending, [](gpointer data) { delete static_cast<Pending*>(data); });
    sources_.emplace(id, source);
    g_source_attach(source, context_);
    return id;
  }

  // Outside the lock: destroying the source destroys its task.
  static void release(GSource* source) {
    g_source_destroy(source);
    g_source_unref(source);
  }

  void forget(TimerId id) {
    std::lock_guard lock(mutex_);
    auto it = sources_.find(id);
    if (it == sources_.end()) return;
    g_source_unref(it->second);
    sources_.erase(it);
  }

  GMainContext* context_;
  GMainLoop* loop_;
  std::thread::id mainThread_;
  std::mutex mutex_;
  std::unordered_map<TimerId, GSource*> sources_;
  TimerId nextId_ = 1;
};

}  // namespace

std::unique_ptr<RunLoop> makeMainRunLoop() { return std::make_unique<GlibRunLoop>(); }

}  // namespace qvb::fnd
