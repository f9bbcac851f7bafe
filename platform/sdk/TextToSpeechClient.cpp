/*
 * Writes down text-to-speech calls and supplies a client that speaks nothing. The service's
 * create() hands out a StandInClient with its own copy of the deliver function, so the client does
 * not depend on the service staying alive; each speak() on it is traced and then reported as
 * failed.
 */
#include "sdk/TextToSpeechClient.h"

namespace qvb::sdk {

Call TextToSpeechCalls::create(long long appId, const std::string& secretId, const std::string& secretKey) {
  return Call("tts", "create")
      .arg("appId", appId)
      .secret("secretId", secretId)
      .secret("secretKey", secretKey);
}

Call TextToSpeechCalls::speak(const std::string& text, const SpeechSettings& s) {
  return Call("tts", "speak")
      .arg("text", text)
      .arg("projectId", s.projectId)
      .arg("volume", s.volume)
      .arg("speed", s.speed)
      .arg("voiceType", s.voiceType)
      .arg("language", s.language);
}

Call TextToSpeechCalls::stop() { return Call("tts", "stop"); }

namespace {

class StandInClient final : public TextToSpeechClient {
 public:
  explicit StandInClient(Deliver deliver) : deliver_(std::move(deliver)) {}
  // The delegate can be dropped because this client raises no playback events; a failed text is
  // reported through speak()'s callback instead.
  void setDelegate(std::weak_ptr<SpeechDelegate>) override {}
  void speak(const std::string& text, const SpeechSettings& settings, Failure failure) override {
    announce(TextToSpeechCalls::speak(text, settings), StandInTextToSpeechService::kNoServiceError);
    // Calling an empty std::function would throw, so a caller without a failure callback is
    // skipped.
    if (failure) deliverWith(deliver_, [failure] { failure(StandInTextToSpeechService::kNoServiceError); });
  }
  void stop() override { announce(TextToSpeechCalls::stop()); }

 private:
  Deliver deliver_;
};

}  // namespace

std::shared_ptr<TextToSpeechClient> StandInTextToSpeechService::create(long long appId,
                                                                       const std::string& secretId,
                                                                       const std::string& secretKey) {
  announce(TextToSpeechCalls::create(appId, secretId, secretKey));
  return std::make_shared<StandInClient>(deliver_);
}

}  // namespace qvb::sdk
