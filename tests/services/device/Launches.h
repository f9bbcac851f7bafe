#pragma once
// Launches of one installation: each launch is a fresh app context on the
// same sandbox, with a bundle whose identifier is kBundleId.

#include <filesystem>
#include <memory>

#include "foundation/KeychainStore.h"
#include "support/BundleFiles.h"
#include "support/TestContext.h"

namespace qvb::test {

inline constexpr const char* kBundleId = "com.example.shop";
inline constexpr const char* kIdentifierKey = "com.example.shopdolv";

class Installation {
 public:
  std::filesystem::path dataDir() const { return dir_ / "data"; }
  std::filesystem::path keychainFile() const { return dataDir() / "Library" / "Keychain" / "keychain.plist"; }

  std::unique_ptr<TestContext> launch() const {
    return std::make_unique<TestContext>(
        [](const std::filesystem::path& bundle) {
          writeInfoPlist(bundle, fnd::Value{{"CFBundleIdentifier", kBundleId}});
        },
        TestContext::testSettings(), dataDir());
  }

 private:
  TempDir dir_;
};

// The keychain file as another process would see it.
inline fnd::KeychainStore keychainOf(const Installation& install) {
  return fnd::KeychainStore(install.keychainFile());
}

}  // namespace qvb::test
