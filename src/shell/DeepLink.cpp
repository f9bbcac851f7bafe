#include "shell/DeepLink.h"

#include <algorithm>

#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/Url.h"
#include "shell/Config.h"
#include "ui/Application.h"

namespace qvb {

namespace {

std::string hostOf(const std::string& text) {
  if (auto url = fnd::Url::parse(text)) return fnd::asciiLowercase(url->host());
  return fnd::asciiLowercase(fnd::UrlParts::split(text).host);
}

// Blanks, control characters (C0, DEL, C1 in UTF-8) and backslashes: engines
// and parsers disagree on what such an address names.
bool hasUnsafeCharacter(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c <= 0x20 || c == 0x7F || c == '\\') return true;
    if (c == 0xC2 && i + 1 < text.size()) {
      auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0xA0) return true;  // C1 controls and NBSP
    }
    if (c == 0xE3 && text.substr(i, 3) == "\xE3\x80\x80") return true;  // ideographic space
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
      auto third = static_cast<unsigned char>(text[i + 2]);
      if (third <= 0x8F || third == 0xA8 || third == 0xA9 || third == 0xAF) return true;
    }
  }
  return false;
}

IncomingAddress refused(std::string reason) {
  IncomingAddress result;
  result.kind = IncomingAddress::Kind::Refused;
  result.reason = std::move(reason);
  return result;
}

}  // namespace

std::vector<std::string> customerHosts() {
  std::vector<std::string> hosts;
  auto add = [&hosts](const std::string& text) {
    std::string host = hostOf(text);
    if (!host.empty() && std::find(hosts.begin(), hosts.end(), host) == hosts.end()) hosts.push_back(host);
  };
  add(configText("MainUrl"));
  if (const fnd::Value* tabs = config("Tabbar"); tabs && tabs->is_array())
    for (const fnd::Value& entry : *tabs)
      if (entry.is_object()) add(fnd::textOrEmpty(fnd::member(entry, "btn_url")));
  return hosts;
}

IncomingAddress IncomingAddress::read(std::string_view text) {
  if (text.empty()) return {};
  if (hasUnsafeCharacter(text)) return refused("blanks, control characters or a backslash");
  if (!fnd::isValidUtf8(text)) return refused("not UTF-8");
  std::optional<fnd::Url> url = fnd::Url::parse(text);
  if (!url) return refused("not an address");
  if (url->scheme() != "http" && url->scheme() != "https") return refused("scheme \"" + url->scheme() + "\"");
  if (url->host().empty()) return refused("no host");
  if (fnd::UrlParts::split(text).userInfo || !url->user().empty()) return refused("user information");
  IncomingAddress result;
  result.address = url->absoluteString();
  const std::vector<std::string> hosts = customerHosts();
  const bool own = std::find(hosts.begin(), hosts.end(), fnd::asciiLowercase(url->host())) != hosts.end();
  result.kind = own ? Kind::Customer : Kind::Outside;
  return result;
}

void openIncomingAddress(std::string_view text, std::string_view who,
                         const std::function<void(const std::string& address)>& openInApp) {
  IncomingAddress incoming = IncomingAddress::read(text);
  switch (incoming.kind) {
    case IncomingAddress::Kind::Empty:
      return;
    case IncomingAddress::Kind::Customer:
      fnd::log(std::string(who) + ": opening " + incoming.address);
      openInApp(incoming.address);
      return;
    case IncomingAddress::Kind::Outside:
      fnd::log(std::string(who) + ": not the app's host, opening in the browser: " + incoming.address);
      ui::Application::shared().openURL(incoming.address);
      return;
    case IncomingAddress::Kind::Refused:
      fnd::log(std::string(who) + ": refused (" + incoming.reason + ")");
      return;
  }
}

}  // namespace qvb
