// qvb-bundle: enciphers, deciphers, shows and checks customer configurations
// with the same key, IV and reading rules as the app.

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/ConfigKeys.h"
#include "core/GetPlist.h"
#include "core/Settings.h"
#include "foundation/Crypto.h"
#include "foundation/Files.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "foundation/Value.h"

namespace fs = std::filesystem;
using qvb::ConfigKeys;
using qvb::GetPlist;
using qvb::fnd::Value;

namespace {

constexpr const char* kUsage =
    "usage: qvb-bundle [--key KEY] [--iv IV] COMMAND ...\n"
    "  encrypt PLIST [-o FILE]  encipher a property list; base64 text to stdout or FILE\n"
    "  decrypt FILE             decipher a configuration; the clear property list to stdout\n"
    "  show BUNDLE [KEY]        the configuration as the app reads it, as JSON\n"
    "  check BUNDLE             report values the app cannot read and keys it never reads\n"
    "BUNDLE is a bundle folder (its Setting.txt is used) or a configuration file.\n"
    "--key and --iv (16 characters each) override the build's pair.\n"
    "check exits 1 when a value cannot be read; unknown keys alone exit 0.\n";

// Not derived from std::exception, so `main` needs a separate handler for it.
struct Failure {
  std::string message;
};

// Being noreturn, it lets callers use a checked value straight after the test, and lets `run` end
// on a call to it without a return.
[[noreturn]] void fail(const std::string& message) { throw Failure{message}; }

// `args` starts with the command word, so a command's own operands begin at index 1. The key and
// IV start as the build's pair and stay so unless an option replaces them.
struct Options {
  std::string key = qvb::Settings{}.configKey;
  std::string iv = qvb::Settings{}.configIV;
  std::vector<std::string> args;
};

// The folder test comes first to give a clearer message than a failed read. It takes an error
// code, so a path that cannot be examined does not throw but goes on to the read, which reports
// it.
std::string readOrFail(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) fail(path.string() + ": is a folder, not a file");
  auto bytes = qvb::fnd::readFile(path);
  if (!bytes) fail(path.string() + ": cannot be read");
  return std::move(*bytes);
}

// A path that is not a folder is returned as it stands, even if nothing is there; the later read
// reports that.
fs::path configurationPath(const std::string& bundle) {
  std::error_code ec;
  fs::path p(bundle);
  if (fs::is_directory(p, ec)) {
    p /= "Setting.txt";
    if (!fs::exists(p, ec)) fail(bundle + ": the bundle has no Setting.txt");
  }
  return p;
}

Value decodeOrFail(const fs::path& path, const Options& o) {
  auto decoded = GetPlist::decode(readOrFail(path), o.key, o.iv);
  if (!decoded.dictionary)
    fail(path.string() + ": does not decode: " + std::string(GetPlist::errorText(decoded.error)));
  return std::move(*decoded.dictionary);
}

// An empty `output` means standard output. The flush comes before the stream is tested, because a
// write error may show only once the buffer is written out.
void writeOut(const std::string& text, const std::string& output) {
  if (output.empty()) {
    std::cout << text;
    std::cout.flush();
    if (!std::cout) fail("cannot write to standard output");
    return;
  }
  if (auto written = qvb::fnd::writeFileAtomic(output, text); !written) fail(written.error);
}

// `-o` may stand before or after the property list, and the last one wins.
int cmdEncrypt(const Options& o) {
  std::string input, output;
  for (size_t i = 1; i < o.args.size(); ++i) {
    if (o.args[i] == "-o" || o.args[i] == "--output") {
      if (++i >= o.args.size()) fail("-o needs a file name");
      output = o.args[i];
    } else if (input.empty()) {
      input = o.args[i];
    } else {
      fail("encrypt takes one property list");
    }
  }
  if (input.empty()) fail("encrypt needs a property list");
  std::string plain = readOrFail(input);
  // Refuse what the app could never read, so a broken file is caught here.
  if (!qvb::fnd::isValidUtf8(plain)) fail(input + ": is not UTF-8 text");
  auto parsed = qvb::fnd::plistParse(plain);
  if (!parsed) fail(input + ": is not a property list");
  if (!parsed->is_object()) fail(input + ": the property list's root is not a dictionary");
  // Enciphers the text as read, not the parsed value, so formatting and comments in the property
  // list survive a later decrypt.
  auto cipher = qvb::fnd::aes128CbcEncrypt(plain, o.key, o.iv);
  if (!cipher) fail("cannot encipher with this key and IV");
  writeOut(qvb::fnd::base64Encode(*cipher) + "\n", output);
  return 0;
}

