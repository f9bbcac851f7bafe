// The --fakes file: each section sets its fake, a left-out section keeps the
// phone without it, and every malformed file names its fault.

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/Fakes.h"
#include "foundation/GlobalQueue.h"

namespace qvb::app {
namespace {

// Three cases cover the section: left out, present with each of the four words, and present with a
// key missing. A new authorization word needs a row in the table here and a place in the list of
// allowed words that AMalformedFileNamesItsFault compares.
TEST(Fakes, TheCameraSectionSetsTheFakeAndALeftOutOneKeepsTheDefault) {
  Fakes none = readFakes("{}");
  // An empty fault means the file was accepted. ASSERT stops the test here, so a rejected file
  // does not go on to have its devices read.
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
    // The first piece is made a std::string because two C string literals cannot be joined with +.
    // For the word denied the text becomes {"camera": {"present": true, "authorization":
    // "denied"}}.
    Fakes fakes =
        readFakes(std::string(R"({"camera": {"present": true, "authorization": ")") + word + "\"}}");
    ASSERT_EQ(fakes.fault, "") << word;
    EXPECT_TRUE(fakes.devices.camera->hasCamera()) << word;
    EXPECT_EQ(fakes.devices.camera->authorizationStatus(), status) << word;
  }
  // Keys are independent: setting the authorization does not make the camera present, so
  // hasCamera() stays false although the section exists.
  Fakes denied = readFakes(R"({"camera": {"authorization": "denied"}})");
  EXPECT_FALSE(denied.devices.camera->hasCamera()) << "a key left out keeps its default";
}

TEST(Fakes, TheCameraSectionGivesATorchAndTheFramesItLoops) {
  Fakes fakes = readFakes(
      R"({"camera": {"present": true, "authorization": "authorized", "torch": true, "frames": ["a.png", "b b.jpg"]}})");
  ASSERT_EQ(fakes.fault, "");
  // The frame list is read through the concrete fake, so the shared pointer is cast first. The
  // cast gives null for another kind of camera, and the ASSERT below stops before that null is
  // used.
  auto camera = std::dynamic_pointer_cast<dev::FakeCamera>(fakes.devices.camera);
  ASSERT_TRUE(camera);
  EXPECT_TRUE(camera->hasTorch());
  // Paths come back as written and in file order: the space in the second name survives and no
  // folder is put in front.
  EXPECT_EQ(camera->frameFiles(), (std::vector<std::filesystem::path>{"a.png", "b b.jpg"}));
  // The temporary Fakes lives until the end of the full expression, so the camera may be reached
  // through it within this one statement.
  EXPECT_FALSE(readFakes(R"({"camera": {"present": true}})").devices.camera->hasTorch());
}

TEST(Fakes, CellularAndWiFiSectionsSetTheirFakesAndLeftOutTheyAreUnknownAndNone) {
  Fakes none = readFakes("{}");
  EXPECT_EQ(none.devices.cellularData->restrictedState(), dev::CellularRestriction::Unknown);
  // No network is an empty optional, not a WiFiInfo with an empty name. A "wifi" section without
  // "ssid" gives the same result further down.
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
  // This name holds a space and a digit, and the whole text must come back as the network's name.
  Fakes joined = readFakes(R"({"wifi": {"ssid": "Office 5G"}})");
  ASSERT_EQ(joined.fault, "");
  EXPECT_EQ(joined.devices.wifi->currentNetwork(), dev::WiFiInfo{"Office 5G"});
  Fakes notJoined = readFakes(R"({"wifi": {}})");
  EXPECT_EQ(notJoined.devices.wifi->currentNetwork(), std::nullopt);
}

TEST(Fakes, TheAppsSectionInstallsAppsByScheme) {
  EXPECT_TRUE(readFakes("{}").installedApps.empty());
  // Both lists end up in one vector, "installed" first and "refusing" after it. Here that is 2 + 1
  // = 3 entries, so index 2 is alipay and has its refuses flag set.
  Fakes fakes = readFakes(R"({"apps": {"installed": ["weixin", "ucbrowser"], "refusing": ["alipay"]}})");
  ASSERT_EQ(fakes.fault, "");
  ASSERT_EQ(fakes.installedApps.size(), 3u);
  EXPECT_EQ(fakes.installedApps[0].scheme, "weixin");
  EXPECT_FALSE(fakes.installedApps[0].refuses);
  EXPECT_EQ(fakes.installedApps[2].scheme, "alipay");
  EXPECT_TRUE(fakes.installedApps[2].refuses);
  // An empty scheme is refused with the same message as a list that is no list or holds a number,
  // while an unknown key gets its own message naming that key.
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
  // Without a section the microphone starts as Denied, whereas the camera and the contacts start
  // as NotDetermined.
  EXPECT_EQ(none.devices.microphone->recordPermission(), dev::RecordPermission::Denied);
  // The ads script is absent, not filled with defaults, when the section is left out. A reader has
  // to test it before using it, as the ASSERT below does.
  EXPECT_FALSE(none.ads);
  // Two sections in one file are read together, and the raw string may run over a line break
  // because JSON ignores whitespace between its tokens.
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
  // The trailing 0 is an ordinary entry: both lists keep their length and order, so {21, 27, 0}
  // comes back with three codes.
  Fakes set = readFakes(R"({"face": {"detection": [6, 0], "liveness": [21, 27, 0], "landmarks": 58}})");
  ASSERT_EQ(set.fault, "");
  ASSERT_TRUE(set.face);
  EXPECT_EQ(set.face->detection, (std::vector<int>{6, 0}));
  EXPECT_EQ(set.face->liveness, (std::vector<int>{21, 27, 0}));
  EXPECT_EQ(set.face->landmarks, 58);
  // A list holding a bad code and a value that is no list get different messages: -1 breaks the
  // range from 0 to 99, while the bare 0 below is not a list at all.
  EXPECT_EQ(readFakes(R"({"face": {"detection": [6, -1]}})").fault,
            R"("face.detection" must be a list of codes from 0 to 99)");
  EXPECT_EQ(readFakes(R"({"face": {"liveness": 0}})").fault, R"("face.liveness" must be a list of codes)");
  // A number in range is still refused when it has a fraction: 2.5 lies between 0 and 200 but is
  // not whole.
  EXPECT_EQ(readFakes(R"({"face": {"landmarks": 2.5}})").fault,
            R"("face.landmarks" must be a whole number from 0 to 200)");
}

TEST(Fakes, TheChatSectionSaysWhetherTheServiceAnswers) {
  EXPECT_FALSE(readFakes("{}").chat);
  // The value false separates two questions: the section is there, so chat is set, yet connects is
  // false. Testing only whether chat is set would take this for a service that answers.
  Fakes set = readFakes(R"({"chat": {"connects": false}})");
  ASSERT_TRUE(set.chat);
  EXPECT_FALSE(set.chat->connects);
  EXPECT_EQ(readFakes(R"({"chat": {"connects": "yes"}})").fault, R"("chat.connects" must be true or false)");
}

TEST(Fakes, TheContactsSectionSetsTheStoreAndThePick) {
  Fakes none = readFakes("{}");
  EXPECT_EQ(none.devices.contactStore->authorizationStatus(), dev::ContactAuthorization::NotDetermined);
  EXPECT_FALSE(none.devices.contactStore->userPick());

  // The list mixes what may be left out: the first contact has no last name and no emails, the
  // second no first name and no numbers.
  Fakes set = readFakes(
      R"({"contacts": {"authorization": "authorized", "prompt": "accept", "save": "fails", "pick": 1,
          "pick-after": 2.5, "list": [{"firstName": "Tom", "telNums": ["1", "2"]}, {"lastName": "Lee",
          "emails": ["l@x"]}]}})");
  ASSERT_EQ(set.fault, "");
  auto& store = *set.devices.contactStore;
  EXPECT_EQ(store.authorizationStatus(), dev::ContactAuthorization::Authorized);
  // Plain texts gain a label on the way in: numbers become "mobile" and emails "home". Left-out
  // names become empty texts and left-out lists stay empty, so "telNums": ["1", "2"] gives two
  // "mobile" entries in order.
  EXPECT_EQ(store.contacts(), (std::vector<dev::Contact>{{"Tom", "", {{"mobile", "1"}, {"mobile", "2"}}, {}},
                                                         {"", "Lee", {}, {{"home", "l@x"}}}}));
  // "save": "fails" makes the call return false even though the authorization is Authorized, so a
  // failed save can be played apart from a refused permission.
  EXPECT_FALSE(store.save(dev::Contact{"A", "", {}, {}}, nullptr));
  ASSERT_TRUE(store.userPick());
  // The pick counts from 0, so 1 means the second contact, Lee.
  EXPECT_EQ(store.userPick()->contact, 1u);
  EXPECT_DOUBLE_EQ(store.userPick()->after, 2.5);
  // Cancelling is itself a pick: userPick() is set but its contact is empty. With no "pick" at
  // all, as in the empty file above, userPick() itself is unset.
  EXPECT_EQ(readFakes(R"({"contacts": {"pick": "cancel"}})").devices.contactStore->userPick()->contact,
            std::nullopt);
}

