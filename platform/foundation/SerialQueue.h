#pragma once
// A queue of one thread: its tasks run one at a time, in the order given,
// never on the main thread. Camera frames arrive on one, so a frame's reader
// handles one frame at a time.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qvb::fnd {

class SerialQueue {
 public:
  using Task = std::function<void()>;

  // The name is for the log and a debugger's thread list.
  explicit SerialQueue(std::string name);
  // Waits for the running task; tasks not yet started are dropped.
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& name() const { return name_; }
  // Any thread.
  void async(Task task);
  // True on this queue's thread.
  bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void worker();

  std::string name_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qvb::fnd
