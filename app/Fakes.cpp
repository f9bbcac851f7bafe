/*
 * Turns a JSON text that scripts a phone's behaviour into a Fakes value, and applies scripted
 * network changes to a running AppContext. readFakes parses the text and finds a reader for each
 * section in kMoreSections or kSections; the readers for flat sections pass their own key table to
 * readKeys, which runs one function per key. Readers report by returned text, empty meaning
 * success, and the first fault ends the whole read. A device fake joins the result only after its
 * section has been read without fault. networkChangeNamed and applyNetworkChange use the same
 * table of network words as the section reader.
 */
#include "app/Fakes.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "core/AppContext.h"
#include "device/NetworkInfo.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"

namespace qvb::app {

namespace {

// A name from the file, as a JSON string: quotes, line breaks and bad UTF-8
// cannot break the message it goes in.
std::string inQuotes(std::string_view s) { return fnd::toJson(fnd::Value(std::string(s))); }

// One section's keys, each read by its own function; the fault or "".
template <class Fake>
using KeyReader = std::string (*)(const fnd::Value& value, Fake& fake);

// Walks the keys present in the JSON, not the table, so a key left out is no fault and keeps the
// fake's default. It stops at the first fault, with the values read before it already in the fake;
// callers that build a local fake simply drop it. Since the JSON decides the order, no key's
// function may rely on another key having been read before it.
template <class Fake, std::size_t N>
std::string readKeys(std::string_view section, const fnd::Value& body,
                     const std::array<std::pair<std::string_view, KeyReader<Fake>>, N>& keys, Fake& fake) {
  // Refuses null, lists and plain values before the loop, because it.key() is only valid on an
  // object's iterator.
  if (!body.is_object()) return inQuotes(section) + " must be an object";
  for (auto it = body.begin(); it != body.end(); ++it) {
    const std::string& key = it.key();
    const fnd::Value& value = it.value();
    auto reader = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == key; });
    // An unknown key is a fault rather than being skipped, so a misspelt one shows up at once:
    // "torhc" under camera gives "camera" has no key "torhc".
    if (reader == keys.end()) return inQuotes(section) + " has no key " + inQuotes(key);
    // A key's function words only the rule that was broken; the path is put in front here. The
    // text "yes" for the camera's torch becomes "camera.torch" must be true or false.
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
  // The list of words grows while the table is searched and is thrown away on a match, so one pass
  // serves both results. For kPromptAnswers a wrong word ends as: must be one of "accept",
  // "refuse".
  std::string all;
  for (const auto& [word, thing] : words) {
    // The type is tested first because get_ref throws on a value that is not a string. The
    // comparison is exact, so "Accept" does not match "accept".
    if (value.is_string() && value.get_ref<const std::string&>() == word) return thing;
    all += (all.empty() ? "" : ", ") + inQuotes(word);
  }
  return "must be one of " + all;
}

// The user's answer to a permission prompt.
constexpr std::array<std::pair<std::string_view, bool>, 2> kPromptAnswers{
    {{"accept", true}, {"refuse", false}}};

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
  // The string alternative means no word matched. Once this return is passed, std::get of the
  // other alternative cannot throw; the other word readers follow the same pattern.
  if (auto* fault = std::get_if<std::string>(&word)) return *fault;
  camera.setAuthorizationStatus(std::get<dev::CameraAuthorization>(word));
  return {};
}

std::string cameraTorch(const fnd::Value& value, dev::FakeCamera& camera) {
  if (!value.is_boolean()) return "must be true or false";
  camera.setHasTorch(value.get<bool>());
  return {};
}

// Collects the paths in a local list and hands them over only when every entry has passed, so a
// bad entry leaves the camera's frames untouched. An empty array is accepted and sets an empty
// list; paths stay as written, relative ones included.
std::string cameraFrames(const fnd::Value& value, dev::FakeCamera& camera) {
  if (!value.is_array()) return "must be an array of file paths";
  std::vector<std::filesystem::path> files;
  for (const auto& file : value) {
    // is_string has to come first, since get_ref throws on other types.
    if (!file.is_string() || file.get_ref<const std::string&>().empty())
      return "must be an array of file paths";
    files.emplace_back(file.get<std::string>());
  }
  camera.setFrameFiles(std::move(files));
  return {};
}

// Shares the accept and refuse words with contacts and the microphone, but those take the bool as
// it is. The camera takes the status that follows the prompt, so accept becomes Authorized and
// refuse becomes Denied.
std::string cameraPrompt(const fnd::Value& value, dev::FakeCamera& camera) {
  auto word = readWord(value, kPromptAnswers);
  if (auto* fault = std::get_if<std::string>(&word)) return *fault;
  camera.setAccessAnswer(std::get<bool>(word) ? dev::CameraAuthorization::Authorized
                                              : dev::CameraAuthorization::Denied);
  return {};
}

