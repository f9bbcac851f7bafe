#pragma once
// One observer of a notification centre, removed when the observation goes:
// what a wrapper keeps for the notices a command asked for, so none reaches
// it after it is gone.

#include <string>
#include <utility>

#include "foundation/NotificationCenter.h"

namespace qvb {

class Observation {
 public:
  Observation() = default;
  Observation(fnd::NotificationCenter& center, std::string name, fnd::NotificationCenter::Observer observer)
      : center_(&center), token_(center.addObserver(std::move(name), std::move(observer))) {}
  ~Observation() { reset(); }
  Observation(Observation&& other) noexcept
      : center_(std::exchange(other.center_, nullptr)), token_(std::exchange(other.token_, 0)) {}
  Observation& operator=(Observation&& other) noexcept {
    if (this != &other) {
      reset();
      center_ = std::exchange(other.center_, nullptr);
      token_ = std::exchange(other.token_, 0);
    }
    return *this;
  }
  Observation(const Observation&) = delete;
  Observation& operator=(const Observation&) = delete;

  bool active() const { return center_ != nullptr; }
  void reset() {
    if (center_) center_->removeObserver(token_);
    center_ = nullptr;
    token_ = 0;
  }

 private:
  fnd::NotificationCenter* center_ = nullptr;
  fnd::NotificationCenter::Token token_ = 0;
};

}  // namespace qvb
