#pragma once
// The cloud text-to-speech service and its clients, recording their calls;
// the test fails texts and sends playback events to the delegate.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/TextToSpeechClient.h"
#include "support/sdk/CallLog.h"

namespace qvb::sdk {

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
  Pending<Failure> pending_;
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