// Shows the pattern of the device sections: build a fake, let readKeys fill it, then move it into
// devices. An empty object still installs a fake with its default settings, which differs from
// leaving the section out.
std::string readCamera(const fnd::Value& body, dev::Devices& devices) {
  static constexpr std::array<std::pair<std::string_view, KeyReader<dev::FakeCamera>>, 5> kKeys{{
      {"present", cameraPresent},
      {"authorization", cameraAuthorization},
      {"prompt", cameraPrompt},
      {"torch", cameraTorch},
      {"frames", cameraFrames},
  }};
  auto camera = std::make_shared<dev::FakeCamera>();
  if (std::string fault = readKeys("camera", body, kKeys, *camera); !fault.empty()) return fault;
  // Reached only without a fault, so devices.camera keeps its earlier value when any key is wrong.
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

// Same steps as readCamera with a single key; the table form is kept so that unknown keys are
// refused in the same way.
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
  // Any text is taken as the network's name, the empty one included; only the type is checked.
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

// --- contacts ---

constexpr std::array<std::pair<std::string_view, dev::ContactAuthorization>, 4> kContactAuthorizations{{
    {"not-determined", dev::ContactAuthorization::NotDetermined},
    {"restricted", dev::ContactAuthorization::Restricted},
    {"denied", dev::ContactAuthorization::Denied},
    {"authorized", dev::ContactAuthorization::Authorized},
}};
// The bool goes straight to setSaveFails, so it is true for the failing outcome and false for
// "saved".
constexpr std::array<std::pair<std::string_view, bool>, 2> kSaveOutcomes{{{"saved", false}, {"fails", true}}};

// The fake and what is read into it before it is set up.
struct ContactsFake {
  // A reference to the store that readContacts owns; this struct must not outlive that function's
  // shared pointer.
  dev::FakeContactStore& store;
  // Starts as no contact, with 1 as the delay in seconds. "pick" and "pick-after" each overwrite
  // one half, so either may come first.
  dev::ContactStore::Pick pick{std::nullopt, 1};
  // Set by "pick" alone. It tells a scripted cancel, where pick.contact is empty, from a file that
  // scripts no pick at all.
  bool picks = false;
};

std::string contactsAuthorization(const fnd::Value& value, ContactsFake& fake) {
  auto word = readWord(value, kContactAuthorizations);
  if (auto* fault = std::get_if<std::string>(&word)) return *fault;
  fake.store.setAuthorizationStatus(std::get<dev::ContactAuthorization>(word));
  return {};
}

std::string contactsPrompt(const fnd::Value& value, ContactsFake& fake) {
  auto word = readWord(value, kPromptAnswers);
  if (auto* fault = std::get_if<std::string>(&word)) return *fault;
  fake.store.setRequestAnswer(std::get<bool>(word));
  return {};
}

std::string contactsSave(const fnd::Value& value, ContactsFake& fake) {
  auto word = readWord(value, kSaveOutcomes);
  if (auto* fault = std::get_if<std::string>(&word)) return *fault;
  fake.store.setSaveFails(std::get<bool>(word));
  return {};
}

// A list of texts, or nullopt.
std::optional<std::vector<std::string>> textList(const fnd::Value& value) {
  // One entry of another type spoils the whole list. An empty list is valid and gives an empty
  // vector, not nullopt.
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& entry : value) {
    if (!entry.is_string()) return std::nullopt;
    out.push_back(entry.get<std::string>());
  }
  return out;
}

// Builds the complete address book before the store sees it, so a bad entry changes nothing there.
// Every key of a contact is optional: an empty object gives a contact with default fields. Faults
// inside an entry are reported with the one text in kShape, which describes the form of the whole
// list.
std::string contactsList(const fnd::Value& value, ContactsFake& fake) {
  const char* kShape =
      "must be a list of objects with texts \"firstName\", \"lastName\" and lists of texts \"telNums\", "
      "\"emails\"";
  if (!value.is_array()) return kShape;
  std::vector<dev::Contact> contacts;
  for (const auto& entry : value) {
    if (!entry.is_object()) return kShape;
    dev::Contact contact;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      const std::string& key = it.key();
      if (key == "firstName" || key == "lastName") {
        // The conditional picks the member to assign to, so both names share one type check.
        if (!it.value().is_string()) return kShape;
        (key == "firstName" ? contact.givenName : contact.familyName) = it.value().get<std::string>();
      } else if (key == "telNums" || key == "emails") {
        auto list = textList(it.value());
        if (!list) return kShape;
        // Each text becomes a labelled entry, since the file gives no labels: telephone numbers
        // are marked mobile and e-mail addresses home. The order of the list is kept.
        for (auto& text : *list)
          (key == "telNums" ? contact.phoneNumbers : contact.emailAddresses)
              .push_back({key == "telNums" ? dev::contactLabel::kMobile : dev::contactLabel::kHome, text});
      } else {
        // A key outside the four is refused too, so a misspelt "telNum" is not lost without
        // notice.
        return kShape;
      }
    }
    contacts.push_back(std::move(contact));
  }
  fake.store.setContacts(std::move(contacts));
  return {};
}

