#pragma once
// The main queue. Everything that touches views or pages runs here; other
// threads hand work over with post().

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace qvb::fnd {

class RunLoop {
 public:
  using Task = std::function<void()>;
  using TimerId = std::uint64_t;

  virtual ~RunLoop() = default;

  // Runs the task on the main thread, after what is already queued. Any thread.
  virtual void post(Task task) = 0;
  // Runs the task on the main thread once `seconds` have passed. Any thread.
  virtual TimerId postAfter(double seconds, Task task) = 0;
  // Cancels a postAfter() that has not run yet. Any thread.
  virtual void cancel(TimerId id) = 0;
  // Monotonic seconds of this loop's clock.
  virtual double now() const = 0;
  virtual bool isMainThread() const = 0;

  // Runs until quit() or, with a limit, until that many seconds have passed.
  // Returns false when it stopped on the limit.
  virtual bool run(double limitSeconds = -1) = 0;
  virtual void quit() = 0;
};

// The loop of the running app, on GLib's default main context (which the web
// engine needs). Made on the thread that will run it.
std::unique_ptr<RunLoop> makeMainRunLoop();

// The loop of the tests: virtual time that only moves when the test says so.
// Work posted from other threads queues up until the test runs the loop.
class VirtualRunLoop final : public RunLoop {
 public:
  VirtualRunLoop();
  ~VirtualRunLoop() override;

  void post(Task task) override;
  TimerId postAfter(double seconds, Task task) override;
  void cancel(TimerId id) override;
  double now() const override;
  bool isMainThread() const override;
  bool run(double limitSeconds = -1) override;
  void quit() override;

  // Runs everything posted and every timer already due, until nothing is left.
  // Returns how many tasks ran.
  int runUntilIdle();
  // Moves the clock forward by `seconds`, running each timer at its own time
  // and what it posts, in order.
  void advance(double seconds);
  // Runs posted work, blocking up to `realSeconds` of wall time for work that
  // other threads post back, until `done()` holds. Virtual time stays put.
  bool waitUntil(const std::function<bool()>& done, double realSeconds = 10);
  // Timers not yet run.
  std::size_t pendingTimers() const;
  // Runs the first posted task, else the first timer already due; false when
  // nothing was ready. For a test that looks at each turn.
  bool runOneReady();
  // Blocks up to `realSeconds` of wall time until something is ready to run,
  // running nothing; whether something is.
  bool waitForWork(double realSeconds);

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  std::multimap<std::pair<double, TimerId>, Task> timers_;
  TimerId nextId_ = 1;
  double now_ = 0;
  bool quit_ = false;
  std::thread::id mainThread_;
};

}  // namespace qvb::fnd
