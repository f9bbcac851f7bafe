#pragma once
// The cloud text-to-speech service: a client made per use with the app's
// credentials, spoken to with settings, reporting its playback to a delegate.

#include <functional>
#include <memory>
#include <string>

#include "sdk/Call.h"

namespace qvb::sdk {

struct SpeechSettings {
  long long projectId = 0;
  int volume = 1;
  int speed = 0;
  int voiceType = 0;
  int language = 1;
};

// Playback events, from a thread of the client's choosing.
class SpeechDelegate {
 public:
  virtual ~SpeechDelegate() = default;
  virtual void onPlayStart() {}
  virtual void onPlayWait() {}
  virtual void onPlayContinue() {}
  virtual void onPlayResume() {}
  virtual void onPlayStop() {}
  virtual void onPlayEnd() {}
  virtual void onPlayProgress(const std::string& word, long index) {}
};

class TextToSpeechClient {
 public:
  using Failure = std::function<void(const std::string& error)>;
  virtual ~TextToSpeechClient() = default;
  // Kept weakly.
  virtual void setDelegate(std::weak_ptr<SpeechDelegate> delegate) = 0;
  // `failure` is called, later, only when the text cannot be spoken.
  virtual void speak(const std::string& text, const SpeechSettings& settings, Failure failure) = 0;
  virtual void stop() = 0;
};

class TextToSpeechService {
 public:
  virtual ~TextToSpeechService() = default;
  virtual std::shared_ptr<TextToSpeechClient> create(long long appId, const std::string& secretId,
                                                     const std::string& secretKey) = 0;
};

// How each call is written down, by the stand-in and the recording fake
// alike.
struct TextToSpeechCalls {
  static Call create(long long appId, const std::string& secretId, const std::string& secretKey);
  static Call speak(const std::string& text, const SpeechSettings& settings);
  static Call stop();
};

// Without a network the cloud cannot be reached: every text fails.
class StandInTextToSpeechService final : public TextToSpeechService {
 public:
  static constexpr const char* kNoServiceError = "text-to-speech service unreachable: no network";
  explicit StandInTextToSpeechService(Deliver deliver = {}) : deliver_(std::move(deliver)) {}
  std::shared_ptr<TextToSpeechClient> create(long long appId, const std::string& secretId,
                                             const std::string& secretKey) override;

 private:
  Deliver deliver_;
};

}  // namespace qvb::sdk