// Records the choice in fake.pick and leaves the store alone, because the delay may still be to
// come; readContacts passes both on together.
std::string contactsPick(const fnd::Value& value, ContactsFake& fake) {
  // Comparing a Value with a text is false for values of other types, so no type check is needed
  // before it.
  if (value == "cancel") {
    fake.pick.contact = std::nullopt;
  } else if (value.is_number_unsigned()) {
    // Only whole numbers without a minus sign get here: 0 is the first contact, while -1 and 1.0
    // fall through to the fault.
    fake.pick.contact = value.get<std::size_t>();
  } else {
    return "must be a contact's place in \"list\" (from 0) or \"cancel\"";
  }
  // Set for "cancel" as well, as cancelling is also a scripted answer.
  fake.picks = true;
  return {};
}

// A delay given without "pick" is checked and stored but has no effect, because readContacts hands
// over the pick only when picks is set.
std::string contactsPickAfter(const fnd::Value& value, ContactsFake& fake) {
  // Written as not at least 0, so that a NaN would be refused too. Both ends are allowed: 0 and
  // 3600 pass.
  if (!value.is_number() || !(value.get<double>() >= 0) || value.get<double>() > 3600)
    return "must be seconds from 0 to 3600";
  fake.pick.after = value.get<double>();
  return {};
}

std::string readContacts(const fnd::Value& body, dev::Devices& devices) {
  static constexpr std::array<std::pair<std::string_view, KeyReader<ContactsFake>>, 6> kKeys{{
      {"authorization", contactsAuthorization},
      {"prompt", contactsPrompt},
      {"list", contactsList},
      {"save", contactsSave},
      {"pick", contactsPick},
      {"pick-after", contactsPickAfter},
  }};
  auto store = std::make_shared<dev::FakeContactStore>();
  ContactsFake fake{*store};
  if (std::string fault = readKeys("contacts", body, kKeys, fake); !fault.empty()) return fault;
  // Has to wait until readKeys is done, when choice and delay are both final. With "pick": 2 and
  // "pick-after": 0.5 the store gets place 2 after 0.5 seconds; with "pick": 2 alone the delay
  // stays at 1.
  if (fake.picks) store->setUserPick(fake.pick);
  devices.contactStore = std::move(store);
  return {};
}

// --- motion ---

std::string motionSamples(const fnd::Value& value, dev::MotionSensor sensor, dev::FakeMotionManager& motion) {
  // Shared by both sensors; the caller names the one whose samples are set. The samples replace
  // nothing until the whole list has passed.
  const char* kShape = "must be a non-empty list of [x, y, z] numbers";
  // Unlike the lists of contacts or steps, an empty one is a fault here.
  if (!value.is_array() || value.empty()) return kShape;
  std::vector<dev::MotionSample> samples;
  for (const auto& entry : value) {
    // Exactly three numbers are needed, which also makes the fixed indexes 0, 1 and 2 below valid.
    if (!entry.is_array() || entry.size() != 3) return kShape;
    for (const auto& axis : entry)
      if (!axis.is_number()) return kShape;
    samples.push_back({entry[0].get<double>(), entry[1].get<double>(), entry[2].get<double>()});
  }
  motion.setSamples(sensor, std::move(samples));
  return {};
}

// A KeyReader has no room for the sensor, so each key gets this thin function that adds it.
std::string motionGyro(const fnd::Value& value, dev::FakeMotionManager& motion) {
  return motionSamples(value, dev::MotionSensor::Gyro, motion);
}

std::string motionAccelerometer(const fnd::Value& value, dev::FakeMotionManager& motion) {
  return motionSamples(value, dev::MotionSensor::Accelerometer, motion);
}

std::string readMotion(const fnd::Value& body, dev::Devices& devices) {
  static constexpr std::array<std::pair<std::string_view, KeyReader<dev::FakeMotionManager>>, 2> kKeys{{
      {"gyro", motionGyro},
      {"accelerometer", motionAccelerometer},
  }};
  auto motion = std::make_shared<dev::FakeMotionManager>();
  if (std::string fault = readKeys("motion", body, kKeys, *motion); !fault.empty()) return fault;
  devices.motionManager = std::move(motion);
  return {};
}

// --- pedometer ---

