#pragma once
// A layout constraint as layout code reads it: a named constant that views
// lay out from in layoutSubviews, and an active flag.

#include <memory>
#include <string>

namespace qvb::ui {

class LayoutConstraint {
 public:
  explicit LayoutConstraint(double constant = 0, std::string identifier = {})
      : constant_(constant), identifier_(std::move(identifier)) {}

  double constant() const { return constant_; }
  void setConstant(double c) { constant_ = c; }
  double multiplier() const { return multiplier_; }
  void setMultiplier(double m) { multiplier_ = m; }
  bool isActive() const { return active_; }
  void setActive(bool a) { active_ = a; }
  const std::string& identifier() const { return identifier_; }

 private:
  double constant_;
  double multiplier_ = 1;
  bool active_ = true;
  std::string identifier_;
};

using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;

}  // namespace qvb::ui
