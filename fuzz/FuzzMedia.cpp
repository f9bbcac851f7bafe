// Fuzzes the readers of media bytes from outside: a server's "moov" box
// read by the video probe, and the WAV file qvb-app's fake microphone plays.
// Any bytes give an answer without reading past them; a WAV's samples are
// whole 16-bit values.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "device/MediaProbe.h"
#include "device/Microphone.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)qvb::dev::MediaProbe::moovHasVideoTrack(bytes);
  auto wav = qvb::dev::WavFileAudioCapture::readWav(bytes);
  if (wav && (wav->samples.size() % 2 != 0 || wav->samples.size() > size)) __builtin_trap();
  return 0;
}
