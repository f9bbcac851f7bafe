/*
 * Sorts an address that came from outside into one of four kinds and acts on it.
 * IncomingAddress::read tests the raw text first, then its parsed form, and last compares the host
 * with customerHosts, which reads the configuration anew at each call. openIncomingAddress turns
 * the resulting kind into a callback, a browser call or just a log line.
 */
#include "shell/DeepLink.h"

#include <algorithm>

#include "core/Config.h"
#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/Url.h"
#include "ui/Application.h"

namespace qvb {

namespace {

std::string hostOf(const std::string& text) {
  // A text the parser rejects still gets a host from the plainer split. Lower case matters because
  // hosts are compared byte for byte.
  if (auto url = fnd::Url::parse(text)) return fnd::asciiLowercase(url->host());
  return fnd::asciiLowercase(fnd::UrlParts::split(text).host);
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
  if (auto why = fnd::addressRefusal(text)) return refused(*why);
  // Engines and parsers disagree on what a backslash names.
  if (text.find('\\') != std::string_view::npos) return refused("a backslash");
  std::optional<fnd::Url> url = fnd::Url::parse(text);
  if (!url) return refused("not an address");
  if (url->scheme() != "http" && url->scheme() != "https") return refused("scheme \"" + url->scheme() + "\"");
  if (url->host().empty()) return refused("no host");
  if (fnd::UrlParts::split(text).userInfo || !url->user().empty()) return refused("user information");
  IncomingAddress result;
  result.address = url->absoluteString();
  const std::vector<std::string> hosts = customerHosts();
  // The match is on the whole host: with only "example.com" configured, "m.example.com" is
  // Outside. With no hosts configured, every address that got this far is Outside.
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
      fnd::log(std::string(who) + ": opening " + fnd::addressForLog(incoming.address));
      // The callback must not be empty, as calling an empty std::function throws.
      openInApp(incoming.address);
      return;
    case IncomingAddress::Kind::Outside:
      fnd::log(std::string(who) +
               ": not the app's host, opening in the browser: " + fnd::addressForLog(incoming.address));
      ui::Application::shared().openURL(incoming.address);
      return;
    case IncomingAddress::Kind::Refused:
      fnd::log(std::string(who) + ": refused (" + incoming.reason + ")");
      return;
  }
}

}  // namespace qvb
