#pragma once
// The files of an app bundle as the packager writes them: Setting.txt, the
// configuration dictionary as an XML property list, enciphered with the
// settings' key and IV (AES-128-CBC) and written in base64; and Info.plist.
// Each throws std::runtime_error, failing the test, when it cannot.

#include <filesystem>
#include <string>

#include "core/Settings.h"
#include "foundation/Value.h"

namespace qvb::test {

// What Setting.txt holds for `config`.
std::string encipheredConfig(const fnd::Value& config, const Settings& settings = Settings());
// Writes `bundleDir`/Setting.txt.
void writeConfig(const std::filesystem::path& bundleDir, const fnd::Value& config,
                 const Settings& settings = Settings());
// Writes `bundleDir`/Info.plist.
void writeInfoPlist(const std::filesystem::path& bundleDir, const fnd::Value& info);

// The demo bundle's configuration in clear, as its source holds it, but
// with its tab bar off.
fnd::Value demoConfig();
// The built demo bundle (its site included) copied to `to`, its configuration
// with each key of `changes` set, enciphered with the build's key and IV.
void copyDemoBundle(const std::filesystem::path& to, const fnd::Value& changes);

}  // namespace qvb::test
