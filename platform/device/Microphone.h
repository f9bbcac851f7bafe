#pragma once
// The phone's microphone: the user's permission and a capture unit that
// hands over signed 16-bit little-endian PCM buffers while it runs.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace qvb::dev {

// Whether the user lets the app record. Undetermined: never asked.
enum class RecordPermission { Undetermined, Denied, Granted };

// One capture unit. Buffers arrive on the unit's own audio thread, in order.
class AudioCapture {
 public:
  using Buffer = std::function<void(std::string_view pcm)>;
  virtual ~AudioCapture() = default;
  // Switches the unit on; buffers go to `buffer` until stop(). Any thread.
  virtual void start(Buffer buffer) = 0;
  // Switches it off; no buffer arrives once it returns. Any thread.
  virtual void stop() = 0;
  virtual bool running() const = 0;
};

class Microphone {
 public:
  virtual ~Microphone() = default;
  virtual RecordPermission recordPermission() const = 0;
  // Asks the user when undetermined; the answer comes on a thread of the
  // platform's choosing (never synchronously).
  virtual void requestRecordPermission(std::function<void(bool granted)> answer) = 0;
  // A unit for `sampleRate` Hz and `channels`; null when none can be made.
  virtual std::shared_ptr<AudioCapture> makeCapture(int sampleRate, int channels) = 0;
};

// A phone without a microphone: recording is denied and no unit exists.
class NoMicrophone final : public Microphone {
 public:
  RecordPermission recordPermission() const override { return RecordPermission::Denied; }
  void requestRecordPermission(std::function<void(bool granted)> answer) override;
  std::shared_ptr<AudioCapture> makeCapture(int, int) override { return nullptr; }
};

// Plays a WAV file (16-bit PCM) as the microphone would, at real pace, in
// buffers of 0.1 s; the file's samples are handed over once, then the unit
// goes quiet. The file's own format must match what was asked for.
class WavFileAudioCapture final : public AudioCapture {
 public:
  // nullptr when the file is missing or is no 16-bit PCM WAV of that rate
  // and channel count.
  static std::shared_ptr<WavFileAudioCapture> open(const std::filesystem::path& file, int sampleRate,
                                                   int channels);
  ~WavFileAudioCapture() override;
  void start(Buffer buffer) override;
  void stop() override;
  bool running() const override { return running_.load(); }

  // The samples' bytes of a WAV file, or nullopt for anything else.
  struct Pcm {
    int sampleRate = 0;
    int channels = 0;
    std::string samples;
  };
  static std::optional<Pcm> readWav(std::string_view bytes);

 private:
  explicit WavFileAudioCapture(Pcm pcm) : pcm_(std::move(pcm)) {}
  void join();

  Pcm pcm_;
  std::size_t position_ = 0;  // audio thread only while running
  std::atomic<bool> running_{false};
  std::mutex mutex_;
  std::thread thread_;
};

// Answers what it is told; the prompt answers `promptAnswer`, and units
// play `wavFile` (none without one).
class FakeMicrophone final : public Microphone {
 public:
  RecordPermission recordPermission() const override { return permission_; }
  void requestRecordPermission(std::function<void(bool granted)> answer) override;
  std::shared_ptr<AudioCapture> makeCapture(int sampleRate, int channels) override;

  void setRecordPermission(RecordPermission p) { permission_ = p; }
  void setPromptAnswer(bool granted) { promptAnswer_ = granted; }
  void setWavFile(std::filesystem::path file) { wavFile_ = std::move(file); }
  int prompts() const { return prompts_.load(); }

 private:
  std::atomic<RecordPermission> permission_{RecordPermission::Undetermined};
  std::atomic<bool> promptAnswer_{false};
  std::atomic<int> prompts_{0};
  std::filesystem::path wavFile_;
};

}  // namespace qvb::dev
