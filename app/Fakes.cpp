#include "app/Fakes.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "foundation/Value.h"

namespace qvb::app {

namespace {

// A name from the file, as a JSON string: quotes, line breaks and bad UTF-8
// cannot break the message it goes in.
std::string inQuotes(std::string_view s) { return fnd::toJson(fnd::Value(std::string(s))); }

// One section's keys, each read by its own function; the fault or "".
template <class Fake>
using KeyReader = std::string (*)(const fnd::Value& value, Fake& fake);

template <class Fake, std::size_t N>
std::string readKeys(std::string_view section, const fnd::Value& body,
                     const std::array<std::pair<std::string_view, KeyReader<Fake>>, N>& keys, Fake& fake) {
  if (!body.is_object()) return inQuotes(section) + " must be an object";
  for (auto it = body.begin(); it != body.end(); ++it) {
    const std::string& key = it.key();
    const fnd::Value& value = it.value();
    auto reader = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == key; });
    if (reader == keys.end()) return inQuotes(section) + " has no key " + inQuotes(key);
    if (std::string fault = reader->second(value, fake); !fault.empty())
      return inQuotes(std::string(section) + "." + key).append(" ").append(fault);
  }
  return {};
}

// A value that must be one of the table's words: its thing, or the fault
// listing the words.
template <class T, std::size_t N>
std::variant<T, std::string> readWord(const fnd::Value& value,
                                      const std::array<std::pair<std::string_view, T>, N>& words) {
  std::string all;
  for (const auto& [word, thing] : words) {
    if (value.is_string() && value.get_ref<const std::string&>() == word) return thing;
    all += (all.empty() ? "" : ", ") + inQuotes(word);
  }
  return "must be one of " + all;
}

// --- camera ---

constexpr std::array<std::pair<std::string_view, dev::CameraAuthorization>, 4> kAuthorizations{{
    {"not-determined", dev::CameraAuthorization::NotDetermined},
    {"restricted", dev::CameraAuthorization::Restricted},
    {"denied", dev::CameraAuthorization::Denied},
    {"authorized", dev::CameraAuthorization::Authorized},
}};

std::string cameraPresent(const fnd::Value& value, dev::FakeCamera& camera) {
  if (!value.is_boolean()) return "must be true or false";
  camera.setHasCamera(value.get<bool>());
  return {};
}

std::string cameraAuthorization(const fnd::Value& value, dev::FakeCamera& camera) {
  auto word = readWord(value, kAuthorizations);
  if (auto* fault = std::get_if<std::string>(&word)) return *fault;
  camera.setAuthorizationStatus(std::get<dev::CameraAuthorization>(word));
  return {};
}

std::string cameraTorch(const fnd::Value& value, dev::FakeCamera& camera) {
  if (!value.is_boolean()) return "must be true or false";
  camera.setHasTorch(value.get<bool>());
  return {};
}

std::string cameraFrames(const fnd::Value& value, dev::FakeCamera& camera) {
  if (!value.is_array()) return "must be an array of file paths";
  std::vector<std::filesystem::path> files;
  for (const auto& file : value) {
    if (!file.is_string() || file.get_ref<const std::string&>().empty())
      return "must be an array of file paths";
    files.emplace_back(file.get<std::string>());
  }
  camera.setFrameFiles(std::move(files));
  return {};
}

std::string readCamera(const fnd::Value& body, dev::Devices& devices) {
  static constexpr std::array<std::pair<std::string_view, KeyReader<dev::FakeCamera>>, 4> kKeys{{
      {"present", cameraPresent},
      {"authorization", cameraAuthorization},
      {"torch", cameraTorch},
      {"frames", cameraFrames},
  }};
  auto camera = std::make_shared<dev::FakeCamera>();
  if (std::string fault = readKeys("camera", body, kKeys, *camera); !fault.empty()) return fault;
  devices.camera = std::move(camera);
  return {};
}

// --- cellular ---

constexpr std::array<std::pair<std::string_view, dev::CellularRestriction>, 3> kRestrictions{{
    {"unknown", dev::CellularRestriction::Unknown},
    {"restricted", dev::CellularRestriction::Restricted},
    {"not-restricted", dev::CellularRestriction::NotRestricted},
}};

std::string cellularRestriction(const fnd::Value& value, dev::FakeCellularData& cellular) {
  auto word = readWord(value, kRestrictions);
  if (auto* fault = std::get_if<std::string>(&word)) return *fault;
  cellular.setRestrictedState(std::get<dev::CellularRestriction>(word));
  return {};
}

std::string readCellular(const fnd::Value& body, dev::Devices& devices) {
  static constexpr std::array<std::pair<std::string_view, KeyReader<dev::FakeCellularData>>, 1> kKeys{{
      {"restriction", cellularRestriction},
  }};
  auto cellular = std::make_shared<dev::FakeCellularData>();
  if (std::string fault = readKeys("cellular", body, kKeys, *cellular); !fault.empty()) return fault;
  devices.cellularData = std::move(cellular);
  return {};
}

