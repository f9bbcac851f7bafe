#pragma once
// Downloads a page asks for: pictures and videos into the photo album, and
// documents into Documents/PageFiles with a preview. Progress goes to the
// host's saveCallback as "%f" texts.

#include <filesystem>
#include <string>
#include <vector>

#include "bridge/BridgeCommands.h"

namespace qvb {

class DownloadFileCommands {
 public:
  DownloadFileCommands() = delete;

  // "DownloadFile" and "DownloadFileByPath".
  static void DownloadFile(const CommandCall& call);
  static void IOSDownloadOtherFile(const CommandCall& call);
  static void IOSDownloadShowOtherFile(const CommandCall& call);

  // Probes each address in order, holding no thread: a video goes to the
  // video download, a picture to the picture download, anything else is
  // logged and skipped. Downloads start in list order.
  static void jsSaveImageAndVideoWithArray(const CommandCall& call, std::vector<std::string> urls);
  // A document: shown when already in Documents/PageFiles, else downloaded
  // there. A name that is not a plain file name does nothing.
  static void jsSaveManyFileUrl(const CommandCall& call, const std::string& fileUrl,
                                const std::string& fileName);
  static void downloadOtherPath(const CommandCall& call, const std::filesystem::path& folder,
                                const std::string& fileName, const std::string& fileUrl);
  static void openDocxWithPath(BridgeHost& host, const std::string& path);
  // Where page documents go.
  static std::filesystem::path pageFilesFolder();
};

}  // namespace qvb
