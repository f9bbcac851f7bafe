/*
 * Keeps a process-wide table of scene factories, keyed by storyboard and identifier, and builds
 * view controllers from it. Each access to the table holds its mutex; registering the same pair
 * again replaces the factory.
 */
#include "ui/Storyboard.h"

#include <map>
#include <mutex>

#include "foundation/Log.h"

namespace qvb::ui {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, Storyboard::Factory, std::less<>> factories;
};

// Built on first use, so a factory can be registered during static initialization in another
// source file.
Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void Storyboard::registerFactory(std::string_view storyboard, std::string_view identifier, Factory factory) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.factories[{std::string(storyboard), std::string(identifier)}] = std::move(factory);
}

void Storyboard::unregisterFactory(std::string_view storyboard, std::string_view identifier) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.factories.erase({std::string(storyboard), std::string(identifier)});
}

bool Storyboard::hasScene(std::string_view storyboard, std::string_view identifier) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.factories.count({std::string(storyboard), std::string(identifier)}) > 0;
}

ViewControllerPtr Storyboard::instantiate(std::string_view storyboard, std::string_view identifier) {
  // The factory is copied out and run after the lock is released. It may then use the storyboard
  // functions itself, which would otherwise lock the same non-recursive mutex twice.
  Factory factory;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.factories.find({std::string(storyboard), std::string(identifier)});
    if (it != r.factories.end()) factory = it->second;
  }
  if (!factory) {
    fnd::log("storyboard \"" + std::string(storyboard) + "\" has no scene \"" + std::string(identifier) +
             "\"");
    return nullptr;
  }
  return factory();
}

}  // namespace qvb::ui