std::string pedometerSteps(const fnd::Value& value, dev::FakePedometer& pedometer) {
  const char* kShape =
      "must be a list of objects with \"ago\" (seconds before the start, 0 to 10 days) and \"count\" "
      "(0 to 1000000 steps)";
  // An empty list passes and sets no steps; only the type is refused here.
  if (!value.is_array()) return kShape;
  // Read once, before the loop, so all entries count back from the same moment and their distances
  // stay exact: "ago" 60 and 120 lie one minute apart, however long the loop takes.
  auto now = std::chrono::system_clock::now();
  std::vector<dev::FakePedometer::Steps> steps;
  for (const auto& entry : value) {
    // Exactly two keys here, together with the check that both named ones are present, rules out
    // any further key.
    if (!entry.is_object() || entry.size() != 2) return kShape;
    const fnd::Value* ago = fnd::member(entry, "ago");
    const fnd::Value* count = fnd::member(entry, "count");
    // The null checks must stay first, as a missing key comes back as a null pointer. "ago" may
    // have a fraction; "count" must be a whole number.
    if (!ago || !count || !ago->is_number() || !count->is_number_integer()) return kShape;
    double seconds = ago->get<double>();
    long n = count->get<long>();
    // 864000 is 10 days of 86400 seconds, and both ends of each range pass. The range for seconds
    // is written so that a NaN fails it.
    if (!(seconds >= 0 && seconds <= 864000) || n < 0 || n > 1000000) return kShape;
    // The seconds are held as a double, so they need a cast to the clock's own tick before they
    // can be taken from a time point; anything finer than a tick is cut off.
    steps.push_back({now - std::chrono::duration_cast<std::chrono::system_clock::duration>(
                               std::chrono::duration<double>(seconds)),
                     n});
  }
  pedometer.setSteps(std::move(steps));
  return {};
}

std::string readPedometer(const fnd::Value& body, dev::Devices& devices) {
  static constexpr std::array<std::pair<std::string_view, KeyReader<dev::FakePedometer>>, 1> kKeys{{
      {"steps", pedometerSteps},
  }};
  auto pedometer = std::make_shared<dev::FakePedometer>();
  if (std::string fault = readKeys("pedometer", body, kKeys, *pedometer); !fault.empty()) return fault;
  devices.pedometer = std::move(pedometer);
  return {};
}

// --- location ---

constexpr std::array<std::pair<std::string_view, dev::LocationAuthorization>, 5> kLocationAuthorizations{{
    {"not-determined", dev::LocationAuthorization::NotDetermined},
    {"restricted", dev::LocationAuthorization::Restricted},
    {"denied", dev::LocationAuthorization::Denied},
    {"always", dev::LocationAuthorization::AuthorizedAlways},
    {"when-in-use", dev::LocationAuthorization::AuthorizedWhenInUse},
}};

// Lets the section's keys reach two places: the manager, still private to readLocation, and the
// list of fixes, which already belongs to the result.
struct LocationFake {
  dev::FakeLocationManager& manager;
  std::vector<Fakes::Fix>& fixes;
};

std::string locationServices(const fnd::Value& value, LocationFake& fake) {
  if (!value.is_boolean()) return "must be true or false";
  fake.manager.setLocationServicesEnabled(value.get<bool>());
  return {};
}

std::string locationAuthorization(const fnd::Value& value, LocationFake& fake) {
  auto word = readWord(value, kLocationAuthorizations);
  if (auto* fault = std::get_if<std::string>(&word)) return *fault;
  fake.manager.setAuthorizationStatus(std::get<dev::LocationAuthorization>(word));
  return {};
}

// The answer to this prompt is one of the five statuses, not accept or refuse, since consent can
// be given as "always" or as "when-in-use".
std::string locationPrompt(const fnd::Value& value, LocationFake& fake) {
  auto word = readWord(value, kLocationAuthorizations);
  if (auto* fault = std::get_if<std::string>(&word)) return *fault;
  fake.manager.setAnswer(std::get<dev::LocationAuthorization>(word));
  return {};
}

// Seconds from the start: a number from 0 to an hour.
bool readAt(const fnd::Value* at, double& seconds) {
  // Takes a pointer so that callers can pass a lookup's result as it is; a missing key then counts
  // as a bad value.
  if (!at || !at->is_number()) return false;
  seconds = at->get<double>();
  // Both ends are allowed. The number has already been written to seconds when this is false, so
  // the caller must use the result and drop its target on a fault.
  return seconds >= 0 && seconds <= 3600;
}

constexpr std::array<std::pair<std::string_view, Fakes::Provider>, 3> kProviders{{
    {"system", Fakes::Provider::System},
    {"first", Fakes::Provider::First},
    {"second", Fakes::Provider::Second},
}};

