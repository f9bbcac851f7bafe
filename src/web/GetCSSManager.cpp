/*
 * Serves a downloaded style sheet and script as decoded text, steered by the user default
 * "cssDic". While an entry there holds an address, a getter starts the download and returns
 * nothing; with no address it reads and decodes the stored file. The completion handler writes the
 * file before it touches the dictionary, so a failed download leaves the address for the next call
 * to try again.
 */
#include "web/GetCSSManager.h"

#include <cstdio>
#include <memory>

#include "core/AppContext.h"
#include "foundation/AddressRules.h"
#include "foundation/Crypto.h"
#include "foundation/Files.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "shell/DictionaryCategories.h"

namespace qvb {

// inFlight tells the two kinds apart by address, so pass these objects themselves; a copy of kCss
// would be taken for the script.
const GetCSSManager::Kind GetCSSManager::kCss{"cssno", "cssurl", "style.css"};
const GetCSSManager::Kind GetCSSManager::kJs{"jsno", "jsurl", "qvbJS.js"};

namespace {

bool isBase64Character(char c) { return fnd::isAsciiAlphanumeric(c) || c == '+' || c == '/' || c == '='; }

// Gives a copy, or an empty object when the default is missing or of another type, so callers can
// look up keys without checks. Changes reach the defaults only through setObject.
fnd::Value cssDic(AppContext& context) {
  auto dic = context.userDefaults().objectForKey("cssDic");
  return dic && dic->is_object() ? *dic : fnd::Value::object();
}

}  // namespace

GetCSSManager::GetCSSManager(AppContext& context) : context_(context) {}

GetCSSManager& GetCSSManager::shareManager() { return AppContext::current().shared<GetCSSManager>(); }

std::filesystem::path GetCSSManager::folder() const {
  return context_.sandbox().library() / "Application Support";
}

bool GetCSSManager::isTrustedAddress(std::string_view url) { return fnd::isSecureContextAddress(url); }

// Filtering first lets a body with line breaks decode: "SGk=" followed by a newline gives "Hi".
std::optional<std::string> GetCSSManager::dencode(std::string_view text) {
  std::string alphabet;
  for (char c : text)
    if (isBase64Character(c)) alphabet += c;
  if (alphabet.empty()) return std::nullopt;
  auto bytes = fnd::base64Decode(alphabet);
  if (!bytes || !fnd::isValidUtf8(*bytes)) return std::nullopt;
  return bytes;
}

void GetCSSManager::removePath(const std::filesystem::path& path) {
  std::error_code error;
  // A file that is already absent leaves the error code clear, so nothing is logged for it.
  std::filesystem::remove(path, error);
  if (error) fnd::log("GetCSSManager: could not delete " + path.string() + ": " + error.message());
}

std::optional<std::string> GetCSSManager::get(const Kind& kind) {
  fnd::Value dic = cssDic(context_);
  if (!dic.contains(kind.number)) return std::nullopt;
  if (stringForKey_qvb(dic, kind.url).empty()) {
    auto body = fnd::readFile(folder() / kind.file);
    if (!body) {
      fnd::log(std::string("GetCSSManager: no ") + kind.file);
      return std::nullopt;
    }
    // Injected exactly as decoded: rewriting the text would break valid
    // style sheets and scripts.
    return dencode(*body);
  }
  download(kind);
  return std::nullopt;
}

std::optional<std::string> GetCSSManager::getCSS() { return get(kCss); }

std::optional<std::string> GetCSSManager::getJS() { return get(kJs); }

void GetCSSManager::downloadCSS() { download(kCss); }

void GetCSSManager::downloadJS() { download(kJs); }

void GetCSSManager::download(const Kind& kind) {
  std::string url = stringForKey_qvb(cssDic(context_), kind.url);
  if (url.empty() || inFlight(kind)) return;
  if (!isTrustedAddress(url)) {
    fnd::log(std::string("GetCSSManager: ") + kind.url +
             " is not https; not downloaded: " + fnd::addressForLog(url));
    return;
  }
  // Set only after the early returns above, which have no completion handler to clear it.
  inFlight(kind) = true;
  fnd::HttpRequest request;
  request.method = "POST";
  request.url = url;
  auto* self = this;
  // The handler holds self as a plain pointer and must test this before using it. Capturing kind
  // by reference works because the callers pass the static constants.
  std::weak_ptr<bool> alive = alive_;
  context_.httpClient().send(std::move(request), [self, alive, &kind, url](auto,
                                                                           const fnd::HttpResult& result) {
    if (alive.expired()) return;
    self->inFlight(kind) = false;
    const auto& response = result.response;
    if (!response || response->status < 200 || response->status >= 300 || !isTrustedAddress(response->url)) {
      fnd::log("下载失败");
      return;
    }
    if (auto written = fnd::writeFileAtomic(self->folder() / kind.file, response->body); !written) {
      fnd::log("下载失败: " + written.error);
      return;
    }
    fnd::log("download：1.000000");
    fnd::log("下载成功");
    // Read again, because the dictionary may have changed during the request and writing back an
    // older copy would lose that change.
    fnd::Value dic = cssDic(self->context_);
    // A newer version announced meanwhile keeps its address.
    if (stringForKey_qvb(dic, kind.url) == url) {
      dic[kind.url] = "";
      self->context_.userDefaults().setObject("cssDic", dic);
    }
  });
}

std::optional<std::string> GetCSSManager::getResourcesStr() const {
  // Stays nullopt until one script has been read; a missing or unreadable one is skipped.
  std::optional<std::string> text;
  for (const char* name : {"qvb.jquery", "qvb.Axios"}) {
    auto path = context_.bundle().pathForResource(name, "js");
    if (!path) continue;
    if (auto body = fnd::readFile(*path)) text = text.value_or("") + *body;
  }
  return text;
}

}  // namespace qvb
