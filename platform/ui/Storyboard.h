#pragma once
// Storyboards as a registry of named factories: the system registers how to
// make each scene, and instantiate() makes a fresh controller. Any thread.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/ViewController.h"

namespace qvb::ui {

class Storyboard {
 public:
  using Factory = std::function<ViewControllerPtr()>;

  // Replaces an earlier factory of the same scene.
  static void registerFactory(std::string_view storyboard, std::string_view identifier, Factory factory);
  static void unregisterFactory(std::string_view storyboard, std::string_view identifier);
  static bool hasScene(std::string_view storyboard, std::string_view identifier);
  // None (and logged) for an unknown scene.
  static ViewControllerPtr instantiate(std::string_view storyboard, std::string_view identifier);
};

}  // namespace qvb::ui