TEST(Fakes, LocationFixesGoToTheProviderThatReportsThem) {
  // The first fix names no provider and falls to System, like the last one, which names it. The
  // values also touch the limits: latitude 90, longitude -180 and time 0 are accepted.
  Fakes fakes = readFakes(
      R"({"location": {"fixes": [{"at": 1, "latitude": 39.9, "longitude": 116.4},
          {"at": 2, "latitude": -33.5, "longitude": 151, "provider": "first"},
          {"at": 2.5, "latitude": 90, "longitude": -180, "provider": "second"},
          {"at": 0, "latitude": 0, "longitude": 0, "provider": "system"}]}})");
  ASSERT_EQ(fakes.fault, "");
  ASSERT_EQ(fakes.locationFixes.size(), 4u);
  const Fakes::Provider providers[] = {Fakes::Provider::System, Fakes::Provider::First,
                                       Fakes::Provider::Second, Fakes::Provider::System};
  // Fixes keep their file order and are not sorted by time: the one at 0 seconds stays last.
  // Sorting would put it first and move the First provider's fix from index 1 to 2.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(fakes.locationFixes[i].provider, providers[i]) << i;
  EXPECT_DOUBLE_EQ(fakes.locationFixes[1].at, 2);
  EXPECT_DOUBLE_EQ(fakes.locationFixes[1].location.latitude, -33.5);
  EXPECT_DOUBLE_EQ(fakes.locationFixes[2].location.longitude, -180);

  // One message describes the whole shape whatever part of a fix is wrong. The two raw literals
  // are joined by the compiler into a single text.
  const std::string shape =
      R"("location.fixes" must be a list of {"at": seconds (0 to 3600), "latitude": -90 to 90, "longitude": )"
      R"(-180 to 180, optional "provider": "system", "first" or "second"})";
  // Each entry breaks one rule: an unknown provider, a provider that is no text, an extra key, a
  // missing longitude, a latitude just past 90, a negative time and a latitude written as text.
  for (const char* fix : {
           R"({"at": 1, "latitude": 1, "longitude": 1, "provider": "third"})",
           R"({"at": 1, "latitude": 1, "longitude": 1, "provider": 1})",
           R"({"at": 1, "latitude": 1, "longitude": 1, "speed": 1})",
           R"({"at": 1, "latitude": 1, "provider": "first"})",
           R"({"at": 1, "latitude": 90.5, "longitude": 1})",
           R"({"at": -1, "latitude": 1, "longitude": 1})",
           R"({"at": 1, "latitude": "1", "longitude": 1})",
       })
    EXPECT_EQ(readFakes(std::string(R"({"location": {"fixes": [)") + fix + "]}}").fault, shape) << fix;
}

