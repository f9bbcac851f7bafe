#pragma once
// The logged-in user's state, one per process.

#include <mutex>
#include <string>

namespace qvb {

class UserManager {
 public:
  static UserManager& shareInstance();

  // Cookie pairs from the latest web responses, each written "name=value;".
  std::string cookieString() const;
  void setCookieString(std::string cookies);

 private:
  mutable std::mutex mutex_;  // set on the main thread, read by requests on the global queue
  std::string cookieString_;
};

}  // namespace qvb
