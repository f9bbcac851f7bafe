// The configuration reader against files enciphered by the openssl command
// line, independent of our own cipher code.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "core/ConfigKeys.h"
#include "core/GetPlist.h"
#include "foundation/Files.h"
#include "launch/AppDelegate.h"
#include "support/TestContext.h"

namespace fs = std::filesystem;
using qvb::GetPlist;
using qvb::fnd::Value;
using qvb::test::TempDir;
using qvb::test::TestContext;

namespace {

// Two lower-case digits for each byte, the form openssl takes after -K and -iv: "A" (0x41) becomes
// "41".
std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The bytes are read as unsigned; with a signed char, a byte from 0x80 up would give a negative
  // index into the digits.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Base64 text of the AES-128-CBC ciphertext of `plain`, made by openssl.
std::string opensslEncipher(const std::string& plain, const std::string& key, const std::string& iv) {
  TempDir dir;
  {
    // The inner block closes the stream, so the text is completely on disk before openssl opens
    // the file.
    std::ofstream in(dir / "plain", std::ios::binary);
    in << plain;
  }
  // Without -A openssl breaks the Base64 into lines, so even the plainest test file here has line
  // ends inside its text.
  std::string cmd = "openssl enc -aes-128-cbc -K " + hex(key) + " -iv " + hex(iv) + " -base64 -in '" +
                    (dir / "plain").string() + "' -out '" + (dir / "cipher").string() + "'";
  // EXPECT and not ASSERT, because ASSERT can be used only in functions that return nothing. After
  // a failed command the text may be empty, and the tests that use it fail in turn.
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return qvb::fnd::readFile(dir / "cipher").value_or("");
}

// The body may be any root element, not just a dictionary; the failure tests pass an array or a
// bare string to get a valid property list of the wrong shape.
std::string plistOf(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n" +
         body + "\n</plist>\n";
}

// Holds text, switch, integer, real and list values, plus a key with blanks and a value outside
// ASCII. Tabbar has to keep its one entry: with an empty list is_bottom_menu would read as false,
// and the first test expects true.
const std::string kConfig = plistOf(
    "<dict>"
    "<key>MainUrl</key><string>http://127.0.0.1:8765/index.html</string>"
    "<key>is_bottom_menu</key><true/>"
    "<key>Tabbar</key><array><dict><key>btn_url</key><string>http://127.0.0.1/a</string></dict></array>"
    "<key>is_left_menu</key><integer>1</integer>"
    "<key>NavBarAlpha</key><real>0.5</real>"
    "<key>longclick browser_ open</key><string>在浏览器打开</string>"
    "</dict>");

// Kept outside the tests because the files are enciphered before or during the construction of a
// TestContext, when its own settings cannot be asked yet.
const qvb::Settings kSettings = TestContext::testSettings();

std::string encipher(const std::string& plain) {
  return opensslEncipher(plain, kSettings.configKey, kSettings.configIV);
}

// Truncates, so a test can call it again on a running context and replace the file as a whole.
void writeSetting(const fs::path& bundleDir, const std::string& text) {
  std::ofstream out(bundleDir / "Setting.txt", std::ios::binary | std::ios::trunc);
  out << text;
}

// Every path under `root` with its size, to show that nothing was written.
std::set<std::string> tree(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::error_code ec;
    // Directories count as size 0. A file rewritten with the same number of bytes would look
    // unchanged; new, removed, grown or shrunk files show up.
    auto size = e.is_regular_file() ? e.file_size(ec) : 0;
    out.insert(fs::relative(e.path(), root).string() + ":" + std::to_string(size));
  }
  return out;
}

}  // namespace

TEST(GetPlist, ReadsAValidFileAndAnswersTheSameObjectEveryTime) {
  TestContext t([](const fs::path& b) { writeSetting(b, encipher(kConfig)); });
  const Value* url = GetPlist::getObjectFormKey("MainUrl");
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(*url, "http://127.0.0.1:8765/index.html");
  // Compares addresses, not contents: the second look-up must hand out the object already loaded,
  // so callers may keep the pointer while the context lives.
  EXPECT_EQ(GetPlist::getObjectFormKey("MainUrl"), url);
  EXPECT_EQ(GetPlist::getDicWithPlist(), GetPlist::getDicWithPlist());
  EXPECT_EQ(*GetPlist::getObjectFormKey("is_left_menu"), 1);
  EXPECT_DOUBLE_EQ(GetPlist::getObjectFormKey("NavBarAlpha")->get<double>(), 0.5);
  EXPECT_EQ(*GetPlist::getObjectFormKey("is_bottom_menu"), true);
  EXPECT_EQ(GetPlist::getObjectFormKey("nope"), nullptr);
}

