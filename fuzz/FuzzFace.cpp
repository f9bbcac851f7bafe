// Fuzzes what servers send the face and album features: a face cloud reply
// as the face commands read it (any bytes give a "code,message" or nothing,
// never a crash), and the first bytes the album download takes for a
// picture.

#include <cstddef>
#include <cstdint>
#include <string>

#include "bridge/FaceCommands.h"
#include "services/download/DownLoaderManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string reply(reinterpret_cast<const char*>(data), size);
  for (bool silent : {true, false}) {
    auto text = qvb::FaceCommands::searchReply(std::nullopt, reply, silent);
    if (!silent && !text) __builtin_trap();  // an account check always answers
    if (text && text->find(',') == std::string::npos) __builtin_trap();
  }
  (void)qvb::DownLoaderManager::contentTypeForImageData(reply);
  return 0;
}
