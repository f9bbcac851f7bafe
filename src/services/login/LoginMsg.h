#pragma once
// What a login asks for: the outside platform, where the page goes after it
// and the page callback that hears the outcome otherwise; and the shape of
// every platform's login result.

#include <functional>
#include <string>

#include "foundation/Value.h"

namespace qvb {

struct LoginMsg {
  // Compared after upper-casing: "WEIXIN", "QQ" or "SINA".
  std::string platform;
  std::string forwardurl;
  std::string callbackMethod;
  // Asked by "unilogin": WeChat then answers its code and token reply.
  bool isUni = false;
};

// A login's end: success and, on success, the user's fields (a dictionary).
// Main thread.
using LoginFinish = std::function<void(bool success, const fnd::Value& userInfo)>;
// A share's or a launch's end: success. Main thread.
using ShareFinish = std::function<void(bool success)>;

}  // namespace qvb
