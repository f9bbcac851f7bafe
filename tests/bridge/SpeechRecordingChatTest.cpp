// Recording, speech and chat commands: what the page receives and what the
// outside clients are asked.

#include <gtest/gtest.h>

#include "bridge/BridgeFixture.h"
#include "bridge/SpeechRecordingCommands.h"
#include "device/Microphone.h"
#include "foundation/Crypto.h"
#include "foundation/Files.h"
#include "support/sdk/FakeClients.h"
#include "ui/NavigationController.h"

namespace qvb::test {
namespace {

// A 16-bit mono WAV of `samples` samples at 48 kHz.
std::string wav(std::size_t samples) {
  // Sample i is i * 37 cut to 16 bits, low byte first, so neighbouring samples differ and lost or
  // swapped data shows. Sample 1 is 37; sample 1772 would be 65564 and wraps to 28.
  std::string pcm;
  for (std::size_t i = 0; i < samples; ++i) {
    auto v = static_cast<std::uint16_t>(i * 37);
    pcm += static_cast<char>(v & 0xFF);
    pcm += static_cast<char>(v >> 8);
  }
  // Writes the low byte first, whatever the host's byte order: le(48000, 4), which is 0xBB80,
  // gives the bytes 80 BB 00 00.
  auto le = [](std::uint32_t v, int width) {
    std::string out;
    for (int i = 0; i < width; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  // The fields depend on each other: one 16-bit channel makes 2 bytes a sample, and 48000 samples
  // of 2 bytes make the 96000 bytes a second.
  std::string fmt = le(1, 2) + le(1, 2) + le(48000, 4) + le(96000, 4) + le(2, 2) + le(16, 2);
  // The RIFF size leaves out its own 8-byte start: 14400 samples are 28800 bytes of PCM, so it
  // says 28836.
  return "RIFF" + le(static_cast<std::uint32_t>(36 + pcm.size()), 4) + "WAVE" + "fmt " + le(16, 4) + fmt +
         "data" + le(static_cast<std::uint32_t>(pcm.size()), 4) + pcm;
}

// The argument of a reply script "name('...')".
std::string argumentOf(const std::string& script) {
  // For "onChunk('QUJD')" the opening mark is at 7 and the closing one at 13, so 4 characters are
  // taken from 9. A script without an argument gives an empty string.
  auto open = script.find("('");
  auto close = script.rfind("')");
  return open == std::string::npos ? "" : script.substr(open + 2, close - open - 2);
}

class RecordingTest : public ::testing::Test {
 protected:
  RecordingTest() {
    // The fake replaces the context's microphone before a test posts its first command; tests then
    // set its permission or prompt answer through the shared pointer.
    f.tc.ctx().devices().microphone = microphone;
    EXPECT_TRUE(fnd::writeFileAtomic(dir / "voice.wav", wav(14400)));
    microphone->setWavFile(dir / "voice.wav");
  }
  void command(const std::string& name, fnd::Value body = fnd::Value::object()) {
    body["methodName"] = name;
    f.post("local_tarvex_obj", std::move(body));
  }
  // The chunks that reached `callback` until the file has been played.
  std::string decodedStream(const std::string& callback) {
    // Lives outside the predicate because the loop may call that many times; each call adds only
    // the chunks that came since the last.
    std::string pcm;
    f.tc.loop().waitUntil(
        [&] {
          const auto& scripts = f.page->evaluatedScripts();
          // The index is a member and moves on even past a script that is skipped or unreadable,
          // so no script is decoded twice.
          for (; seen < scripts.size(); ++seen) {
            const std::string& script = scripts[seen];
            if (script.rfind(callback + "(", 0) != 0) continue;
            auto once = fnd::base64Decode(argumentOf(script));
            EXPECT_TRUE(once);
            if (!once) continue;
            // Line breaks after every 64 characters, none at the end.
            for (std::size_t at = 64; at < once->size(); at += 66) EXPECT_EQ(once->substr(at, 2), "\r\n");
            EXPECT_NE(once->back(), '\n');
            std::string joined;
            // The first decoding gives base64 text broken into lines. The breaks are taken out
            // before the second, which runs chunk by chunk since each chunk is encoded on its own.
            for (char c : *once)
              if (c != '\r' && c != '\n') joined += c;
            pcm += fnd::base64Decode(joined).value_or("");
          }
          // 14400 samples of 2 bytes: the whole file has arrived. If it never does, the wait ends
          // after its limit of 10 and the caller's comparison fails.
          return pcm.size() >= 28800;
        },
        10);
    return pcm;
  }

  BridgeFixture f;
  TempDir dir;
  std::shared_ptr<dev::FakeMicrophone> microphone = std::make_shared<dev::FakeMicrophone>();
  std::size_t seen = 0;
};

TEST_F(RecordingTest, AnAcceptedPromptStreamsTheSamplesInChunksThatDecodeTwice) {
  microphone->setPromptAnswer(true);
  command("StartRecord", {{"callbackMethod", "onChunk"}});
  auto expected = dev::WavFileAudioCapture::readWav(wav(14400));
  ASSERT_TRUE(expected);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing 28800 raw bytes.
  EXPECT_TRUE(decodedStream("onChunk") == expected->samples);
  EXPECT_EQ(microphone->prompts(), 1);
}

TEST_F(RecordingTest, ADeniedMicrophoneSendsNothing) {
  microphone->setRecordPermission(dev::RecordPermission::Denied);
  command("StartRecord", {{"callbackMethod", "onChunk"}});
  // Gives a wrongly started stream a second of loop time to show itself; without it the empty
  // result would prove little.
  f.tc.loop().advance(1);
  EXPECT_TRUE(f.newScripts().empty());
  EXPECT_EQ(microphone->prompts(), 0);
}

TEST_F(RecordingTest, ASecondStartMovesTheStreamAndStopAnswersOne) {
  microphone->setRecordPermission(dev::RecordPermission::Granted);
  command("StartRecord", {{"callbackMethod", "first"}});
  command("StartRecord", {{"callbackMethod", "second"}});
  // Only scripts that call "second" are counted, so the size of the whole file must arrive under
  // the new name.
  EXPECT_EQ(decodedStream("second").size(), 28800u);
  command("StopRecord", {{"callbackMethod", "stopped"}});
  EXPECT_EQ(f.newScripts(), std::vector<std::string>{"stopped('1')"});
}

TEST(RecordingAlone, ALoneStopAnswersOneAndNoMicrophoneMeansNoChunk) {
  // A fresh fixture without RecordingTest's microphone: nothing was started, and the stop must
  // still answer '1'.
  BridgeFixture f;
  f.post("local_tarvex_obj", {{"methodName", "StopRecord"}, {"callbackMethod", "s"}});
  EXPECT_EQ(f.newScripts(), std::vector<std::string>{"s('1')"});
  f.tc.ctx().devices().microphone = std::make_shared<dev::NoMicrophone>();
  f.post("local_tarvex_obj", {{"methodName", "StartRecord"}, {"callbackMethod", "c"}});
  f.tc.loop().advance(1);
  EXPECT_TRUE(f.newScripts().empty());
}

TEST(SpeechChatTest, SpeechUsesTheConfiguredServiceAndTheVoicer) {
  BridgeFixture f(fnd::Value{{"isTTSvoice", "1"},
                             {"tx_tts_app_id", "1300"},
                             {"tx_tts_secret_id", "sid"},
                             {"tx_tts_secret_key", "skey"},
                             {"tx_tts_project_id", "7"},
                             {"isOpenMeiQiaSdk", "1"},
                             {"isBaiduAITextios", "1"}});
  auto calls = std::make_shared<sdk::CallLog>();
  // The clients are swapped before the first command, so that each request ends as a line in the
  // call log instead of leaving the process.
  f.tc.ctx().clients() = sdk::fakeClients(calls);
  f.post("local_tarvex_obj",
         {{"methodName", "SpeechSynthesis"}, {"text", "你好"}, {"callbackMethod", "tts"}});
  f.post("local_tarvex_obj", {{"methodName", "SpeechSynthesis"}, {"text", "hi"}, {"voicer", "101"}});
  // Each speech command creates its own client. Without "voicer" the voice type is 0; the string
  // "101" arrives as the number 101.
  EXPECT_EQ(calls->lines(), (std::vector<std::string>{
                                "tts create appId=1300 secretId=sid secretKey=skey",
                                "tts speak text=你好 projectId=7 volume=1 speed=0 voiceType=0 language=1",
                                "tts create appId=1300 secretId=sid secretKey=skey",
                                "tts speak text=hi projectId=7 volume=1 speed=0 voiceType=101 language=1"}));
  // The first command named a callback, yet the page is sent nothing.
  EXPECT_TRUE(f.newScripts().empty());
  EXPECT_FALSE(f.log.contains("skey"));

  // Empties the log so that the chat lines below are compared alone.
  calls->clear();
  f.post("local_tarvex_obj", {{"methodName", "OpenMQChat"}});
  f.post("local_tarvex_obj", {{"methodName", "OpenMQChat"}, {"customizedId", "c-9"}});
  f.post("local_tarvex_obj", {{"methodName", "SetHuanxin"}, {"x", 1}});
  f.post("local_tarvex_obj", {{"methodName", "jsAIRecognition"}});
  // Four commands leave two lines: a "customizedId" is added only when the page gave one, and the
  // last two commands reach no client, although "isBaiduAITextios" is "1".
  EXPECT_EQ(calls->lines(), (std::vector<std::string>{"chat open avatar=meiqia-icon",
                                                      "chat open avatar=meiqia-icon customizedId=c-9"}));
  EXPECT_TRUE(f.newScripts().empty());
  EXPECT_TRUE(f.nothingShown());
}

}  // namespace
}  // namespace qvb::test
