// The --fakes file: each section sets its fake, a left-out section keeps the
// phone without it, and every malformed file names its fault.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Fakes.h"

namespace qvb::app {
namespace {

TEST(Fakes, TheCameraSectionSetsTheFakeAndALeftOutOneKeepsTheDefault) {
  Fakes none = readFakes("{}");
  ASSERT_EQ(none.fault, "");
  EXPECT_FALSE(none.devices.camera->hasCamera());
  EXPECT_EQ(none.devices.camera->authorizationStatus(), dev::CameraAuthorization::NotDetermined);

  const std::pair<const char*, dev::CameraAuthorization> words[] = {
      {"not-determined", dev::CameraAuthorization::NotDetermined},
      {"restricted", dev::CameraAuthorization::Restricted},
      {"denied", dev::CameraAuthorization::Denied},
      {"authorized", dev::CameraAuthorization::Authorized},
  };
  for (const auto& [word, status] : words) {
    Fakes fakes =
        readFakes(std::string(R"({"camera": {"present": true, "authorization": ")") + word + "\"}}");
    ASSERT_EQ(fakes.fault, "") << word;
    EXPECT_TRUE(fakes.devices.camera->hasCamera()) << word;
    EXPECT_EQ(fakes.devices.camera->authorizationStatus(), status) << word;
  }
  Fakes denied = readFakes(R"({"camera": {"authorization": "denied"}})");
  EXPECT_FALSE(denied.devices.camera->hasCamera()) << "a key left out keeps its default";
}

TEST(Fakes, TheCameraSectionGivesATorchAndTheFramesItLoops) {
  Fakes fakes = readFakes(
      R"({"camera": {"present": true, "authorization": "authorized", "torch": true, "frames": ["a.png", "b b.jpg"]}})");
  ASSERT_EQ(fakes.fault, "");
  auto camera = std::dynamic_pointer_cast<dev::FakeCamera>(fakes.devices.camera);
  ASSERT_TRUE(camera);
  EXPECT_TRUE(camera->hasTorch());
  EXPECT_EQ(camera->frameFiles(), (std::vector<std::filesystem::path>{"a.png", "b b.jpg"}));
  EXPECT_FALSE(readFakes(R"({"camera": {"present": true}})").devices.camera->hasTorch());
}

TEST(Fakes, CellularAndWiFiSectionsSetTheirFakesAndLeftOutTheyAreUnknownAndNone) {
  Fakes none = readFakes("{}");
  EXPECT_EQ(none.devices.cellularData->restrictedState(), dev::CellularRestriction::Unknown);
  EXPECT_EQ(none.devices.wifi->currentNetwork(), std::nullopt);

  const std::pair<const char*, dev::CellularRestriction> words[] = {
      {"unknown", dev::CellularRestriction::Unknown},
      {"restricted", dev::CellularRestriction::Restricted},
      {"not-restricted", dev::CellularRestriction::NotRestricted},
  };
  for (const auto& [word, state] : words) {
    Fakes fakes = readFakes(std::string(R"({"cellular": {"restriction": ")") + word + "\"}}");
    ASSERT_EQ(fakes.fault, "") << word;
    EXPECT_EQ(fakes.devices.cellularData->restrictedState(), state) << word;
  }
  Fakes joined = readFakes(R"({"wifi": {"ssid": "Office 5G"}})");
  ASSERT_EQ(joined.fault, "");
  EXPECT_EQ(joined.devices.wifi->currentNetwork(), dev::WiFiInfo{"Office 5G"});
  Fakes notJoined = readFakes(R"({"wifi": {}})");
  EXPECT_EQ(notJoined.devices.wifi->currentNetwork(), std::nullopt);
}

TEST(Fakes, TheAppsSectionInstallsAppsByScheme) {
  EXPECT_TRUE(readFakes("{}").installedApps.empty());
  Fakes fakes = readFakes(R"({"apps": {"installed": ["weixin", "ucbrowser"], "refusing": ["alipay"]}})");
  ASSERT_EQ(fakes.fault, "");
  ASSERT_EQ(fakes.installedApps.size(), 3u);
  EXPECT_EQ(fakes.installedApps[0].scheme, "weixin");
  EXPECT_FALSE(fakes.installedApps[0].refuses);
  EXPECT_EQ(fakes.installedApps[2].scheme, "alipay");
  EXPECT_TRUE(fakes.installedApps[2].refuses);
  const std::pair<const char*, const char*> faults[] = {
      {R"({"apps": []})", R"("apps" must be an object)"},
      {R"({"apps": {"installed": "weixin"}})", R"("apps.installed" must be a list of schemes)"},
      {R"({"apps": {"installed": [""]}})", R"("apps.installed" must be a list of schemes)"},
      {R"({"apps": {"refusing": [1]}})", R"("apps.refusing" must be a list of schemes)"},
      {R"({"apps": {"open": []}})", R"("apps" has no key "open")"},
  };
  for (const auto& [json, fault] : faults) EXPECT_EQ(readFakes(json).fault, fault) << json;
}

TEST(Fakes, MicrophoneAndAdsSectionsSetTheirFakes) {
  Fakes none = readFakes("{}");
  EXPECT_EQ(none.devices.microphone->recordPermission(), dev::RecordPermission::Denied);
  EXPECT_FALSE(none.ads);
  Fakes set = readFakes(
      R"({"microphone": {"permission": "undetermined", "prompt": "accept", "wav": "v.wav"},
          "ads": {"load": "failed", "reward": "unverified"}})");
  ASSERT_EQ(set.fault, "");
  EXPECT_EQ(set.devices.microphone->recordPermission(), dev::RecordPermission::Undetermined);
  ASSERT_TRUE(set.ads);
  EXPECT_FALSE(set.ads->loads);
  EXPECT_EQ(set.ads->reward, sdk::AdScript::Reward::Unverified);
  EXPECT_EQ(readFakes(R"({"ads": {"reward": "maybe"}})").fault,
            R"("ads.reward" must be one of "verified", "unverified", "failed", "none")");
  EXPECT_EQ(readFakes(R"({"microphone": {"wav": 3}})").fault, R"("microphone.wav" must be a file name)");
}

TEST(Fakes, TheFaceSectionScriptsTheLibrary) {
  EXPECT_FALSE(readFakes("{}").face);
  Fakes set = readFakes(R"({"face": {"detection": [6, 0], "liveness": [21, 27, 0], "landmarks": 58}})");
  ASSERT_EQ(set.fault, "");
  ASSERT_TRUE(set.face);
  EXPECT_EQ(set.face->detection, (std::vector<int>{6, 0}));
  EXPECT_EQ(set.face->liveness, (std::vector<int>{21, 27, 0}));
  EXPECT_EQ(set.face->landmarks, 58);
  EXPECT_EQ(readFakes(R"({"face": {"detection": [6, -1]}})").fault,
            R"("face.detection" must be a list of codes from 0 to 99)");
  EXPECT_EQ(readFakes(R"({"face": {"liveness": 0}})").fault, R"("face.liveness" must be a list of codes)");
  EXPECT_EQ(readFakes(R"({"face": {"landmarks": 2.5}})").fault,
            R"("face.landmarks" must be a whole number from 0 to 200)");
}

TEST(Fakes, TheChatSectionSaysWhetherTheServiceAnswers) {
  EXPECT_FALSE(readFakes("{}").chat);
  Fakes set = readFakes(R"({"chat": {"connects": false}})");
  ASSERT_TRUE(set.chat);
  EXPECT_FALSE(set.chat->connects);
  EXPECT_EQ(readFakes(R"({"chat": {"connects": "yes"}})").fault, R"("chat.connects" must be true or false)");
}

TEST(Fakes, TheContactsSectionSetsTheStoreAndThePick) {
  Fakes none = readFakes("{}");
  EXPECT_EQ(none.devices.contactStore->authorizationStatus(), dev::ContactAuthorization::NotDetermined);
  EXPECT_FALSE(none.devices.contactStore->userPick());

  Fakes set = readFakes(
      R"({"contacts": {"authorization": "authorized", "prompt": "accept", "save": "fails", "pick": 1,
          "pick-after": 2.5, "list": [{"firstName": "Tom", "telNums": ["1", "2"]}, {"lastName": "Lee",
          "emails": ["l@x"]}]}})");
  ASSERT_EQ(set.fault, "");
  auto& store = *set.devices.contactStore;
  EXPECT_EQ(store.authorizationStatus(), dev::ContactAuthorization::Authorized);
  EXPECT_EQ(store.contacts(), (std::vector<dev::Contact>{{"Tom", "", {{"mobile", "1"}, {"mobile", "2"}}, {}},
                                                         {"", "Lee", {}, {{"home", "l@x"}}}}));
  EXPECT_FALSE(store.save(dev::Contact{"A", "", {}, {}}, nullptr));
  ASSERT_TRUE(store.userPick());
  EXPECT_EQ(store.userPick()->contact, 1u);
  EXPECT_DOUBLE_EQ(store.userPick()->after, 2.5);
  EXPECT_EQ(readFakes(R"({"contacts": {"pick": "cancel"}})").devices.contactStore->userPick()->contact,
            std::nullopt);
}