// --- wifi ---

std::string wifiSsid(const fnd::Value& value, dev::FakeWiFi& wifi) {
  if (!value.is_string()) return "must be a text";
  wifi.setCurrentNetwork(dev::WiFiInfo{value.get<std::string>()});
  return {};
}

std::string readWiFi(const fnd::Value& body, dev::Devices& devices) {
  static constexpr std::array<std::pair<std::string_view, KeyReader<dev::FakeWiFi>>, 1> kKeys{{
      {"ssid", wifiSsid},
  }};
  auto wifi = std::make_shared<dev::FakeWiFi>();
  if (std::string fault = readKeys("wifi", body, kKeys, *wifi); !fault.empty()) return fault;
  devices.wifi = std::move(wifi);
  return {};
}

// --- apps (the application's, not a device's) ---

std::string readSchemes(const fnd::Value& value, bool refuses, std::vector<Fakes::InstalledApp>& apps) {
  if (!value.is_array()) return "must be a list of schemes";
  for (const auto& scheme : value) {
    if (!scheme.is_string() || scheme.get_ref<const std::string&>().empty())
      return "must be a list of schemes";
    apps.push_back({scheme.get<std::string>(), refuses});
  }
  return {};
}

std::string appsInstalled(const fnd::Value& value, std::vector<Fakes::InstalledApp>& apps) {
  return readSchemes(value, false, apps);
}

std::string appsRefusing(const fnd::Value& value, std::vector<Fakes::InstalledApp>& apps) {
  return readSchemes(value, true, apps);
}

std::string readApps(const fnd::Value& body, std::vector<Fakes::InstalledApp>& apps) {
  static constexpr std::array<std::pair<std::string_view, KeyReader<std::vector<Fakes::InstalledApp>>>, 2>
      kKeys{{
          {"installed", appsInstalled},
          {"refusing", appsRefusing},
      }};
  return readKeys("apps", body, kKeys, apps);
}

// --- microphone ---

constexpr std::array<std::pair<std::string_view, dev::RecordPermission>, 3> kRecordPermissions{{
    {"undetermined", dev::RecordPermission::Undetermined},
    {"denied", dev::RecordPermission::Denied},
    {"granted", dev::RecordPermission::Granted},
}};
constexpr std::array<std::pair<std::string_view, bool>, 2> kPromptAnswers{
    {{"accept", true}, {"refuse", false}}};

std::string microphonePermission(const fnd::Value& value, dev::FakeMicrophone& microphone) {
  auto word = readWord(value, kRecordPermissions);
  if (auto* fault = std::get_if<std::string>(&word)) return *fault;
  microphone.setRecordPermission(std::get<dev::RecordPermission>(word));
  return {};
}

std::string microphonePrompt(const fnd::Value& value, dev::FakeMicrophone& microphone) {
  auto word = readWord(value, kPromptAnswers);
  if (auto* fault = std::get_if<std::string>(&word)) return *fault;
  microphone.setPromptAnswer(std::get<bool>(word));
  return {};
}

std::string microphoneWav(const fnd::Value& value, dev::FakeMicrophone& microphone) {
  if (!value.is_string() || value.get_ref<const std::string&>().empty()) return "must be a file name";
  microphone.setWavFile(std::filesystem::absolute(value.get<std::string>()));
  return {};
}

std::string readMicrophone(const fnd::Value& body, Fakes& fakes) {
  static constexpr std::array<std::pair<std::string_view, KeyReader<dev::FakeMicrophone>>, 3> kKeys{{
      {"permission", microphonePermission},
      {"prompt", microphonePrompt},
      {"wav", microphoneWav},
  }};
  auto microphone = std::make_shared<dev::FakeMicrophone>();
  if (std::string fault = readKeys("microphone", body, kKeys, *microphone); !fault.empty()) return fault;
  fakes.devices.microphone = std::move(microphone);
  return {};
}

// --- ads ---

constexpr std::array<std::pair<std::string_view, bool>, 2> kAdLoads{{{"loaded", true}, {"failed", false}}};
constexpr std::array<std::pair<std::string_view, sdk::AdScript::Reward>, 4> kAdRewards{{
    {"verified", sdk::AdScript::Reward::Verified},
    {"unverified", sdk::AdScript::Reward::Unverified},
    {"failed", sdk::AdScript::Reward::Failed},
    {"none", sdk::AdScript::Reward::None},
}};

std::string adsLoad(const fnd::Value& value, sdk::AdScript& script) {
  auto word = readWord(value, kAdLoads);
  if (auto* fault = std::get_if<std::string>(&word)) return *fault;
  script.loads = std::get<bool>(word);
  return {};
}

std::string adsReward(const fnd::Value& value, sdk::AdScript& script) {
  auto word = readWord(value, kAdRewards);
  if (auto* fault = std::get_if<std::string>(&word)) return *fault;
  script.reward = std::get<sdk::AdScript::Reward>(word);
  return {};
}