// Turns each entry into a Fix and appends it in the file's order, without sorting by time. Any
// fault inside an entry is reported with the whole expected form.
std::string locationFixes(const fnd::Value& value, LocationFake& fake) {
  const char* kShape =
      "must be a list of {\"at\": seconds (0 to 3600), \"latitude\": -90 to 90, \"longitude\": -180 to 180, "
      "optional \"provider\": \"system\", \"first\" or \"second\"}";
  if (!value.is_array()) return kShape;
  for (const auto& entry : value) {
    if (!entry.is_object()) return kShape;
    Fakes::Fix fix;
    const fnd::Value* provider = fnd::member(entry, "provider");
    // With the presence checks below this fixes the exact set of keys: three without a provider,
    // four with one. An entry with "at", "latitude", "longitude" and "speed" has four keys but no
    // provider, so it is refused.
    if (entry.size() != (provider ? 4u : 3u)) return kShape;
    if (provider) {
      auto word = readWord(*provider, kProviders);
      // readWord's own message is dropped for kShape, which already lists the provider words.
      if (std::holds_alternative<std::string>(word)) return kShape;
      fix.provider = std::get<Fakes::Provider>(word);
    }
    const fnd::Value* lat = fnd::member(entry, "latitude");
    const fnd::Value* lon = fnd::member(entry, "longitude");
    // Order matters: the null checks on lat and lon must come before their type checks.
    if (!readAt(fnd::member(entry, "at"), fix.at) || !lat || !lon || !lat->is_number() || !lon->is_number())
      return kShape;
    fix.location = {lat->get<double>(), lon->get<double>()};
    // The negated form also refuses a NaN. The limits themselves pass, so latitude 90 with
    // longitude -180 is valid.
    if (!(std::abs(fix.location.latitude) <= 90) || !(std::abs(fix.location.longitude) <= 180)) return kShape;
    // Appended directly to the result, so fixes read before a later faulty entry remain there
    // beside the fault text.
    fake.fixes.push_back(fix);
  }
  return {};
}

// Takes the whole Fakes because it fills both a device and the list of fixes. On a fault the
// manager is dropped, but the fixes already appended stay.
std::string readLocation(const fnd::Value& body, Fakes& fakes) {
  static constexpr std::array<std::pair<std::string_view, KeyReader<LocationFake>>, 4> kKeys{{
      {"services", locationServices},
      {"authorization", locationAuthorization},
      {"prompt", locationPrompt},
      {"fixes", locationFixes},
  }};
  auto manager = std::make_shared<dev::FakeLocationManager>();
  LocationFake fake{*manager, fakes.locationFixes};
  if (std::string fault = readKeys("location", body, kKeys, fake); !fault.empty()) return fault;
  fakes.devices.locationManager = std::move(manager);
  return {};
}

// --- network ---

constexpr std::array<std::pair<std::string_view, std::optional<fnd::Reachability::Status>>, 4>
    kNetworkStatuses{{
        {"wifi", fnd::Reachability::Status::ReachableViaWiFi},
        {"wwan", fnd::Reachability::Status::ReachableViaWWAN},
        {"none", fnd::Reachability::Status::NotReachable},
        {"machine", std::nullopt},
    }};

// The way back from status to word, used for the trace. An empty status matches the table's
// "machine" row, as two empty optionals compare equal; the last return serves a status that has no
// row.
std::string networkWord(const std::optional<fnd::Reachability::Status>& status) {
  for (const auto& [word, named] : kNetworkStatuses)
    if (named == status) return std::string(word);
  return "machine";
}

// As for the location, the info stays private until the section is read, while the changes go
// straight into the result's list.
struct NetworkFake {
  dev::FakeNetworkInfo& info;
  std::vector<Fakes::NetworkChange>& changes;
};

std::string networkRadio(const fnd::Value& value, NetworkFake& fake) {
  if (!value.is_string()) return "must be a text";
  fake.info.setRadioAccessTechnology(value.get<std::string>());
  return {};
}

std::string networkCarrier(const fnd::Value& value, NetworkFake& fake) {
  if (!value.is_string()) return "must be a text";
  fake.info.setCarrierName(value.get<std::string>());
  return {};
}

// Reads the scripted changes in the file's order. "at" and "status" are required; "radio" and
// "carrier" are optional, and one that is left out keeps its default in the change.
std::string networkChanges(const fnd::Value& value, NetworkFake& fake) {
  const char* kShape =
      "must be a list of {\"at\": seconds (0 to 3600), \"status\": \"wifi\", \"wwan\", \"none\" or "
      "\"machine\", and optional texts \"radio\", \"carrier\"}";
  if (!value.is_array()) return kShape;
  for (const auto& entry : value) {
    if (!entry.is_object()) return kShape;
    Fakes::NetworkChange change;
    // Going through all keys finds unknown ones without a count. A radio or carrier that is not a
    // text fails its condition and ends in the same last branch as an unknown key.
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      const std::string& key = it.key();
      if (key == "at") {
        if (!readAt(&it.value(), change.at)) return kShape;
      } else if (key == "status") {
        auto word = readWord(it.value(), kNetworkStatuses);
        // Tests for the string alternative, not for an empty status: "machine" gives an empty
        // optional, which is a valid result.
        if (std::holds_alternative<std::string>(word)) return kShape;
        change.status = std::get<std::optional<fnd::Reachability::Status>>(word);
      } else if ((key == "radio" || key == "carrier") && it.value().is_string()) {
        (key == "radio" ? change.radio : change.carrier) = it.value().get<std::string>();
      } else {
        return kShape;
      }
    }
    // The loop sees only the keys that are there, so the required two are checked after it.
    if (!entry.contains("at") || !entry.contains("status")) return kShape;
    fake.changes.push_back(change);
  }
  return {};
}

