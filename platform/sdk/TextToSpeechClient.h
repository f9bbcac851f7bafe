#pragma once
// The cloud text-to-speech service: a client made per use with the app's
// credentials, spoken to with settings, reporting its playback to a delegate.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

class FakeTextToSpeechClient final : public TextToSpeechClient {
 public:
  explicit FakeTextToSpeechClient(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  void setDelegate(std::weak_ptr<SpeechDelegate> delegate) override;
  void speak(const std::string& text, const SpeechSettings& settings, Failure failure) override;
  void stop() override;
  // Fails the oldest text not yet failed; false when none waits.
  bool fireFailure(const std::string& error);
  // The delegate, for a test to send playback events; null without one.
  std::shared_ptr<SpeechDelegate> delegate();

 private:
  std::shared_ptr<CallLog> log_;
  std::mutex mutex_;
  std::weak_ptr<SpeechDelegate> delegate_;
  std::deque<Failure> pending_;
};

class FakeTextToSpeechService final : public TextToSpeechService {
 public:
  explicit FakeTextToSpeechService(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  std::shared_ptr<TextToSpeechClient> create(long long appId, const std::string& secretId,
                                             const std::string& secretKey) override;
  // The clients made so far, oldest first; null when none.
  std::vector<std::shared_ptr<FakeTextToSpeechClient>> clients();
  std::shared_ptr<FakeTextToSpeechClient> lastClient();

 private:
  std::shared_ptr<CallLog> log_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<FakeTextToSpeechClient>> clients_;
};

}  // namespace qvb::sdk