TEST(GetPlist, KeysMatchExactlyBlanksAndCaseIncluded) {
  TestContext t([](const fs::path& b) { writeSetting(b, encipher(kConfig)); });
  ASSERT_NE(GetPlist::getObjectFormKey("longclick browser_ open"), nullptr);
  EXPECT_EQ(*GetPlist::getObjectFormKey("longclick browser_ open"), "在浏览器打开");
  // Each near miss changes one thing: a blank left out, doubled or added at the end, or the case
  // of letters. The empty key is simply absent.
  for (const char* near : {"longclick browser_open", "longclick  browser_ open", "longclick browser_ open ",
                           "mainurl", "MainUrl ", ""})
    EXPECT_EQ(GetPlist::getObjectFormKey(near), nullptr) << near;
}

TEST(GetPlist, WhiteSpaceInsideTheBase64IsSkipped) {
  std::string text = encipher(kConfig);
  std::string spaced;
  for (size_t i = 0; i < text.size(); ++i) {
    // Blanks follow the characters 3, 10, 17 and so on, line ends follow 5, 24, 43. As 7 and 19
    // are no multiples of 4, the breaks fall at every position within Base64's groups of four.
    spaced += text[i];
    if (i % 7 == 3) spaced += " \t";
    if (i % 19 == 5) spaced += "\r\n";
  }
  TestContext t([&](const fs::path& b) { writeSetting(b, "  \n" + spaced + "\n\n"); });
  ASSERT_NE(GetPlist::getObjectFormKey("MainUrl"), nullptr);
}