std::string readNetwork(const fnd::Value& body, Fakes& fakes) {
  static constexpr std::array<std::pair<std::string_view, KeyReader<NetworkFake>>, 3> kKeys{{
      {"radio", networkRadio},
      {"carrier", networkCarrier},
      {"changes", networkChanges},
  }};
  auto info = std::make_shared<dev::FakeNetworkInfo>();
  NetworkFake fake{*info, fakes.networkChanges};
  if (std::string fault = readKeys("network", body, kKeys, fake); !fault.empty()) return fault;
  fakes.devices.networkInfo = std::move(info);
  return {};
}

// --- biometrics ---

constexpr std::array<std::pair<std::string_view, dev::BiometryType>, 3> kBiometryTypes{{
    {"none", dev::BiometryType::None},
    {"touch-id", dev::BiometryType::TouchID},
    {"face-id", dev::BiometryType::FaceID},
}};
constexpr std::array<std::pair<std::string_view, bool>, 2> kBiometricResults{
    {{"success", true}, {"failure", false}}};

// The fake and the owner's answer, set once both keys are read.
struct BiometricsFake {
  dev::FakeLocalAuthentication& fake;
  // The answer when the section gives neither "result" nor "error": a failure with the text for a
  // cancel by the user. A "result" of failure alone keeps this text.
  dev::AuthenticationResult result{false, "用户取消"};
};

std::string biometricsType(const fnd::Value& value, BiometricsFake& fake) {
  auto word = readWord(value, kBiometryTypes);
  if (auto* fault = std::get_if<std::string>(&word)) return *fault;
  fake.fake.setBiometryType(std::get<dev::BiometryType>(word));
  return {};
}

// Changes only the success half; the text is settled in readBiometrics, because "error" may be
// read before or after this key.
std::string biometricsResult(const fnd::Value& value, BiometricsFake& fake) {
  auto word = readWord(value, kBiometricResults);
  if (auto* fault = std::get_if<std::string>(&word)) return *fault;
  fake.result.success = std::get<bool>(word);
  return {};
}

std::string biometricsError(const fnd::Value& value, BiometricsFake& fake) {
  if (!value.is_string()) return "must be a text";
  fake.result.errorDescription = value.get<std::string>();
  return {};
}

std::string readBiometrics(const fnd::Value& body, dev::Devices& devices) {
  static constexpr std::array<std::pair<std::string_view, KeyReader<BiometricsFake>>, 3> kKeys{{
      {"type", biometricsType},
      {"result", biometricsResult},
      {"error", biometricsError},
  }};
  auto authentication = std::make_shared<dev::FakeLocalAuthentication>();
  BiometricsFake fake{*authentication};
  if (std::string fault = readKeys("biometrics", body, kKeys, fake); !fault.empty()) return fault;
  // A success carries no error text, so both the default text and one given under "error" are
  // removed. This needs the final result and therefore follows readKeys; done in a key's function,
  // it would depend on the order of the keys.
  if (fake.result.success) fake.result.errorDescription.clear();
  authentication->setResult(fake.result);
  devices.localAuthentication = std::move(authentication);
  return {};
}

// --- screenshots ---

std::string screenshotsAt(const fnd::Value& value, std::vector<double>& times) {
  const char* kShape = "must be a list of seconds (0 to 3600)";
  if (!value.is_array()) return kShape;
  for (const auto& entry : value) {
    double at = 0;
    // readAt takes a pointer for lookups that may fail; here it is the address of the entry and
    // never null.
    if (!readAt(&entry, at)) return kShape;
    times.push_back(at);
  }
  return {};
}

std::string readScreenshots(const fnd::Value& body, Fakes& fakes) {
  static constexpr std::array<std::pair<std::string_view, KeyReader<std::vector<double>>>, 1> kKeys{{
      {"at", screenshotsAt},
  }};
  // Fills the result's list directly, with no fake between. The times keep the file's order, and
  // those read before a fault stay in the list.
  return readKeys("screenshots", body, kKeys, fakes.screenshots);
}

// --- apps (the application's, not a device's) ---

