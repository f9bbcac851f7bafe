/*
 * Runs tasks on a fixed set of threads, taking them in the order they were queued.
 */
#include "foundation/GlobalQueue.h"

namespace qvb::fnd {

GlobalQueue::GlobalQueue(unsigned threads) {
  // With no thread, queued tasks would never run.
  if (threads == 0) threads = 1;
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { worker(); });
}

GlobalQueue::~GlobalQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    tasks_.clear();
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void GlobalQueue::async(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

bool GlobalQueue::stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

void GlobalQueue::worker() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      // Tested before sleeping too, so a notify sent while all workers were busy loses no task.
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Outside the lock, so a task may itself call async or stopping.
    task();
  }
}

}  // namespace qvb::fnd
