/*
 * Plays a WAV file as microphone input and answers permission requests. makeCapture opens the file
 * through readWav and gets a capture only if rate and channel count match the request. After
 * start, a thread of the capture's own hands the samples to the buffer callback in pieces of a
 * tenth of a second, until stop or the end of the samples.
 */
#include "device/Microphone.h"

#include <chrono>
#include <cstdint>
#include <optional>

#include "foundation/Files.h"
#include "foundation/Log.h"

namespace qvb::dev {

namespace {

// The answer comes from another thread, as the platform's does.
void answerLater(std::function<void(bool)> answer, bool granted) {
  if (!answer) return;
  // Nothing waits for this thread, so whatever `answer` captures must stay valid until it has run.
  std::thread([answer = std::move(answer), granted] { answer(granted); }).detach();
}

std::uint32_t littleEndian(std::string_view b, std::size_t at, std::size_t width) {
  std::uint32_t v = 0;
  // Goes from the last byte down to the first: 44 AC 00 00 in hex gives 44100. The result holds 32
  // bits, so width is at most 4.
  for (std::size_t i = width; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

}  // namespace

void NoMicrophone::requestRecordPermission(std::function<void(bool granted)> answer) {
  answerLater(std::move(answer), false);
}

std::optional<WavFileAudioCapture::Pcm> WavFileAudioCapture::readWav(std::string_view b) {
  if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return std::nullopt;
  std::optional<Pcm> pcm;
  bool format = false;
  // The condition leaves room for a chunk's 8-byte header, so body never passes the end and the
  // subtraction below cannot wrap.
  for (std::size_t at = 12; at + 8 <= b.size();) {
    std::string_view id = b.substr(at, 4);
    std::size_t size = littleEndian(b, at + 4, 4);
    std::size_t body = at + 8;
    if (size > b.size() - body) size = b.size() - body;  // a cut file keeps what it has
    if (id == "fmt " && size >= 16) {
      // Only format tag 1 (plain PCM) with 16 bits per sample is taken; another format rejects the
      // whole file.
      if (littleEndian(b, body, 2) != 1 || littleEndian(b, body + 14, 2) != 16) return std::nullopt;
      pcm = Pcm{
          static_cast<int>(littleEndian(b, body + 4, 4)), static_cast<int>(littleEndian(b, body + 2, 2)), {}};
      format = true;
    } else if (id == "data" && format) {
      // An odd last byte is dropped so that only whole 16-bit samples remain.
      pcm->samples = std::string(b.substr(body, size - size % 2));
      return pcm;
    }
    // RIFF pads chunks to an even length: a body of 5 bytes at 20 puts the next chunk at 26.
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

std::shared_ptr<WavFileAudioCapture> WavFileAudioCapture::open(const std::filesystem::path& file,
                                                               int sampleRate, int channels) {
  auto bytes = fnd::readFile(file);
  auto pcm = bytes ? readWav(*bytes) : std::nullopt;
  if (!pcm || pcm->sampleRate != sampleRate || pcm->channels != channels) {
    fnd::log("microphone: " + file.filename().string() + " is no " + std::to_string(sampleRate) + " Hz " +
             std::to_string(channels) + "-channel 16-bit WAV");
    return nullptr;
  }
  return std::shared_ptr<WavFileAudioCapture>(new WavFileAudioCapture(std::move(*pcm)));
}

WavFileAudioCapture::~WavFileAudioCapture() { stop(); }

void WavFileAudioCapture::join() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void WavFileAudioCapture::start(Buffer buffer) {
  std::lock_guard lock(mutex_);
  // The flag stays set when the samples run out, so a new start takes effect only after a stop.
  // position_ is not reset here; playback goes on from where it was.
  if (running_.exchange(true)) return;
  join();
  // Bytes in a tenth of a second: 16000 Hz with one channel gives 1600 * 1 * 2 = 3200.
  std::size_t chunk =
      static_cast<std::size_t>(pcm_.sampleRate / 10) * static_cast<std::size_t>(pcm_.channels) * 2;
  thread_ = std::thread([this, buffer = std::move(buffer), chunk] {
    auto next = std::chrono::steady_clock::now();
    while (running_.load() && position_ < pcm_.samples.size()) {
      std::string_view part = std::string_view(pcm_.samples).substr(position_, chunk);
      position_ += part.size();
      if (buffer) buffer(part);
      // The deadline advances from the previous one, not from now, so time spent in the callback
      // does not add up as drift.
      next += std::chrono::milliseconds(100);
      std::this_thread::sleep_until(next);
    }
  });
}

void WavFileAudioCapture::stop() {
  std::lock_guard lock(mutex_);
  // Cleared before the join; otherwise the join would last until the whole file had played.
  running_.store(false);
  join();
}

void FakeMicrophone::requestRecordPermission(std::function<void(bool granted)> answer) {
  ++prompts_;
  // Only the first request decides; later ones repeat the kept permission, though each counts in
  // prompts_.
  if (permission_.load() == RecordPermission::Undetermined)
    permission_.store(promptAnswer_.load() ? RecordPermission::Granted : RecordPermission::Denied);
  answerLater(std::move(answer), permission_.load() == RecordPermission::Granted);
}

std::shared_ptr<AudioCapture> FakeMicrophone::makeCapture(int sampleRate, int channels) {
  if (wavFile_.empty()) return nullptr;
  return WavFileAudioCapture::open(wavFile_, sampleRate, channels);
}

}  // namespace qvb::dev
