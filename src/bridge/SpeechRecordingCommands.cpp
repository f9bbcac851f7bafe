/*
 * Streams microphone audio to a page as text chunks and has the cloud speech client speak a page's
 * text. The capture unit, speech client, log delegate and callback names live in the host's
 * BridgeState, so later commands find what earlier ones left there. Audio goes from the capture
 * callback through chunkText to the run loop, which replies to the page. Each command that does
 * work first locks the host and ends quietly if it is gone.
 */
#include "bridge/SpeechRecordingCommands.h"

#include "bridge/BridgeHost.h"
#include "core/AppContext.h"
#include "core/GetPlist.h"
#include "device/Microphone.h"
#include "foundation/Crypto.h"
#include "foundation/Log.h"
#include "sdk/TextToSpeechClient.h"

namespace qvb {

namespace {

constexpr int kSampleRate = 48000;
constexpr int kChannels = 1;

// Switches the unit on (making it on first use); each buffer goes to the
// "StartRecord" callback current when its reply runs. Main thread.
void startRecord(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  AppContext& ctx = AppContext::current();
  BridgeState& state = host->bridgeState();
  if (!state.audioCapture) {
    state.audioCapture = ctx.devices().microphone->makeCapture(kSampleRate, kChannels);
    if (!state.audioCapture) {
      fnd::log("audio capture unit could not be made");
      return;
    }
  }
  // A repeated start while recording leaves the unit alone; only the callback name, already
  // replaced by StartRecord, changes.
  if (state.audioCapture->running()) return;
  state.audioCapture->start([call, &loop = ctx.runLoop()](std::string_view pcm) {
    // Encoded on the audio thread; the reply, in capture order, on the main one.
    loop.post([call, text = SpeechRecordingCommands::chunkText(pcm)] {
      // The host is locked again because it may have gone between the post and this run; the chunk
      // is then dropped.
      if (auto h = call.lockHost()) call.replyTo(h->bridgeState().startRecordCallback, text);
    });
  });
}

// Logs what the speech client tells.
class SpeechLog final : public sdk::SpeechDelegate {
 public:
  void onPlayStart() override { fnd::log("onTTSPlayStart"); }
  void onPlayWait() override { fnd::log("onTTSPlayWait"); }
  void onPlayContinue() override { fnd::log("onTTSPlayContinue"); }
  void onPlayResume() override { fnd::log("onTTSPlayResume"); }
  void onPlayStop() override { fnd::log("onTTSPlayStop"); }
  void onPlayEnd() override { fnd::log("onTTSPlayEnd"); }
};

long long configInteger(std::string_view key) { return fnd::integerValue(GetPlist::getObjectFormKey(key)); }
std::string configText(std::string_view key) { return fnd::textOrEmpty(GetPlist::getObjectFormKey(key)); }

}  // namespace

std::string SpeechRecordingCommands::chunkText(std::string_view pcm) {
  // The inner text has line breaks, the outer has none, so a reader must decode twice. For
  // example, 96 bytes become 128 characters, two lines of 64, which are then encoded again.
  return fnd::base64Encode(fnd::base64EncodeLines(pcm));
}

void SpeechRecordingCommands::StartRecord(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  // Stored before the permission check, so it is in place by the time the first chunk's reply
  // looks it up.
  host->bridgeState().startRecordCallback = call.callbackMethod();
  AppContext& ctx = AppContext::current();
  auto& microphone = *ctx.devices().microphone;
  switch (microphone.recordPermission()) {
    case dev::RecordPermission::Granted:
      startRecord(call);
      break;
    case dev::RecordPermission::Undetermined:
      // The answer comes on a platform thread; the unit starts on the main one.
      microphone.requestRecordPermission([call, &loop = ctx.runLoop()](bool granted) {
        if (granted) loop.post([call] { startRecord(call); });
      });
      break;
    case dev::RecordPermission::Denied:
      // As with a refused request, nothing starts and no reply is sent.
      break;
  }
}

void SpeechRecordingCommands::StopRecord(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  host->bridgeState().stopRecordCallback = call.callbackMethod();
  // The stopped unit stays in the state for the next start. The reply below is sent even if no
  // unit was ever made.
  if (host->bridgeState().audioCapture) host->bridgeState().audioCapture->stop();
  call.replyTo(host->bridgeState().stopRecordCallback, "1");
}

void SpeechRecordingCommands::SpeechSynthesis(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  BridgeState& state = host->bridgeState();
  auto& service = AppContext::current().clients().textToSpeech;
  if (service) {
    // Each call replaces the client with one built from the current configuration; without a
    // service, a client already in the state is used.
    state.speechClient = service->create(configInteger("tx_tts_app_id"), configText("tx_tts_secret_id"),
                                         configText("tx_tts_secret_key"));
  }
  if (state.speechClient) {
    if (!state.speechDelegate) state.speechDelegate = std::make_shared<SpeechLog>();
    state.speechClient->setDelegate(state.speechDelegate);
    sdk::SpeechSettings settings;
    settings.projectId = configInteger("tx_tts_project_id");
    settings.volume = 1;
    settings.speed = 0;
    settings.voiceType = static_cast<int>(fnd::integerValue(fnd::member(call.body, "voicer")));
    settings.language = 1;
    state.speechClient->speak(call.textForm("text").value_or(""), settings,
                              [](const std::string& error) { fnd::log("输出错误信息" + error); });
  }
  state.IflyMSCCallback = call.callbackMethod();
}

void SpeechRecordingCommands::jsAIRecognition(const CommandCall&) {}

}  // namespace qvb
