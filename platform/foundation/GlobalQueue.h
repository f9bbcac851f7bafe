#pragma once
// Background work on a small pool of threads. Work that touches views or
// pages hops back to the main queue with RunLoop::post.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qvb::fnd {

class GlobalQueue {
 public:
  using Task = std::function<void()>;

  explicit GlobalQueue(unsigned threads = 4);
  // Waits for the running tasks; tasks not yet started are dropped.
  ~GlobalQueue();
  GlobalQueue(const GlobalQueue&) = delete;
  GlobalQueue& operator=(const GlobalQueue&) = delete;

  void async(Task task);
  // True once the queue is shutting down; long work should give up.
  bool stopping() const;

 private:
  void worker();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

}  // namespace qvb::fnd
