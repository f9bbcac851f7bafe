#include <chrono>

#include "foundation/RunLoop.h"

namespace qvb::fnd {

VirtualRunLoop::VirtualRunLoop() : mainThread_(std::this_thread::get_id()) {}
// A dropped task may hold the last reference to a timer or an owner that
// cancels or posts from its destructor: tasks are destroyed outside the lock,
// and what their destructors add is dropped in turn.
VirtualRunLoop::~VirtualRunLoop() {
  for (;;) {
    std::deque<Task> queue;
    std::multimap<std::pair<double, TimerId>, Task> timers;
    {
      std::lock_guard lock(mutex_);
      queue.swap(queue_);
      timers.swap(timers_);
    }
    if (queue.empty() && timers.empty()) break;
  }
}

void VirtualRunLoop::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_all();
}

RunLoop::TimerId VirtualRunLoop::postAfter(double seconds, Task task) {
  std::lock_guard lock(mutex_);
  TimerId id = nextId_++;
  timers_.emplace(std::make_pair(now_ + (seconds > 0 ? seconds : 0), id), std::move(task));
  return id;
}

void VirtualRunLoop::cancel(TimerId id) {
  decltype(timers_)::node_type cancelled;  // its task dies after the lock is let go
  std::lock_guard lock(mutex_);
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->first.second == id) {
      cancelled = timers_.extract(it);
      return;
    }
  }
}

double VirtualRunLoop::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

bool VirtualRunLoop::isMainThread() const { return std::this_thread::get_id() == mainThread_; }

// Posted work first, then timers that are due, each one task at a time so that
// a task sees the effects of the one before it.
bool VirtualRunLoop::runOneReady() {
  Task task;
  {
    std::lock_guard lock(mutex_);
    if (!queue_.empty()) {
      task = std::move(queue_.front());
      queue_.pop_front();
    } else if (!timers_.empty() && timers_.begin()->first.first <= now_) {
      task = std::move(timers_.begin()->second);
      timers_.erase(timers_.begin());
    } else {
      return false;
    }
  }
  if (task) task();
  return true;
}

int VirtualRunLoop::runUntilIdle() {
  int ran = 0;
  while (runOneReady()) ++ran;
  return ran;
}

void VirtualRunLoop::advance(double seconds) {
  double target;
  {
    std::lock_guard lock(mutex_);
    target = now_ + seconds;
  }
  runUntilIdle();
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (timers_.empty() || timers_.begin()->first.first > target) {
        now_ = target;
        break;
      }
      now_ = std::max(now_, timers_.begin()->first.first);
    }
    runUntilIdle();
  }
  runUntilIdle();
}

bool VirtualRunLoop::waitUntil(const std::function<bool()>& done, double realSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
  for (;;) {
    runUntilIdle();
    if (done()) return true;
    std::unique_lock lock(mutex_);
    if (!queue_.empty()) continue;
    if (wake_.wait_until(lock, deadline) == std::cv_status::timeout && queue_.empty()) {
      lock.unlock();
      runUntilIdle();
      return done();
    }
  }
}

bool VirtualRunLoop::waitForWork(double realSeconds) {
  std::unique_lock lock(mutex_);
  auto ready = [this] {
    return !queue_.empty() || (!timers_.empty() && timers_.begin()->first.first <= now_);
  };
  return wake_.wait_for(lock, std::chrono::duration<double>(realSeconds), ready);
}

std::size_t VirtualRunLoop::pendingTimers() const {
  std::lock_guard lock(mutex_);
  return timers_.size();
}

bool VirtualRunLoop::run(double limitSeconds) {
  {
    std::lock_guard lock(mutex_);
    quit_ = false;
  }
  // A test loop has no wall clock to wait on: run what is ready, then move
  // time to the next timer, up to the limit.
  double start = now();
  for (;;) {
    runUntilIdle();
    std::lock_guard lock(mutex_);
    if (quit_) return true;
    if (timers_.empty()) return limitSeconds < 0;
    double next = timers_.begin()->first.first;
    if (limitSeconds >= 0 && next > start + limitSeconds) {
      now_ = start + limitSeconds;
      return false;
    }
    now_ = std::max(now_, next);
  }
}

void VirtualRunLoop::quit() {
  std::lock_guard lock(mutex_);
  quit_ = true;
}

}  // namespace qvb::fnd
