#include "sdk/TextToSpeechClient.h"

namespace qvb::sdk {

namespace {

Call createCall(long long appId, const std::string& secretId, const std::string& secretKey) {
  return Call("tts", "create")
      .arg("appId", appId)
      .secret("secretId", secretId)
      .secret("secretKey", secretKey);
}

Call speakCall(const std::string& text, const SpeechSettings& s) {
  return Call("tts", "speak")
      .arg("text", text)
      .arg("projectId", s.projectId)
      .arg("volume", s.volume)
      .arg("speed", s.speed)
      .arg("voiceType", s.voiceType)
      .arg("language", s.language);
}

class StandInClient final : public TextToSpeechClient {
 public:
  explicit StandInClient(Deliver deliver) : deliver_(std::move(deliver)) {}
  void setDelegate(std::weak_ptr<SpeechDelegate>) override {}
  void speak(const std::string& text, const SpeechSettings& settings, Failure failure) override {
    announce(speakCall(text, settings), StandInTextToSpeechService::kNoServiceError);
    if (failure) deliverWith(deliver_, [failure] { failure(StandInTextToSpeechService::kNoServiceError); });
  }
  void stop() override { announce(Call("tts", "stop")); }

 private:
  Deliver deliver_;
};

}  // namespace

std::shared_ptr<TextToSpeechClient> StandInTextToSpeechService::create(long long appId,
                                                                       const std::string& secretId,
                                                                       const std::string& secretKey) {
  announce(createCall(appId, secretId, secretKey));
  return std::make_shared<StandInClient>(deliver_);
}

void FakeTextToSpeechClient::setDelegate(std::weak_ptr<SpeechDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

void FakeTextToSpeechClient::speak(const std::string& text, const SpeechSettings& settings, Failure failure) {
  log_->add(speakCall(text, settings).clear());
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(failure));
}

void FakeTextToSpeechClient::stop() { log_->add(Call("tts", "stop").clear()); }

bool FakeTextToSpeechClient::fireFailure(const std::string& error) {
  std::unique_lock lock(mutex_);
  if (pending_.empty()) return false;
  auto failure = std::move(pending_.front());
  pending_.pop_front();
  lock.unlock();
  if (failure) failure(error);
  return true;
}

std::shared_ptr<SpeechDelegate> FakeTextToSpeechClient::delegate() {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

std::shared_ptr<TextToSpeechClient> FakeTextToSpeechService::create(long long appId,
                                                                    const std::string& secretId,
                                                                    const std::string& secretKey) {
  log_->add(createCall(appId, secretId, secretKey).clear());
  auto client = std::make_shared<FakeTextToSpeechClient>(log_);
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