TEST(Fakes, BiometricsGiveTheOwnersAnswerOnAnotherThread) {
  fnd::GlobalQueue queue(1);
  // Turns the callback into a plain return value, so the cases below read in order. The promise
  // carries the result together with the id of the thread that delivered it.
  auto check = [&](const Fakes& fakes) {
    std::promise<std::pair<dev::AuthenticationResult, std::thread::id>> answer;
    fakes.devices.localAuthentication->evaluate(queue, "reason", [&](dev::AuthenticationResult result) {
      answer.set_value({result, std::this_thread::get_id()});
    });
    // get() blocks this thread until the callback has set the answer. An implementation that
    // waited for this thread to deliver it would hang here.
    auto [result, thread] = answer.get_future().get();
    // An answer given directly inside evaluate() would carry this thread's own id and fail here,
    // which keeps the fake from being more convenient than the rule in the test's name.
    EXPECT_NE(thread, std::this_thread::get_id());
    return result;
  };
  Fakes none = readFakes("{}");
  EXPECT_EQ(none.devices.localAuthentication->biometryType(), dev::BiometryType::None);
  EXPECT_FALSE(check(none).success);

  // The "error" text is given on purpose beside a success: it must be accepted without a fault and
  // then dropped, which the empty errorDescription below shows.
  Fakes success = readFakes(R"({"biometrics": {"type": "face-id", "result": "success", "error": "x"}})");
  ASSERT_EQ(success.fault, "");
  EXPECT_EQ(success.devices.localAuthentication->biometryType(), dev::BiometryType::FaceID);
  EXPECT_TRUE(success.devices.localAuthentication->canEvaluateBiometrics());
  auto passed = check(success);
  EXPECT_TRUE(passed.success);
  EXPECT_EQ(passed.errorDescription, "");

  // With "result" and "error" both left out the check fails with the default text, so a test has
  // to ask for success explicitly. The next case shows the file's own text replacing that default.
  auto cancelled = check(readFakes(R"({"biometrics": {"type": "touch-id"}})"));
  EXPECT_FALSE(cancelled.success);
  EXPECT_EQ(cancelled.errorDescription, "用户取消");
  auto failed =
      check(readFakes(R"({"biometrics": {"type": "touch-id", "result": "failure", "error": "锁定"}})"));
  EXPECT_FALSE(failed.success);
  EXPECT_EQ(failed.errorDescription, "锁定");
  // A phone without biometrics fails every check, whatever the owner would answer.
  EXPECT_FALSE(check(readFakes(R"({"biometrics": {"result": "success"}})")).success);

  const std::pair<const char*, const char*> faults[] = {
      {R"({"biometrics": {"type": "iris"}})",
       R"("biometrics.type" must be one of "none", "touch-id", "face-id")"},
      {R"({"biometrics": {"result": true}})", R"("biometrics.result" must be one of "success", "failure")"},
      {R"({"biometrics": {"error": 1}})", R"("biometrics.error" must be a text)"},
      {R"({"biometrics": {"delay": 1}})", R"("biometrics" has no key "delay")"},
  };
  for (const auto& [json, fault] : faults) EXPECT_EQ(readFakes(json).fault, fault) << json;
}

