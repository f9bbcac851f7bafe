#pragma once
// qvb-app's --fakes FILE: the platform's fakes for one run, as one JSON
// object. Each member is a section for one phone framework; the members of
// a section set its fake. A framework without a section keeps its default,
// a phone without it.
//
//   {
//     "camera": {
//       "present": true,          // a boolean; the phone has a camera (default false)
//       "authorization": "denied", // "not-determined" (default), "restricted",
//                                  // "denied" or "authorized"
//       "prompt": "refuse",       // the user's answer when asked: "accept" (default)
//                                 // or "refuse"
//       "torch": true,            // a boolean; the camera has a torch (default false)
//       "frames": ["a.png", "b.jpg"] // PNG or JPEG files (paths from the current
//                                 // folder) the camera shows in turn, looping;
//                                 // without them a session delivers no frame
//     },
//     "cellular": {
//       "restriction": "restricted" // whether the user forbade cellular data for
//                                   // the app: "unknown" (default), "restricted"
//                                   // or "not-restricted"
//     },
//     "wifi": {
//       "ssid": "Office"          // the joined network's name; without it (or
//                                 // without the section) no Wi-Fi information
//     },
//     "apps": {
//       "installed": ["weixin", "ucbrowser"], // schemes an installed app answers
//                                             // (default none; the app may ask
//                                             // about those its Info.plist lists)
//       "refusing": ["alipay"]                // installed, but refuses every opening
//     },
//     "microphone": {
//       "permission": "granted",  // "undetermined" (default), "denied" or "granted"
//       "prompt": "accept",       // the user's answer to the prompt: "accept" or
//                                 // "refuse" (default)
//       "wav": "voice.wav"        // a 48 kHz mono 16-bit WAV the microphone plays
//                                 // once, at real pace (default: no sound unit)
//     },
//     "contacts": {
//       "authorization": "authorized", // "not-determined" (default), "restricted",
//                                      // "denied" or "authorized"
//       "prompt": "accept",       // the user's answer to the request: "accept" or
//                                 // "refuse" (default)
//       "list": [{"firstName": "Tom", "lastName": "Lee", "telNums": ["138"],
//                 "emails": ["t@x.cn"]}], // the store's contacts, in order (default none)
//       "save": "fails",          // "saved" (default) or "fails": every save fails
//       "pick": 0,                // what the user does in a contact picker: a
//                                 // contact's place in "list" or "cancel"
//                                 // (default: nothing, the picker stays open)
//       "pick-after": 1.5         // seconds after the picker showed (default 1)
//     },
//     "location": {
//       "services": true,         // a boolean; location services on (default false)
//       "authorization": "when-in-use", // "not-determined" (default), "restricted",
//                                 // "denied", "always" or "when-in-use"
//       "prompt": "when-in-use",  // the user's answer to a request: one of the
//                                 // above (default: no answer)
//       "fixes": [{"at": 3, "latitude": 39.915, "longitude": 116.404,
//                  "provider": "first"}]
//                                 // at `at` seconds the device moves there and
//                                 // "system" (default: the phone's own services),
//                                 // "first" or "second" (a map provider's client,
//                                 // in the provider's coordinates) tells whoever
//                                 // listens then
//     },
//     "biometrics": {
//       "type": "touch-id",       // "none" (default), "touch-id" or "face-id"
//       "result": "success",      // the owner's answer to every check: "success"
//                                 // or "failure" (default), given on another thread
//       "error": "用户取消"        // a failure's description (default "用户取消")
//     },
//     "screenshots": {
//       "at": [4, 9.5]            // seconds at which the user takes a screenshot
//     },
//     "network": {
//       "radio": "LTE", "carrier": "CMCC", // the SIM's radio and carrier (default no SIM)
//       "changes": [{"at": 2, "status": "wwan", "radio": "LTE"}]
//                                 // at `at` seconds the network becomes "wifi",
//                                 // "wwan", "none" or "machine" (the machine's own
//                                 // again; radio, carrier optional)
//     },
//     "motion": {                // samples played in turn, looping, one per update
//       "gyro": [[0.1, 0, 0]],    // rad/s; without it: no gyroscope
//       "accelerometer": [[0, 0, -1]] // g; without it: no accelerometer
//     },                          // (without the section: the machine's IIO sensors, if any)
//     "pedometer": {
//       "steps": [{"ago": 600, "count": 120}] // steps taken that many seconds
//                                 // before the start (a query counts its window)
//     },                          // (without the section: no step counter)
//     "push": {
//       "registration-id": "1a0018970a", // the device's identifier (default none)
//       "result": 0,              // result code of tag and alias changes (default 0)
//       "notifications": ["alert", "badge"] // types the user allows (default none)
//     },
//     "ads": {                    // both advertising networks
//       "load": "loaded",         // "loaded" (default) or "failed"
//       "reward": "verified"      // a shown rewarded video's verdict: "verified"
//                                 // (default), "unverified", "failed" or "none"
//     },
//     "face": {                   // the face detection and liveness library
//       "detection": [6, 9, 0],   // codes answered to the capture screens'
//                                 // frames in turn, the last repeating (0: a
//                                 // face, whose frame is the "bestImage")
//       "liveness": [20, 27, 0],  // the same for the liveness screen
//       "landmarks": 72           // points a success carries (0 to 200)
//     },
//     "chat": {                   // the customer-service chat
//       "connects": true          // set-up reaches the service (default true;
//                                 // false fails as with no network)
//     },
//     "peers": {                  // the outside apps; one without a key keeps
//                                 // its stand-in (not installed, fails, refuses);
//                                 // WeChat, Weibo and QQ answer through the
//                                 // app's return address (app/PeerApps.h)
//       "wechat": {"installed": true, "login": {"result": "success", "code": "C1"},
//                  "share": "success", "miniProgram": "cancel"},
//       "qq": {"installed": true, "login": {"result": "success", "openid": "O",
//              "accessToken": "T"}, "userInfo": "success", "share": "failure",
//              "incrAuth": {"result": "success", "permissions": ["get_vip_info"]}},
//                                 // "incrAuth": QQ wants more permissions before
//                                 // the user information; a failure's "reason"
//                                 // is 1 (unknown) or else no network
//       "weibo": {"login": "success", "share": "success"},
//       "apple": {"available": true, "signIn": {"result": "success", "user": "U"}},
//       "onekey": {"mobileData": true, "setup": "success", "login": "success"},
//       "store": {"canMakePayments": true, "products": "success",
//                 "purchase": {"result": "success", "receipt": "R"},
//                 "restore": "success",
//                 "leftover": {"result": "success", "productId": "p", "orderId": "o"}},
//                                 // "leftover": a purchase of an earlier launch
//       "payment-apps": {"alipay": "success", "wxpay": "cancel", "wxpost": "failure",
//                        "uppay": "nothing"},
//                                 // an answer: "success", "cancel", "failure",
//                                 // "nothing" (no answer ever) or an object of
//                                 // "result" and the success's values
//       "photos": ["code.png"]    // PNG or JPEG files put in the photo album
//                                 // before the start, oldest first
//     }                           // (camera frames: the "camera" section)
//   }
//
// Any other text is a fault that names itself: not JSON, a root that is not
// an object, an unknown section or key, a value of the wrong kind or word.
// The README shows the same format; a new section is one entry of the table
// in Fakes.cpp.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/Devices.h"
#include "foundation/Reachability.h"
#include "sdk/AppleSignInClient.h"
#include "sdk/FaceLibrary.h"
#include "sdk/OneKeyLoginClient.h"
#include "sdk/PaymentAppsClient.h"
#include "sdk/QQClient.h"
#include "sdk/ScriptedAdNetworkClient.h"
#include "sdk/ScriptedChatClient.h"
#include "sdk/ScriptedPushClient.h"
#include "sdk/StoreClient.h"
#include "sdk/WeChatClient.h"
#include "sdk/WeiboClient.h"

