/*
 * Passes the page's push and motion commands to the push client, the pedometer and the shared
 * motion sensor object, and replies with what they report. Push and step count completions go
 * through replyOnMain, which moves the reply to the main run loop. Sensor samples are replied
 * straight from their block, again and again until the matching stop command. Commands that lack a
 * needed value end without a reply.
 */
#include "bridge/PushMotionCommands.h"

#include <chrono>

#include "bridge/BridgeHost.h"
#include "core/AppContext.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "services/device/AccelerometerGyro.h"
#include "ui/Application.h"

namespace qvb {

namespace {

AppContext& ctx() { return AppContext::current(); }
sdk::PushClient& push() { return *ctx().clients().push; }

// The texts between commas; a text without one is a set of one.
std::set<std::string> tagSet(const std::string& tag) {
  std::set<std::string> tags;
  std::size_t from = 0;
  for (std::size_t comma; (comma = tag.find(',', from)) != std::string::npos; from = comma + 1)
    tags.insert(tag.substr(from, comma - from));
  // The rest after the last comma is a tag too: "a,b,a" gives the two tags "a" and "b", while "a,"
  // gives "a" and an empty one.
  tags.insert(tag.substr(from));
  return tags;
}

// A completion of the push client's, replied from the main thread.
void replyOnMain(const CommandCall& call, std::optional<std::string> param) {
  // The call and the text are held by the posted task, since the completion that made them has
  // returned by the time it runs.
  ctx().runLoop().post([call, param = std::move(param)] { call.reply(param); });
}

// The coordinates are written as quoted strings, so the page has to convert them before it
// calculates with them.
std::string sampleText(float x, float y, float z) {
  return "{\"x\":\"" + fnd::formatFixed(x) + "\",\"y\":\"" + fnd::formatFixed(y) + "\",\"z\":\"" +
         fnd::formatFixed(z) + "\"}";
}

}  // namespace

void PushMotionCommands::registerPushTag(const CommandCall& call) {
  // Without a tag there is nothing to add: the text "(null)" would become a
  // tag on the push server.
  auto tag = call.textForm("tag");
  if (!tag) return;
  // Adding keeps the tags the device already has, whereas deletePushTags replaces the whole set.
  // The page gets the result code as text.
  push().addTags(tagSet(*tag), 0, [call](long code, const std::set<std::string>&, long seq) {
    fnd::log("哈哈哈" + std::to_string(code) + " " + std::to_string(seq));
    replyOnMain(call, std::to_string(code));
  });
}

void PushMotionCommands::deletePushTags(const CommandCall& call) {
  // Without a tag the device keeps no tags.
  auto tag = call.textForm("tag");
  // The given tags become the device's entire set: with "a,b" any tag other than these two is gone
  // afterwards.
  push().setTags(
      tag ? tagSet(*tag) : std::set<std::string>{}, 0,
      [call](long code, const std::set<std::string>&, long) { replyOnMain(call, std::to_string(code)); });
}

void PushMotionCommands::pushMsg(const CommandCall& call) {
  // One enabled notification type is enough for "1"; "0" means that none is enabled.
  call.reply(ui::Application::shared().currentUserNotificationTypes() != 0 ? "1" : "0");
}

void PushMotionCommands::GetRegistrationID(const CommandCall& call) {
  push().registrationID([call](long code, const std::string& registrationId) {
    fnd::log("resCode : " + std::to_string(code) + ",registrationID: " + registrationId);
    // An empty identifier is logged with its code but not replied, so the page's callback never
    // receives an empty text from here.
    if (!registrationId.empty()) replyOnMain(call, registrationId);
  });
}

void PushMotionCommands::SetJPushAlias(const CommandCall& call) {
  auto alias = call.text("alias");
  // An absent alias and an empty one both end here, leaving the current alias as it is and the
  // page without a reply.
  if (!alias || alias->empty()) return;
  push().setAlias(*alias, 123,
                  [call](long code, const std::string&, long) { replyOnMain(call, std::to_string(code)); });
}

void PushMotionCommands::GetStepCount(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  auto& pe = host->bridgeState().pe;
  if (!pe) pe = ctx().devices().pedometer;
  // The day starts at local midnight by the calendar, whole seconds.
  auto now = std::chrono::system_clock::now();
  auto from = std::chrono::time_point_cast<std::chrono::seconds>(dev::startOfLocalDay(now));
  // The range runs from midnight to now, so a query at 15:30 counts fifteen and a half hours. The
  // handler is given the global queue, which is why its reply goes through replyOnMain.
  pe->queryPedometerData(from, now, ctx().globalQueue(),
                         [call](const std::optional<dev::PedometerData>& data, const std::string&) {
                           // No data (no counter, no permission): the page reads (null).
                           std::optional<std::string> steps;
                           if (data) steps = std::to_string(data->numberOfSteps);
                           replyOnMain(call, steps);
                         });
}

void PushMotionCommands::StartGyro(const CommandCall& call) {
  // The sensor object is shared with the accelerometer commands, and the interval is set on it
  // before the updates start.
  auto& motion = AccelerometerGyro::sharedGravity();
  motion.setTimeInterval(0.1F);
  motion.startGyroUpdatesBlock([call](float x, float y, float z) { call.reply(sampleText(x, y, z)); });
}

void PushMotionCommands::StopGyro(const CommandCall&) { AccelerometerGyro::sharedGravity().stopGyro(); }

void PushMotionCommands::StartAccelerate(const CommandCall& call) {
  auto& motion = AccelerometerGyro::sharedGravity();
  motion.setTimeInterval(0.1F);
  motion.startAccelerometerUpdatesBlock(
      [call](float x, float y, float z) { call.reply(sampleText(x, y, z)); });
}

void PushMotionCommands::StopAccelerate(const CommandCall&) {
  // Ends the accelerometer alone; the gyroscope has its own stop call on the same object.
  AccelerometerGyro::sharedGravity().stopAccelerometer();
}

}  // namespace qvb