TEST(Fakes, ScreenshotsAreTakenAtTheirTimes) {
  EXPECT_TRUE(readFakes("{}").screenshots.empty());
  // The times are out of order on purpose: they come back as written, unsorted, and 0 is a valid
  // time.
  Fakes fakes = readFakes(R"({"screenshots": {"at": [4, 0, 9.5]}})");
  ASSERT_EQ(fakes.fault, "");
  EXPECT_EQ(fakes.screenshots, (std::vector<double>{4, 0, 9.5}));
  // The three faults are a bare number instead of a list, a time one second past the limit, and a
  // number written as text.
  for (const char* json : {R"({"screenshots": {"at": 4}})", R"({"screenshots": {"at": [3601]}})",
                           R"({"screenshots": {"at": ["4"]}})"})
    EXPECT_EQ(readFakes(json).fault, R"("screenshots.at" must be a list of seconds (0 to 3600))") << json;
  EXPECT_EQ(readFakes(R"({"screenshots": []})").fault, R"("screenshots" must be an object)");
}

TEST(Fakes, AMalformedFileNamesItsFault) {
  // Byte positions count from 1: in the second case the closing brace where "tru" should go on is
  // byte 27, and an empty file fails at byte 1. 1e999 is well-formed JSON but too large for a
  // double, so it gets a message without a position. Words are case-sensitive, 1 does not pass for
  // true, and null is refused rather than read as a left-out key.
  const std::pair<const char*, const char*> cases[] = {
      {"", "not JSON (at byte 1)"},
      {R"({"camera": {"present": tru}})", "not JSON (at byte 27)"},
      {R"({"camera": {"present": 1e999}})", "not JSON (a number out of range)"},
      {"[]", "the file must hold one JSON object"},
      {R"({"sensors": {}})",
       R"(unknown section "sensors" (the sections are "camera", "cellular", "wifi", "contacts", "motion", "pedometer", "biometrics", "apps", "microphone", "ads", "face", "chat", "push", "location", "network", "screenshots", "peers"))"},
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
       R"(unknown section "came\nra\"" (the sections are "camera", "cellular", "wifi", "contacts", "motion", "pedometer", "biometrics", "apps", "microphone", "ads", "face", "chat", "push", "location", "network", "screenshots", "peers"))"},
      {R"({"contacts": {"list": [{"firstName": 1}]}})",
       R"("contacts.list" must be a list of objects with texts "firstName", "lastName" and lists of texts "telNums", "emails")"},
      {R"({"contacts": {"pick": -1}})",
       R"("contacts.pick" must be a contact's place in "list" (from 0) or "cancel")"},
      {R"({"contacts": {"pick-after": "soon"}})", R"("contacts.pick-after" must be seconds from 0 to 3600)"},
      {R"({"contacts": {"save": "ok"}})", R"("contacts.save" must be one of "saved", "fails")"},
  };
  // Messages are compared whole, so the wording and the order of the listed names count. A new
  // section must be added to both "unknown section" rows, and a new allowed word to the rows that
  // list the words.
  for (const auto& [json, fault] : cases) EXPECT_EQ(readFakes(json).fault, fault) << json;
}