namespace qvb {
class AppContext;
}

namespace qvb::app {

struct Fakes {
  // The defaults with the file's fakes in place.
  dev::Devices devices = dev::Devices::defaults();
  // Other apps on the phone, by the scheme each answers.
  struct InstalledApp {
    std::string scheme;
    bool refuses = false;
  };
  std::vector<InstalledApp> installedApps;
  // The advertising networks' script; nullopt keeps the stand-ins.
  std::optional<sdk::AdScript> ads;
  // The face library's script; nullopt keeps the stand-in (no face).
  std::optional<sdk::FaceScript> face;
  // The chat's script; nullopt keeps the stand-in (no network).
  std::optional<sdk::ChatScript> chat;
  // The push service's script and the notification types the user allows;
  // nullopt keeps the stand-in and none allowed.
  std::optional<sdk::PushScript> push;
  std::optional<unsigned> notificationTypes;
  // What happens on the run loop's clock, seconds after the start: the
  // device moves, the network changes.
  // Who reports a fix: the phone's own location services or one of the two
  // map providers' clients.
  enum class Provider { System, First, Second };
  struct Fix {
    double at = 0;
    dev::Location location;
    Provider provider = Provider::System;
  };
  std::vector<Fix> locationFixes;
  struct NetworkChange {
    double at = 0;
    // nullopt: the machine's own network again.
    std::optional<fnd::Reachability::Status> status;
    std::optional<std::string> radio;
    std::optional<std::string> carrier;
  };
  std::vector<NetworkChange> networkChanges;
  // When the user takes a screenshot.
  std::vector<double> screenshots;
  // The outside apps' scripts by client name ("wechat", "qq", "weibo",
  // "apple", "onekey", "store", "payment-apps"); a client without one keeps
  // its stand-in.
  std::map<std::string, sdk::PeerScript> peers;
  // Pictures put in the photo album before the start.
  std::vector<std::filesystem::path> photos;
  // Empty when the file was read.
  std::string fault;
};

Fakes readFakes(std::string_view json);

// A network word ("wifi", "wwan", "none", "machine") as a change's status;
// nothing for any other word.
std::optional<Fakes::NetworkChange> networkChangeNamed(std::string_view word);

// The phone's network becomes the change's and is told as the phone tells
// it; traced `fake network WORD [RADIO]`.
void applyNetworkChange(AppContext& ctx, const Fakes::NetworkChange& change);

}  // namespace qvb::app
