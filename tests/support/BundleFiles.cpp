/*
 * Builds the files of an app bundle for tests. A configuration passes through encipheredConfig as
 * XML, then ciphertext, then base64, and writeConfig puts the result on disk. copyDemoBundle joins
 * the parts: it copies the built demo, then replaces its Setting.txt with one made from the source
 * configuration and the caller's changes. Failed results from the foundation calls are turned into
 * exceptions here.
 */
#include "support/BundleFiles.h"

#include <stdexcept>

#include "foundation/Crypto.h"
#include "foundation/Files.h"
#include "foundation/Plist.h"
#include "support/TestContext.h"

namespace qvb::test {

namespace fs = std::filesystem;

namespace {

void write(const fs::path& path, const std::string& text) {
  if (auto result = fnd::writeFileAtomic(path, text); !result)
    throw std::runtime_error("cannot write " + path.string() + ": " + result.error);
}

std::string plistOf(const fnd::Value& value, const char* what) {
  auto xml = fnd::plistToXml(value);
  if (!xml) throw std::runtime_error(std::string(what) + " is not a property list: " + value.dump());
  return *xml;
}

}  // namespace

std::string encipheredConfig(const fnd::Value& config, const Settings& settings) {
  // A value that is no property list already throws inside plistOf, so an empty result here is put
  // down to the key or IV.
  auto cipher =
      fnd::aes128CbcEncrypt(plistOf(config, "the configuration"), settings.configKey, settings.configIV);
  if (!cipher) throw std::runtime_error("the configuration key or IV is not 16 bytes");
  return fnd::base64Encode(*cipher);
}

void writeConfig(const fs::path& bundleDir, const fnd::Value& config, const Settings& settings) {
  write(bundleDir / "Setting.txt", encipheredConfig(config, settings));
}

void writeInfoPlist(const fs::path& bundleDir, const fnd::Value& info) {
  write(bundleDir / "Info.plist", plistOf(info, "Info.plist"));
}

fnd::Value demoConfig() {
  const fs::path source = sourceDir() / "examples" / "demo" / "Setting.plist";
  auto plain = fnd::readFile(source);
  if (!plain) throw std::runtime_error("cannot read " + source.string());
  auto dic = fnd::plistParse(*plain);
  // The root must be a dictionary, not an array say, because a key is assigned on it below.
  if (!dic || !dic->is_object()) throw std::runtime_error(source.string() + " is not a dictionary");
  // One page: a test that wants the demo's tab bar, whose tabs are on the
  // demo server's port, turns it on with tabs of its own.
  (*dic)["is_bottom_menu"] = false;
  return *dic;
}

void copyDemoBundle(const fs::path& to, const fnd::Value& changes) {
  const fs::path demo = binaryDir() / "examples" / "demo";
  if (!fs::exists(demo / "Setting.txt"))
    throw std::runtime_error("the demo bundle is not built at " + demo.string());
  // Merges into `to`: files of the same name are overwritten, and others already there stay.
  fs::copy(demo, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fnd::Value config = demoConfig();
  // Replaces whole top-level values, without merging nested dictionaries. A caller's
  // is_bottom_menu wins over the false that demoConfig sets.
  for (const auto& [key, value] : changes.items()) config[key] = value;
  // Has to follow the copy, which would otherwise put the built Setting.txt back.
  writeConfig(to, config);
}

}  // namespace qvb::test