TEST(Fakes, ThePeersSectionScriptsTheOutsideAppsAndFillsTheAlbum) {
  // An answer has two forms: an object with a "result" and further texts, as for "login", or a
  // single word for the result alone, as for "share".
  Fakes fakes = readFakes(R"({"peers": {
      "wechat": {"installed": true, "login": {"result": "success", "code": "C1"}, "share": "cancel"},
      "store": {"leftover": {"result": "success", "productId": "p", "orderId": "o"}},
      "photos": ["code.png"]}})");
  ASSERT_EQ(fakes.fault, "");
  // The section has three keys but only two are peers: "photos" is a list of files and goes to
  // fakes.photos instead of the map.
  ASSERT_EQ(fakes.peers.size(), 2u);
  const auto& wechat = fakes.peers.at("wechat");
  EXPECT_TRUE(wechat.on("installed"));
  EXPECT_EQ(wechat.answer("login").text("code"), "C1");
  EXPECT_EQ(wechat.answer("share").result, sdk::PeerAnswer::Result::Cancel);
  // The script says nothing about miniProgram, and asking for it is still allowed: it reads as the
  // result Nothing, so callers need not check for the key first.
  EXPECT_EQ(wechat.answer("miniProgram").result, sdk::PeerAnswer::Result::Nothing);
  EXPECT_EQ(fakes.peers.at("store").answer("leftover").text("orderId"), "o");
  EXPECT_EQ(fakes.photos, (std::vector<std::filesystem::path>{"code.png"}));

  // Faults inside a peer are prefixed with its path, such as "peers.qq", while an unknown peer
  // name is reported against "peers" with the keys it takes. Those keys are compared in order, so
  // a new peer changes that row.
  const std::vector<std::pair<const char*, const char*>> faults = {
      {R"({"peers": []})", R"("peers" must be an object)"},
      {R"({"peers": {"line": {}}})",
       R"("peers" has no key "line" (the keys are "wechat", "qq", "weibo", "apple", "onekey", "store", "payment-apps", "photos"))"},
      {R"({"peers": {"qq": {"pay": "success"}}})", R"("peers.qq" unknown key "pay")"},
      {R"({"peers": {"qq": {"installed": 1}}})", R"("peers.qq" "installed" is a boolean)"},
      {R"({"peers": {"weibo": {"login": "yes"}}})", R"("peers.weibo" "login": unknown answer "yes")"},
      {R"({"peers": {"photos": [""]}})", R"("peers.photos" must be an array of file paths)"},
  };
  for (const auto& [json, fault] : faults) EXPECT_EQ(readFakes(json).fault, fault) << json;
}

}  // namespace
}  // namespace qvb::app
