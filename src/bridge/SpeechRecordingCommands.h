#pragma once
// Recording from the microphone as a stream of encoded chunks, and text
// spoken by the cloud speech service.

#include <string>
#include <string_view>

#include "bridge/BridgeCommands.h"

namespace qvb {

class SpeechRecordingCommands {
 public:
  SpeechRecordingCommands() = delete;

  static void StartRecord(const CommandCall& call);
  static void StopRecord(const CommandCall& call);
  static void SpeechSynthesis(const CommandCall& call);
  // Only its gate: nothing runs.
  static void jsAIRecognition(const CommandCall& call);

  // A buffer's reply: base64, in one line, of its base64 in 64-character
  // CR LF lines.
  static std::string chunkText(std::string_view pcm);
};

}  // namespace qvb