TEST(Fakes, AMalformedFileNamesItsFault) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "not JSON (at byte 1)"},
      {R"({"camera": {"present": tru}})", "not JSON (at byte 27)"},
      {R"({"camera": {"present": 1e999}})", "not JSON (a number out of range)"},
      {"[]", "the file must hold one JSON object"},
      {R"({"sensors": {}})",
       R"(unknown section "sensors" (the sections are "camera", "cellular", "wifi", "contacts", "motion", "pedometer", "apps", "microphone", "ads", "face", "chat", "push", "location", "network"))"},
      {R"({"camera": true})", R"("camera" must be an object)"},
      {R"({"camera": {"front": true}})", R"("camera" has no key "front")"},
      {R"({"camera": {"present": "yes"}})", R"("camera.present" must be true or false)"},
      {R"({"camera": {"present": 1}})", R"("camera.present" must be true or false)"},
      {R"({"camera": {"authorization": "Denied"}})",
       R"("camera.authorization" must be one of "not-determined", "restricted", "denied", "authorized")"},
      {R"({"cellular": {"restriction": "forbidden"}})",
       R"("cellular.restriction" must be one of "unknown", "restricted", "not-restricted")"},
      {R"({"wifi": {"ssid": 5}})", R"("wifi.ssid" must be a text)"},
      {R"({"camera": {"torch": "on"}})", R"("camera.torch" must be true or false)"},
      {R"({"camera": {"frames": "a.png"}})", R"("camera.frames" must be an array of file paths)"},
      {R"({"camera": {"frames": ["a.png", 3]}})", R"("camera.frames" must be an array of file paths)"},
      {R"({"camera": {"frames": [""]}})", R"("camera.frames" must be an array of file paths)"},
      {R"({"wifi": {"bssid": "x"}})", R"("wifi" has no key "bssid")"},
      {R"({"camera": {"authorization": null}})",
       R"("camera.authorization" must be one of "not-determined", "restricted", "denied", "authorized")"},
      // A name from the file cannot break the one-line message.
      {"{\"came\\nra\\\"\": {}}",
       R"(unknown section "came\nra\"" (the sections are "camera", "cellular", "wifi", "contacts", "motion", "pedometer", "apps", "microphone", "ads", "face", "chat", "push", "location", "network"))"},
      {R"({"contacts": {"list": [{"firstName": 1}]}})",
       R"("contacts.list" must be a list of objects with texts "firstName", "lastName" and lists of texts "telNums", "emails")"},
      {R"({"contacts": {"pick": -1}})",
       R"("contacts.pick" must be a contact's place in "list" (from 0) or "cancel")"},
      {R"({"contacts": {"pick-after": "soon"}})", R"("contacts.pick-after" must be seconds from 0 to 3600)"},
      {R"({"contacts": {"save": "ok"}})", R"("contacts.save" must be one of "saved", "fails")"},
  };
  for (const auto& [json, fault] : cases) EXPECT_EQ(readFakes(json).fault, fault) << json;
}

}  // namespace
}  // namespace qvb::app