// Stops once the text is deciphered and does not parse it, so it can print the contents of a file
// that `show` refuses as no valid property list.
int cmdDecrypt(const Options& o) {
  if (o.args.size() != 2) fail("decrypt takes one file");
  std::string text = readOrFail(o.args[1]);
  auto cipher = qvb::fnd::base64Decode(text);
  if (!cipher)
    fail(o.args[1] + ": does not decode: " + std::string(GetPlist::errorText(qvb::ConfigError::NotBase64)));
  auto plain = qvb::fnd::aes128CbcDecrypt(*cipher, o.key, o.iv);
  if (!plain)
    fail(o.args[1] +
         ": does not decode: " + std::string(GetPlist::errorText(qvb::ConfigError::NotDeciphered)));
  writeOut(*plain, "");
  return 0;
}

int cmdShow(const Options& o) {
  if (o.args.size() < 2 || o.args.size() > 3) fail("show takes a bundle and an optional key");
  Value dic = decodeOrFail(configurationPath(o.args[1]), o);
  if (o.args.size() == 2) {
    writeOut(qvb::fnd::toJson(dic, 2) + "\n", "");
    return 0;
  }
  const Value* v = qvb::fnd::member(dic, o.args[2]);
  // Must come before `v` is dereferenced, as the key may not be there.
  if (qvb::fnd::isMissing(v)) fail("key \"" + o.args[2] + "\" is not set");
  writeOut(qvb::fnd::toJson(*v, 2) + "\n", "");
  return 0;
}

int cmdCheck(const Options& o) {
  if (o.args.size() != 2) fail("check takes one bundle");
  fs::path path = configurationPath(o.args[1]);
  auto decoded = GetPlist::decode(readOrFail(path), o.key, o.iv);
  if (!decoded.dictionary)
    fail(path.string() + ": does not decode: " + std::string(GetPlist::errorText(decoded.error)));
  const Value& dic = *decoded.dictionary;
  // The rule only ever writes a boolean, so the checked kinds are the file's own.
  int bad = 0, unknown = 0;
  for (auto it = dic.begin(); it != dic.end(); ++it) {
    // Written as a JSON string, so a key with quotes or line breaks still takes one line of the
    // report.
    const std::string name = qvb::fnd::toJson(Value(it.key()));
    // Without a known key there is no kind to hold the value against, so such an entry is only
    // counted.
    const qvb::ConfigKey* key = ConfigKeys::find(it.key());
    if (!key) {
      std::cout << "unknown: " << name << " is never read\n";
      ++unknown;
      continue;
    }
    if (auto problem = ConfigKeys::problem(key->kind, it.value())) {
      std::cout << "bad: " << name << " (" << ConfigKeys::kindName(key->kind) << ") " << *problem << "\n";
      ++bad;
    }
  }
  std::cout << dic.size() << " keys, " << bad << " bad, " << unknown << " unknown\n";
  // Two unknown keys and no bad value give 0; a single bad value gives 1.
  return bad ? 1 : 0;
}

int run(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "-h" || a == "--help") {
      std::cout << kUsage;
      return 0;
    }
    // Taken as options only before the command word. After it they are operands: `show B --key`
    // looks up a key named "--key". Help, tested above, works in any position.
    if ((a == "--key" || a == "--iv") && o.args.empty()) {
      if (i + 1 >= argc) fail(std::string(a) + " needs a value");
      (a == "--key" ? o.key : o.iv) = argv[++i];
      continue;
    }
    o.args.emplace_back(a);
  }
  // AES-128 takes a 16-byte key, and CBC an IV of one 16-byte block. The count is of bytes, so a
  // non-ASCII character in UTF-8 counts more than once. Both are tested for every command.
  if (o.key.size() != 16) fail("the key must be 16 bytes");
  if (o.iv.size() != 16) fail("the IV must be 16 bytes");
  if (o.args.empty()) {
    std::cerr << kUsage;
    return 1;
  }
  const std::string& cmd = o.args[0];
  if (cmd == "encrypt") return cmdEncrypt(o);
  if (cmd == "decrypt") return cmdDecrypt(o);
  if (cmd == "show") return cmdShow(o);
  if (cmd == "check") return cmdCheck(o);
  fail("unknown command \"" + cmd + "\" (encrypt, decrypt, show, check)");
}

}  // namespace

// Exit code 1 stands both for a failure and for bad values found by `check`; only a failure also
// writes a line to stderr.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const Failure& f) {
    std::cerr << "qvb-bundle: " << f.message << "\n";
  } catch (const std::exception& e) {
    std::cerr << "qvb-bundle: " << e.what() << "\n";
  }
  return 1;
}
