#pragma once
// The builder platform's counter endpoint on 127.0.0.1: the form fields of
// the last request, how many came, and the reply it gives.

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "support/LocalHttpServer.h"

namespace qvb::test {

class CounterEndpoint {
 public:
  explicit CounterEndpoint(std::string reply = "{}") : reply_(std::move(reply)) {
    server_.server().Post("/public/adv/index/appcount",
                          [this](const httplib::Request& req, httplib::Response& res) {
                            std::lock_guard lock(mutex_);
                            fields_.clear();
                            for (const auto& [k, v] : req.params) fields_[k] = v;
                            res.set_content(reply_, "application/json");
                            ++hits_;
                          });
    server_.start();
  }
  void setReply(std::string reply) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
  }
  std::map<std::string, std::string> fields() {
    std::lock_guard lock(mutex_);
    return fields_;
  }
  int hits() const { return hits_.load(); }
  // The builder host to configure.
  std::string host() const { return server_.url(""); }

 private:
  LocalHttpServer server_;
  std::mutex mutex_;
  std::map<std::string, std::string> fields_;
  std::string reply_;
  std::atomic<int> hits_{0};
};

}  // namespace qvb::test
