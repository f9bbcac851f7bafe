#pragma once
// A layout constraint as layout code reads it: a named constant that views
// lay out from in layoutSubviews, and an active flag. A change marks the
// view whose layout reads it, so the next layoutIfNeeded() lays out anew.

#include <memory>
#include <string>

namespace qvb::ui {

class View;

class LayoutConstraint {
 public:
  explicit LayoutConstraint(double constant = 0, std::string identifier = {})
      : constant_(constant), identifier_(std::move(identifier)) {}

  double constant() const { return constant_; }
  void setConstant(double c);
  double multiplier() const { return multiplier_; }
  void setMultiplier(double m);
  bool isActive() const { return active_; }
  void setActive(bool a);
  const std::string& identifier() const { return identifier_; }

  // The view whose layout reads this constraint (the one whose subviews it
  // places); not owned. Without one a change marks nothing.
  void setView(const std::shared_ptr<View>& view) { view_ = view; }

 private:
  void changed() const;

  double constant_;
  double multiplier_ = 1;
  bool active_ = true;
  std::string identifier_;
  std::weak_ptr<View> view_;
};

using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;

}  // namespace qvb::ui