// A file that does not decode leaves every key missing and writes nothing.
TEST(GetPlist, FailedLoadsLeaveEveryKeyMissingAndWriteNothing) {
  std::string good = encipher(kConfig);
  std::string stray = good;
  // The rest of the text is still good, so a decoder that skipped unknown characters would succeed
  // here. The load must refuse the whole text instead.
  stray.insert(stray.size() / 2, "*");
  struct Case {
    const char* name;
    std::optional<std::string> file;  // nullopt: no Setting.txt at all
  };
  // The cases fail at different steps. With the wrong IV, CBC spoils just the first block of 16
  // bytes and leaves the padding at the end intact, so that file passes the deciphering and fails
  // only when its spoiled beginning is read. The last two are sound property lists whose root is
  // not a dictionary.
  const Case cases[] = {
      {"missing resource", std::nullopt},
      {"empty file", std::string()},
      {"stray character", stray},
      {"wrong key", opensslEncipher(kConfig, "AnotherKey012345", kSettings.configIV)},
      {"wrong IV", opensslEncipher(kConfig, kSettings.configKey, "abcdefghijklmnop")},
      {"plain text, not base64 of a ciphertext", kConfig},
      {"not a property list", encipher("hello, this is not a property list")},
      {"not UTF-8", encipher(std::string("\xff\xfe<plist>\x80</plist>"))},
      {"array root", encipher(plistOf("<array><string>MainUrl</string></array>"))},
      {"text root", encipher(plistOf("<string>MainUrl</string>"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestContext t([&](const fs::path& b) {
      // Without a text no file is created, which makes a missing resource a different case from an
      // empty one.
      if (c.file) writeSetting(b, *c.file);
    });
    // Starts one level above the bundle, so that files written beside it are noticed too.
    const fs::path everything = t.bundleDir().parent_path();
    // Taken before the first look-up, because it is the look-up that tries to load the file.
    auto before = tree(everything);
    EXPECT_EQ(GetPlist::getObjectFormKey("MainUrl"), nullptr);
    EXPECT_EQ(GetPlist::getDicWithPlist(), nullptr);
    EXPECT_EQ(qvb::AppDelegate::shared().plistDic(), nullptr);
    EXPECT_EQ(tree(everything), before);
  }
}

TEST(GetPlist, AFailedLoadIsRetriedAtTheNextLookUp) {
  TestContext t([](const fs::path& b) { writeSetting(b, "not*base64"); });
  EXPECT_EQ(GetPlist::getObjectFormKey("MainUrl"), nullptr);
  // Asked twice with the bad file in place, so that the later success can be put down to the new
  // file and not to the mere number of tries.
  EXPECT_EQ(GetPlist::getObjectFormKey("MainUrl"), nullptr);
  writeSetting(t.bundleDir(), encipher(kConfig));
  const Value* url = GetPlist::getObjectFormKey("MainUrl");
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(*url, "http://127.0.0.1:8765/index.html");
  // Once loaded it never changes, even when the file does.
  writeSetting(t.bundleDir(), "garbage");
  // The same address as before: a successful load is kept, whereas a failed one was not.
  EXPECT_EQ(GetPlist::getObjectFormKey("MainUrl"), url);
}

TEST(GetPlist, AnEmptyOrMissingTabbarTurnsTheBottomMenuOff) {
  struct Case {
    const char* name;
    std::string entries;
    bool expected;
  };
  // The rule can only switch the menu off. One tab is enough to leave the setting as it stands,
  // even if its dictionary is empty, but a tab does not turn on a menu that is set to false. A
  // Tabbar that is not a list counts as having no tabs.
  const Case cases[] = {
      {"empty list, menu on", "<key>Tabbar</key><array/><key>is_bottom_menu</key><true/>", false},
      {"no Tabbar, menu on", "<key>is_bottom_menu</key><string>1</string>", false},
      {"no Tabbar, no menu key", "", false},
      {"Tabbar not a list", "<key>Tabbar</key><string>x</string><key>is_bottom_menu</key><true/>", false},
      {"one tab, menu on", "<key>Tabbar</key><array><dict/></array><key>is_bottom_menu</key><true/>", true},
      {"one tab, menu off", "<key>Tabbar</key><array><dict/></array><key>is_bottom_menu</key><false/>",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestContext t(
        [&](const fs::path& b) { writeSetting(b, encipher(plistOf("<dict>" + c.entries + "</dict>"))); });
    EXPECT_EQ(qvb::fnd::boolValue(GetPlist::getObjectFormKey("is_bottom_menu")), c.expected);
  }
}

TEST(GetPlist, TheTabbarRuleChangesNoOtherKey) {
  TestContext t([](const fs::path& b) {
    writeSetting(
        b, encipher(plistOf("<dict><key>Tabbar</key><array/><key>MainUrl</key><string>u</string></dict>")));
  });
  const Value* dic = GetPlist::getDicWithPlist();
  ASSERT_NE(dic, nullptr);
  // Compares the whole dictionary. is_bottom_menu is written into it as false although the file
  // has no such key; Tabbar and MainUrl stay as they were.
  EXPECT_EQ(*dic, (Value{{"Tabbar", Value::array()}, {"MainUrl", "u"}, {"is_bottom_menu", false}}));
}

// A property list cannot hold a null, but a dictionary handed to the delegate
// can (from JSON, say): its nulls read as missing.
TEST(GetPlist, ANullValueReadsAsMissing) {
  TestContext t;
  Value dic = {{"MainUrl", "u"}, {"CheckVersionURL", nullptr}};
  // Hands the dictionary over directly, with no Setting.txt in the bundle, so look-ups are
  // answered from what the delegate holds.
  qvb::AppDelegate::shared().setPlistDic(dic);
  EXPECT_EQ(GetPlist::getObjectFormKey("CheckVersionURL"), nullptr);
  EXPECT_EQ(GetPlist::getObjectFormKey("absent"), nullptr);
  ASSERT_NE(GetPlist::getObjectFormKey("MainUrl"), nullptr);
  // The null stays in the dictionary and is hidden by the look-up alone. Code that reads the
  // dictionary itself has to deal with it.
  EXPECT_TRUE(GetPlist::getDicWithPlist()->contains("CheckVersionURL"));
}

TEST(GetPlist, ConcurrentFirstLookUpsLoadOnce) {
  TestContext t([](const fs::path& b) { writeSetting(b, encipher(kConfig)); });
  // Sized before the threads start, so each one writes its own element and no lock is needed.
  std::vector<const Value*> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      // The look-up takes no context argument, so each thread must make the test's context the
      // current one for itself.
      qvb::AppContext::Scope scope(t.ctx());
      seen[i] = GetPlist::getObjectFormKey("MainUrl");
    });
  for (auto& th : threads) th.join();
  ASSERT_NE(seen[0], nullptr);
  // Equal addresses show that the threads share one loaded dictionary. A second load would have
  // given some of them another object.
  for (const Value* v : seen) EXPECT_EQ(v, seen[0]);
}

TEST(GetPlist, EachContextReadsItsOwnBundle) {
  auto first = std::make_unique<TestContext>([](const fs::path& b) { writeSetting(b, encipher(kConfig)); });
  ASSERT_NE(GetPlist::getObjectFormKey("MainUrl"), nullptr);
  // The first context ends before the second begins. The second has no Setting.txt, so a value
  // found there could only be left over from the first.
  first.reset();
  TestContext second;
  EXPECT_EQ(GetPlist::getObjectFormKey("MainUrl"), nullptr);
}

TEST(GetPlist, DecryptWithTextUsesTheConfigurationKey) {
  TestContext t;
  std::string text = encipher(kConfig);
  EXPECT_EQ(GetPlist::decryptWithText(text), kConfig);
  // In spite of its name, the function deciphers when the number is 1; with 0 it gives nothing.
  // "short" fails because an AES-128 key has 16 bytes.
  EXPECT_EQ(GetPlist::encrypt(text, 1, kSettings.configKey), kConfig);
  EXPECT_EQ(GetPlist::encrypt(text, 1, "AnotherKey012345"), std::nullopt);
  EXPECT_EQ(GetPlist::encrypt(text, 0, kSettings.configKey), std::nullopt);
  EXPECT_EQ(GetPlist::encrypt(text, 1, "short"), std::nullopt);
  EXPECT_EQ(GetPlist::decryptWithText("@@@"), std::nullopt);
}

TEST(GetPlist, DecodeNamesTheStepThatFailed) {
  struct Case {
    std::string text;
    qvb::ConfigError error;
  };
  // In the order of the steps: Base64, cipher, property list, dictionary root. Each text is sound
  // up to the step it is meant to fail at, so an error from any other step would be noticed.
  const Case cases[] = {
      {"a*b=", qvb::ConfigError::NotBase64},
      {opensslEncipher(kConfig, "AnotherKey012345", kSettings.configIV), qvb::ConfigError::NotDeciphered},
      {encipher("not a plist"), qvb::ConfigError::NotPlist},
      {encipher(plistOf("<array/>")), qvb::ConfigError::NotDictionary},
      {encipher(kConfig), qvb::ConfigError::None},
  };
  for (const auto& c : cases) {
    auto d = GetPlist::decode(c.text, kSettings.configKey, kSettings.configIV);
    EXPECT_EQ(d.error, c.error) << GetPlist::errorText(c.error);
    // The dictionary is set exactly when there is no error, so callers can test either one.
    EXPECT_EQ(d.dictionary.has_value(), c.error == qvb::ConfigError::None);
  }
}

TEST(ConfigKeys, ListEveryReadKeyOnce) {
  std::set<std::string_view> names;
  for (const auto& k : qvb::ConfigKeys::all()) EXPECT_TRUE(names.insert(k.name).second) << k.name;
  // Has to be changed together with the table whenever a key is added or removed.
  EXPECT_EQ(names.size(), 257u);
  // The odd spellings belong to the keys. As find() matches exactly, "correcting" one here or in
  // the table would lose the entry.
  for (const char* name :
       {"MainUrl", "Tabbar", "longclick browser_ open", "nativeMainNavLeftFuntion", "loactionService_ios"})
    EXPECT_NE(qvb::ConfigKeys::find(name), nullptr) << name;
  EXPECT_EQ(qvb::ConfigKeys::find("mainurl"), nullptr);
  EXPECT_EQ(qvb::ConfigKeys::find("Tabbar")->kind, qvb::ConfigKind::DictionaryList);
}

TEST(ConfigKeys, ValuesTheReadersCannotRead) {
  using K = qvb::ConfigKind;
  struct Case {
    K kind;
    Value value;
    bool readable;
  };
  // Numbers in text are judged by how they begin: " -12px" reads as an integer, while "abc" and a
  // lone "-" do not, and empty text is accepted. A colour must be text even though 0xFF8800 is the
  // same number. The typed lists look at their elements, so an array holding 1 is no TextList. A
  // null passes because it reads as missing.
  const Case cases[] = {
      {K::Switch, true, true},
      {K::Switch, "YES", true},
      {K::Switch, 0, true},
      {K::Switch, Value::object(), false},
      {K::Switch, Value::array(), false},
      {K::Integer, " -12px", true},
      {K::Integer, "", true},
      {K::Integer, 3.5, true},
      {K::Integer, "abc", false},
      {K::Integer, "-", false},
      {K::Integer, Value::array(), false},
      {K::Float, ".5", true},
      {K::Float, "x.5", false},
      {K::Text, "u", true},
      {K::Text, 12, true},
      {K::Text, Value::object(), false},
      {K::CodeText, "1", true},
      {K::CodeText, Value::array(), false},
      {K::ColourText, "0xFF8800", true},
      {K::ColourText, 0xFF8800, false},
      {K::List, Value::array(), true},
      {K::List, "a,b", false},
      {K::TextList, Value::array({"a"}), true},
      {K::TextList, Value::array({1}), false},
      {K::DictionaryList, Value::array({Value::object()}), true},
      {K::DictionaryList, Value::array({"x"}), false},
      {K::Dictionary, Value::object(), true},
      {K::Dictionary, Value::array(), false},
      {K::Any, Value::array(), true},
      {K::Switch, nullptr, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(!qvb::ConfigKeys::problem(c.kind, c.value).has_value(), c.readable)
        << qvb::ConfigKeys::kindName(c.kind) << " " << c.value.dump();
}
