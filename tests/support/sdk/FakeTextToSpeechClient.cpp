/*
 * The service logs each creation and keeps every client it makes, so a test can reach the one the
 * app is using. A client logs its texts and queues their failure callbacks, while playback events
 * are sent by the test through delegate(). Service and clients write to the same log.
 */
#include "support/sdk/FakeTextToSpeechClient.h"

namespace qvb::sdk {

void FakeTextToSpeechClient::setDelegate(std::weak_ptr<SpeechDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

void FakeTextToSpeechClient::speak(const std::string& text, const SpeechSettings& settings, Failure failure) {
  log_->add(TextToSpeechCalls::speak(text, settings));
  pending_.add(std::move(failure));
}

// Stopping leaves the waiting failures queued, so fireFailure can still fail a text spoken before
// it.
void FakeTextToSpeechClient::stop() { log_->add(TextToSpeechCalls::stop()); }

bool FakeTextToSpeechClient::fireFailure(const std::string& error) {
  auto failure = pending_.take();
  if (!failure) return false;
  if (*failure) (*failure)(error);
  return true;
}

std::shared_ptr<SpeechDelegate> FakeTextToSpeechClient::delegate() {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

std::shared_ptr<TextToSpeechClient> FakeTextToSpeechService::create(long long appId,
                                                                    const std::string& secretId,
                                                                    const std::string& secretKey) {
  log_->add(TextToSpeechCalls::create(appId, secretId, secretKey));
  auto client = std::make_shared<FakeTextToSpeechClient>(log_);
  // The mutex guards only the list; the creation is already logged and the client built by now.
  std::lock_guard lock(mutex_);
  clients_.push_back(client);
  return client;
}

std::vector<std::shared_ptr<FakeTextToSpeechClient>> FakeTextToSpeechService::clients() {
  std::lock_guard lock(mutex_);
  return clients_;
}

std::shared_ptr<FakeTextToSpeechClient> FakeTextToSpeechService::lastClient() {
  std::lock_guard lock(mutex_);
  return clients_.empty() ? nullptr : clients_.back();
}

}  // namespace qvb::sdk