std::string readAds(const fnd::Value& body, Fakes& fakes) {
  static constexpr std::array<std::pair<std::string_view, KeyReader<sdk::AdScript>>, 2> kKeys{{
      {"load", adsLoad},
      {"reward", adsReward},
  }};
  sdk::AdScript script;
  if (std::string fault = readKeys("ads", body, kKeys, script); !fault.empty()) return fault;
  fakes.ads = script;
  return {};
}

// --- face ---

std::string faceCodes(const fnd::Value& value, std::vector<int>& codes) {
  if (!value.is_array()) return "must be a list of codes";
  for (const auto& code : value) {
    if (!code.is_number_integer() || code.get<long long>() < 0 || code.get<long long>() > 99)
      return "must be a list of codes from 0 to 99";
    codes.push_back(static_cast<int>(code.get<long long>()));
  }
  return {};
}

std::string faceDetection(const fnd::Value& value, sdk::FaceScript& script) {
  return faceCodes(value, script.detection);
}

std::string faceLiveness(const fnd::Value& value, sdk::FaceScript& script) {
  return faceCodes(value, script.liveness);
}

std::string faceLandmarks(const fnd::Value& value, sdk::FaceScript& script) {
  if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 200)
    return "must be a whole number from 0 to 200";
  script.landmarks = static_cast<int>(value.get<long long>());
  return {};
}

std::string readFace(const fnd::Value& body, Fakes& fakes) {
  static constexpr std::array<std::pair<std::string_view, KeyReader<sdk::FaceScript>>, 3> kKeys{{
      {"detection", faceDetection},
      {"liveness", faceLiveness},
      {"landmarks", faceLandmarks},
  }};
  sdk::FaceScript script;
  if (std::string fault = readKeys("face", body, kKeys, script); !fault.empty()) return fault;
  fakes.face = script;
  return {};
}

// --- chat ---

std::string chatConnects(const fnd::Value& value, sdk::ChatScript& script) {
  if (!value.is_boolean()) return "must be true or false";
  script.connects = value.get<bool>();
  return {};
}

std::string readChat(const fnd::Value& body, Fakes& fakes) {
  static constexpr std::array<std::pair<std::string_view, KeyReader<sdk::ChatScript>>, 1> kKeys{{
      {"connects", chatConnects},
  }};
  sdk::ChatScript script;
  if (std::string fault = readKeys("chat", body, kKeys, script); !fault.empty()) return fault;
  fakes.chat = script;
  return {};
}

// --- the sections ---

using SectionReader = std::string (*)(const fnd::Value& body, dev::Devices& devices);
constexpr std::array<std::pair<std::string_view, SectionReader>, 3> kSections{{
    {"camera", readCamera},
    {"cellular", readCellular},
    {"wifi", readWiFi},
}};
// Sections that set more than a phone framework.
using FakesReader = std::string (*)(const fnd::Value& body, Fakes& fakes);
std::string readAppsSection(const fnd::Value& body, Fakes& fakes) {
  return readApps(body, fakes.installedApps);
}

constexpr std::array<std::pair<std::string_view, FakesReader>, 5> kMoreSections{{
    {"apps", readAppsSection},
    {"microphone", readMicrophone},
    {"ads", readAds},
    {"face", readFace},
    {"chat", readChat},
}};

}  // namespace

Fakes readFakes(std::string_view json) {
  Fakes out;
  fnd::Value root;
  try {
    root = fnd::Value::parse(json.begin(), json.end());
  } catch (const fnd::Value::parse_error& e) {
    // Where, not what: the library's message quotes the bytes it read.
    out.fault = "not JSON (at byte " + std::to_string(e.byte) + ")";
    return out;
  } catch (const fnd::Value::exception&) {
    // A number beyond a double's range.
    out.fault = "not JSON (a number out of range)";
    return out;
  }
  if (!root.is_object()) {
    out.fault = "the file must hold one JSON object";
    return out;
  }
  for (auto it = root.begin(); it != root.end(); ++it) {
    const std::string& name = it.key();
    const fnd::Value& body = it.value();
    auto more = std::find_if(kMoreSections.begin(), kMoreSections.end(),
                             [&](const auto& s) { return s.first == name; });
    if (more != kMoreSections.end()) {
      if (std::string fault = more->second(body, out); !fault.empty()) {
        out.fault = std::move(fault);
        return out;
      }
      continue;
    }
    auto section =
        std::find_if(kSections.begin(), kSections.end(), [&](const auto& s) { return s.first == name; });
    if (section == kSections.end()) {
      std::string known;
      for (const auto& s : kSections) known += (known.empty() ? "" : ", ") + inQuotes(s.first);
      for (const auto& s : kMoreSections) known += ", " + inQuotes(s.first);
      out.fault = "unknown section " + inQuotes(name) + " (the sections are " + known + ")";
      return out;
    }
    if (std::string fault = section->second(body, out.devices); !fault.empty()) {
      out.fault = std::move(fault);
      return out;
    }
  }
  return out;
}

}  // namespace qvb::app
