#pragma once
// Stand-in for the platform's reachability test of a host name.

#include <string>

namespace qvb::fnd {

class Reachability {
 public:
  explicit Reachability(std::string host);
  const std::string& host() const { return host_; }

 private:
  std::string host_;
};

}  // namespace qvb::fnd
