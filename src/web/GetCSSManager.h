#pragma once
// The style sheet and script the builder platform pushes into every page.
// The version check stores the platform's "inject" description under the
// user default "cssDic"; this downloads the announced files and serves their
// decoded text, and serves the two library scripts of the app bundle.
//
// The files live in Library/Application Support, which cache cleaning
// spares. A file is taken only over https (http only to a loopback host, for
// tests): the script runs in every page with the whole bridge. One download
// of each file at a time; the body is renamed into place when whole.
//
// Main thread; downloads run on the HTTP client and end on the main thread.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qvb {

class AppContext;

class GetCSSManager {
 public:
  explicit GetCSSManager(AppContext& context);
  GetCSSManager(const GetCSSManager&) = delete;
  GetCSSManager& operator=(const GetCSSManager&) = delete;
  // The process-wide one.
  static GetCSSManager& shareManager();

  // The style sheet as decoded, or nullopt; starts the download of an
  // announced new version (and gives nullopt until it has arrived).
  std::optional<std::string> getCSS();
  // The same for the script.
  std::optional<std::string> getJS();
  // The bundle's "qvb.jquery" followed by "qvb.Axios"; nullopt when neither
  // is there.
  std::optional<std::string> getResourcesStr() const;

  void downloadCSS();
  void downloadJS();
  // Deletes the file when it is there; a failure is logged.
  static void removePath(const std::filesystem::path& path);
  // Base64 text (characters outside the alphabet skipped) to UTF-8 text;
  // nullopt for an empty text or bytes that are not UTF-8.
  static std::optional<std::string> dencode(std::string_view text);

  // Where the files are kept.
  std::filesystem::path folder() const;
  // Whether a file may be fetched from `url`.
  static bool isTrustedAddress(std::string_view url);

 private:
  struct Kind {
    const char* number;  // "cssno"
    const char* url;     // "cssurl"
    const char* file;    // "style.css"
  };
  static const Kind kCss;
  static const Kind kJs;
  std::optional<std::string> get(const Kind& kind);
  void download(const Kind& kind);
  bool& inFlight(const Kind& kind) { return &kind == &kCss ? cssInFlight_ : jsInFlight_; }

  AppContext& context_;
  bool cssInFlight_ = false;
  bool jsInFlight_ = false;
  // Downloads that end after the manager has gone do nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qvb