std::string readSchemes(const fnd::Value& value, bool refuses, std::vector<Fakes::InstalledApp>& apps) {
  // Serves both keys of the section and appends to one common list, where the flag tells the two
  // kinds apart. Repeated schemes are kept as separate entries.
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

// These apps join the same list as the installed ones, with the flag set to true.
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
  // Only an empty name or another type is refused here; whether the file exists is not looked at.
  if (!value.is_string() || value.get_ref<const std::string&>().empty()) return "must be a file name";
  // Resolved against the working directory at the time of reading, so a later change of directory
  // does not move the file.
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

// --- push ---

constexpr std::array<std::pair<std::string_view, unsigned>, 3> kNotificationTypes{{
    {"alert", sdk::PushClient::kAlert},
    {"badge", sdk::PushClient::kBadge},
    {"sound", sdk::PushClient::kSound},
}};

struct PushFake {
  // Starts with the script's own defaults, which remain for keys the section leaves out.
  sdk::PushScript script;
  // Empty when "notifications" is missing, and 0 when its list is empty. The two must stay
  // distinct: nothing was said, or no type is allowed.
  std::optional<unsigned> allowed;
};

std::string pushRegistrationId(const fnd::Value& value, PushFake& fake) {
  if (!value.is_string()) return "must be a text";
  fake.script.registrationId = value.get<std::string>();
  return {};
}

std::string pushResult(const fnd::Value& value, PushFake& fake) {
  // Checked as long long before the narrower read below; a million either way fits a long even
  // where that has 32 bits. Negative codes are allowed.
  if (!value.is_number_integer() || value.get<long long>() < -1000000 || value.get<long long>() > 1000000)
    return "must be a whole number (0 success)";
  fake.script.code = value.get<long>();
  return {};
}

std::string pushNotifications(const fnd::Value& value, PushFake& fake) {
  if (!value.is_array()) return "must be a list of \"alert\", \"badge\" or \"sound\"";
  // Gathered in a local value, so fake.allowed stays unset if an entry is bad.
  unsigned types = 0;
  for (const auto& entry : value) {
    auto word = readWord(entry, kNotificationTypes);
    // The extra word makes clear that the fault lies within the list: "push.notifications" entries
    // must be one of "alert", "badge", "sound".
    if (auto* fault = std::get_if<std::string>(&word)) return "entries " + *fault;
    // The constants are combined as bits, so ["alert", "sound"] gives kAlert | kSound, and naming
    // a type twice changes nothing.
    types |= std::get<unsigned>(word);
  }
  fake.allowed = types;
  return {};
}

std::string readPush(const fnd::Value& body, Fakes& fakes) {
  static constexpr std::array<std::pair<std::string_view, KeyReader<PushFake>>, 3> kKeys{{
      {"registration-id", pushRegistrationId},
      {"result", pushResult},
      {"notifications", pushNotifications},
  }};
  PushFake fake;
  if (std::string fault = readKeys("push", body, kKeys, fake); !fault.empty()) return fault;
  // Script and allowed types are stored together after a read without fault; an empty section
  // still stores a script with its defaults.
  fakes.push = fake.script;
  fakes.notificationTypes = fake.allowed;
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

// Fills a local script and copies it into the result only on success, so a faulty section leaves
// fakes.ads as it was. readFace and readChat work the same way.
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
  // Used for detection and liveness alike. Codes are appended in the file's order, repeats
  // included, and an empty list is valid.
  if (!value.is_array()) return "must be a list of codes";
  for (const auto& code : value) {
    // The range is tested on the wide type, before the cast to int, so a huge number cannot wrap
    // into the range from 0 to 99.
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
  // Tested as long long for the same reason as the face codes: the cast to int below must only see
  // small values.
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
  // The copy happens after all three keys have passed; codes gathered before a fault vanish with
  // the local script.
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

// --- peers ---

// The outside apps a "peers" section scripts: each client's request kinds
// and switches.
struct PeerClient {
  // Both the key in the JSON and the key in fakes.peers, so renaming it changes the file's format
  // and the lookup together.
  std::string_view name;
  // A plain function pointer, called only when this client's section is read, not when the table
  // is built.
  const std::vector<std::string>& (*kinds)();
  // Handed to PeerScript::read beside the kinds; clients without switches pass an empty list.
  std::vector<std::string> switches;
};

// Built on the first call and then shared, since vectors in the rows keep it from being a
// constexpr table like the others. The order shows only in the message that lists the known keys.
const std::vector<PeerClient>& peerClients() {
  static const std::vector<PeerClient> clients{
      {"wechat", sdk::ScriptedWeChatClient::kinds, {"installed"}},
      {"qq", sdk::ScriptedQQClient::kinds, {"installed"}},
      {"weibo", sdk::ScriptedWeiboClient::kinds, {}},
      {"apple", sdk::ScriptedAppleSignInClient::kinds, {"available"}},
      {"onekey", sdk::ScriptedOneKeyLoginClient::kinds, {"mobileData"}},
      {"store", sdk::ScriptedStoreClient::kinds, {"canMakePayments"}},
      {"payment-apps", sdk::ScriptedPaymentAppsClient::kinds, {}},
  };
  return clients;
}

// Does not use readKeys, because here the keys name whole clients, whose bodies need that client's
// kinds and switches. Clients read before a fault stay in fakes.peers.
std::string readPeers(const fnd::Value& body, Fakes& fakes) {
  if (!body.is_object()) return "\"peers\" must be an object";
  for (auto it = body.begin(); it != body.end(); ++it) {
    const std::string& key = it.key();
    // Quoted as one path, so that odd characters in the key are escaped before any message uses
    // it.
    const std::string where = inQuotes("peers." + key);
    // Photos are a plain list of files with no client behind them, so they are handled before the
    // client table is searched.
    if (key == "photos") {
      if (!it->is_array()) return where + " must be an array of file paths";
      for (const auto& file : *it) {
        if (!file.is_string() || file.get_ref<const std::string&>().empty())
          return where + " must be an array of file paths";
        fakes.photos.emplace_back(file.get<std::string>());
      }
      continue;
    }
    const auto& clients = peerClients();
    auto client = std::find_if(clients.begin(), clients.end(), [&](const auto& c) { return c.name == key; });
    if (client == clients.end()) {
      std::string known;
      for (const auto& c : clients) known += inQuotes(c.name) + ", ";
      // Each known name was added with a trailing comma, and "photos", which is not in the table,
      // closes the list.
      return "\"peers\" has no key " + inQuotes(key) + " (the keys are " + known + "\"photos\")";
    }
    std::string fault;
    auto script = sdk::PeerScript::read(*it, client->kinds(), client->switches, fault);
    // An empty result means the script was refused and fault holds the reason, which gets the
    // client's path in front.
    if (!script) {
      std::string out = where;
      out += " ";
      out += fault;
      return out;
    }
    fakes.peers[key] = std::move(*script);
  }
  return {};
}

// --- the sections ---

using SectionReader = std::string (*)(const fnd::Value& body, dev::Devices& devices);
// Readers here see only the devices and cannot touch the rest of the result. The array's size must
// match its rows: a larger one would add rows with an empty name and a null function, and an empty
// section name would match those.
constexpr std::array<std::pair<std::string_view, SectionReader>, 7> kSections{{
    {"camera", readCamera},
    {"cellular", readCellular},
    {"wifi", readWiFi},
    {"contacts", readContacts},
    {"motion", readMotion},
    {"pedometer", readPedometer},
    {"biometrics", readBiometrics},
}};
// Sections that set more than a phone framework.
using FakesReader = std::string (*)(const fnd::Value& body, Fakes& fakes);
// Adapts readApps, which takes only the list of apps, to the signature that the table needs.
std::string readAppsSection(const fnd::Value& body, Fakes& fakes) {
  return readApps(body, fakes.installedApps);
}

// Searched before kSections, so a name placed in both tables would always end up here. A new
// section goes into exactly one of them, depending on whether its reader needs more than the
// devices.
constexpr std::array<std::pair<std::string_view, FakesReader>, 10> kMoreSections{{
    {"apps", readAppsSection},
    {"microphone", readMicrophone},
    {"ads", readAds},
    {"face", readFace},
    {"chat", readChat},
    {"push", readPush},
    {"location", readLocation},
    {"network", readNetwork},
    {"screenshots", readScreenshots},
    {"peers", readPeers},
}};

}  // namespace

// Never reports bad input by a parse exception: the caller has to look at fault first. When it is
// set, the result may already hold the sections read before the faulty one. An empty object is
// valid and leaves everything at its defaults.
Fakes readFakes(std::string_view json) {
  Fakes out;
  fnd::Value root;
  // parse_error derives from exception, so its handler must stay first; the general one would
  // otherwise take it and the byte position would be lost.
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
  // Valid JSON may also be a list or a single value; those have no section names for the loop to
  // read.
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
    // Neither table knows the name. The message lists both tables, so a new section shows up in it
    // without further work.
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

// Makes a change from a single word, with only the status set. "machine" gives a change whose
// status is empty, while an unknown word gives no change at all; callers must test the outer
// optional.
std::optional<Fakes::NetworkChange> networkChangeNamed(std::string_view word) {
  for (const auto& [name, status] : kNetworkStatuses)
    if (name == word) {
      Fakes::NetworkChange change;
      change.status = status;
      return change;
    }
  return std::nullopt;
}

// Puts radio and carrier in place first and the status last, because setting the status can notify
// observers, who should then find the new values.
void applyNetworkChange(AppContext& ctx, const Fakes::NetworkChange& change) {
  // Gives null when the context holds another kind of network info. Radio and carrier are then
  // passed over, but the status is still forced.
  auto info = std::dynamic_pointer_cast<dev::FakeNetworkInfo>(ctx.devices().networkInfo);
  // An unset radio leaves the one from an earlier change standing; the carrier below follows the
  // same rule.
  if (info && change.radio) info->setRadioAccessTechnology(change.radio);
  if (info && change.carrier) info->setCarrierName(change.carrier);
  fnd::trace("fake network " + networkWord(change.status) +
             (change.radio ? " " + *change.radio : std::string()));
  auto& reach = ctx.reachability();
  // An empty status, the word "machine", removes the forced one. This must come before the post
  // below, whose payload reads currentStatus and has to show the new state.
  reach.setForcedStatus(change.status);
  // The helper tells its own observers only while its notifier runs; pages
  // watch whichever helper reports, so the change is told anyway.
  if (!reach.notifierRunning())
    ctx.notificationCenter().post(
        fnd::Reachability::kNetworkReachabilityChangedNotification, reach.notificationObject(),
        fnd::Value{{"status", fnd::Reachability::statusName(reach.currentStatus())}});
}

}  // namespace qvb::app
