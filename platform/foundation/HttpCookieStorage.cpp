// The shared cookie storage over libcurl's cookie engine, and its archive.

#include <algorithm>
#include <ctime>
#include <map>
#include <set>

#include "foundation/HttpClient.h"
#include "foundation/HttpClientState.h"
#include "foundation/Plist.h"

namespace qvb::fnd {

namespace {

// The most cookies an archive may hold; browsers keep a few thousand.
constexpr std::size_t kMostArchivedCookies = 10000;

using Slot = std::tuple<std::string, std::string, std::string>;
// This triple is what makes two cookies the same one. It compares texts exactly, so an empty path
// and "/" are different slots; setCookie() turns the first into the second before it builds a
// slot.
Slot slotOf(const HttpCookie& c) { return {c.name, c.domain, c.path}; }

// A text that cannot be one field of a Netscape cookie line.
bool breaksLine(std::string_view s) { return s.find_first_of(std::string_view("\t\r\n\0", 4)) != s.npos; }

// A tab inside a field would shift the fields after it, and a line break or a NUL would cut the
// line short. An empty value or path passes, and so does an expiry of 0, which marks a session
// cookie. The domain must not be empty because netscapeLine() looks at its first character.
bool storable(const HttpCookie& c) {
  return !c.name.empty() && !c.domain.empty() && !breaksLine(c.name) && !breaksLine(c.value) &&
         !breaksLine(c.domain) && !breaksLine(c.path) && c.expires >= 0;
}

// Netscape lines: domain, tail match, path, secure, expires, name, value.
std::string netscapeLine(const HttpCookie& c) {
  // The prefix is part of the domain field, not a field of its own; parseNetscapeLine() strips it
  // again. A secure cookie n=v for domain ".d" with no path and expiry 0 becomes ".d", "TRUE",
  // "/", "TRUE", "0", "n", "v", joined by tabs.
  std::string line = c.httpOnly ? "#HttpOnly_" : "";
  line += c.domain;
  // A leading dot means that hosts below the domain match as well. Calling front() needs a domain
  // that is not empty, which storable() has checked for setCookie().
  line += c.domain.front() == '.' ? "\tTRUE\t" : "\tFALSE\t";
  line += c.path.empty() ? "/" : c.path;
  line += c.secure ? "\tTRUE\t" : "\tFALSE\t";
  line += std::to_string(c.expires) + "\t" + c.name + "\t" + c.value;
  return line;
}

std::optional<HttpCookie> parseNetscapeLine(std::string_view line) {
  std::vector<std::string_view> parts;
  // Empty fields are kept, so a line that ends in a tab still gives a seventh, empty part: a
  // cookie with an empty value. The views point into the caller's line and are copied into the
  // cookie below.
  for (std::size_t start = 0;;) {
    auto tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == line.npos ? line.npos : tab - start));
    if (tab == line.npos) break;
    start = tab + 1;
  }
  if (parts.size() < 7) return std::nullopt;
  HttpCookie c;
  std::string_view domain = parts[0];
  constexpr std::string_view httpOnly = "#HttpOnly_";
  if (domain.substr(0, httpOnly.size()) == httpOnly) {
    c.httpOnly = true;
    domain.remove_prefix(httpOnly.size());
  }
  c.domain = std::string(domain);
  c.path = std::string(parts[2]);
  c.secure = parts[3] == "TRUE";
  // strtoll needs a terminated text and a view has no terminator, hence the temporary string. A
  // field with no number gives 0, which reads as a session cookie.
  c.expires = std::strtoll(std::string(parts[4]).c_str(), nullptr, 10);
  c.name = std::string(parts[5]);
  c.value = std::string(parts[6]);
  return c;
}

// An easy handle on the client's shared store, for the cookie engine alone.
EasyHandle onStore(HttpClientState& state) {
  // A null handle is passed back as it is, and callers test for it before they use the engine.
  EasyHandle easy(curlForTransfers().easy_init());
  if (!easy) return easy;
  curl().easy_setopt(easy.get(), CURLOPT_SHARE, state.share());
  // An empty file name reads no file but switches the cookie engine on; without it the handle
  // would neither list nor take cookies.
  curl().easy_setopt(easy.get(), CURLOPT_COOKIEFILE, "");
  return easy;
}

// Gives the cookies that have not expired, in libcurl's own order. An empty result can also mean
// that no handle could be made.
std::vector<HttpCookie> storeContents(HttpClientState& state) {
  std::vector<HttpCookie> out;
  EasyHandle easy = onStore(state);
  if (!easy) return out;
  curl_slist* lines = nullptr;
  curl().easy_getinfo(easy.get(), CURLINFO_COOKIELIST, &lines);
  // libcurl hands the list over to the caller, so it is owned from here on and freed on return.
  // The parsed cookies hold copies and outlive it.
  CurlList list(lines);
  const long long now = std::time(nullptr);
  for (curl_slist* item = list.get(); item; item = item->next)
    if (auto c = parseNetscapeLine(item->data); c && (c->expires == 0 || c->expires > now))
      out.push_back(std::move(*c));
  return out;
}

}  // namespace

std::vector<HttpCookie> HttpCookieStorage::cookies() const {
  // The store is read before the mutex is taken, so libcurl's share locks are not acquired while
  // the settings are locked.
  std::vector<HttpCookie> found = storeContents(state_);
  std::set<Slot> present;
  for (const auto& c : found) present.insert(slotOf(c));
  std::lock_guard lock(state_.mutex);
  auto& order = state_.cookieOrder;
  // Slots gone from the store leave the order; new ones join at its end.
  std::erase_if(order, [&](const Slot& s) { return !present.contains(s); });
  // Ranks follow the remembered order. If the order is A, B, C and the store lists C, D, A, then B
  // has been erased above, A gets 0, C gets 1, D joins with 2, and the result is A, C, D.
  std::map<Slot, std::size_t> rank;
  for (const auto& s : order) rank.emplace(s, rank.size());
  // emplace() fails for a slot that already has a rank, so no slot enters the order twice. After
  // this loop every found cookie has a rank, which the at() calls in the sort rely on.
  for (const auto& c : found)
    if (rank.emplace(slotOf(c), rank.size()).second) order.push_back(slotOf(c));
  std::stable_sort(found.begin(), found.end(), [&](const HttpCookie& a, const HttpCookie& b) {
    return rank.at(slotOf(a)) < rank.at(slotOf(b));
  });
  return found;
}

bool HttpCookieStorage::setCookie(const HttpCookie& cookie) {
  if (!storable(cookie)) return false;
  HttpCookie c = cookie;
  // Done before slotOf(), so that the remembered slot has the same path as the line given to
  // libcurl.
  if (c.path.empty()) c.path = "/";
  // An expiry in the past would be stored and only dropped later; one second
  // after the epoch is in the past for libcurl as well, and is filtered out.
  const bool deleting = c.expires > 0 && c.expires <= std::time(nullptr);
  if (deleting) c.expires = 1;
  // The handle lives only for this call; the cookie stays because the handle writes to the shared
  // store.
  EasyHandle easy = onStore(state_);
  if (!easy) return false;
  // Replaces a cookie of the same name, domain and path in the store.
  if (curl().easy_setopt(easy.get(), CURLOPT_COOKIELIST, netscapeLine(c).c_str()) != CURLE_OK) return false;
  // The order changes only after libcurl has taken the line. A replaced cookie keeps its old
  // place, and a deleted one loses it, so setting it again later puts it at the end.
  std::lock_guard lock(state_.mutex);
  auto& order = state_.cookieOrder;
  auto at = std::find(order.begin(), order.end(), slotOf(c));
  if (deleting) {
    if (at != order.end()) order.erase(at);
  } else if (at == order.end()) {
    order.push_back(slotOf(c));
  }
  return true;
}

bool HttpCookieStorage::deleteCookie(const HttpCookie& cookie) {
  // Only the slot of the argument counts; its value and flags are ignored. The result is false
  // when no unexpired cookie has that slot.
  HttpCookie gone = cookie;
  if (gone.path.empty()) gone.path = "/";
  auto stored = storeContents(state_);
  auto it = std::find_if(stored.begin(), stored.end(), [&](const HttpCookie& c) { return c.sameSlot(gone); });
  if (it == stored.end()) return false;
  // The stored cookie is the one expired, so the line sent back carries its own fields. An expiry
  // of 1 sends setCookie() down its deleting branch.
  gone = *it;
  gone.expires = 1;
  return setCookie(gone);
}

// ---- the archive: an array of dictionaries, one a cookie

Bytes archiveCookies(const std::vector<HttpCookie>& cookies) {
  Value array = Value::array();
  for (const auto& c : cookies)
    array.push_back({{"name", c.name},
                     {"value", c.value},
                     {"domain", c.domain},
                     {"path", c.path},
                     {"expires", c.expires},
                     {"secure", c.secure},
                     {"httpOnly", c.httpOnly},
                     {"sessionOnly", c.sessionOnly()}});
  // If the XML cannot be made, the result is empty bytes.
  std::optional<std::string> xml = plistToXml(array);
  return xml ? Bytes(std::vector<std::uint8_t>(xml->begin(), xml->end())) : Bytes();
}

// All or nothing: one malformed entry rejects the whole archive, so a caller never gets part of a
// list. Expiry is not compared with the clock here, so cookies that have run out since archiving
// are returned too.
std::optional<std::vector<HttpCookie>> unarchiveCookies(std::string_view bytes) {
  std::optional<Value> root = plistParse(bytes);
  if (!root || !root->is_array() || root->size() > kMostArchivedCookies) return std::nullopt;
  std::vector<HttpCookie> out;
  for (const Value& item : *root) {
    if (!item.is_object()) return std::nullopt;
    // Fails on a missing key, another type or a character that would break a cookie line. An empty
    // text passes, which is right for a value; name and domain are checked for emptiness further
    // down.
    auto text = [&](const char* key, std::string& into) {
      auto it = item.find(key);
      if (it == item.end() || !it->is_string()) return false;
      into = it->get<std::string>();
      return !breaksLine(into);
    };
    auto flag = [&](const char* key, bool& into) {
      auto it = item.find(key);
      if (it == item.end() || !it->is_boolean()) return false;
      into = it->get<bool>();
      return true;
    };
    HttpCookie c;
    bool session = false;
    auto expires = item.find("expires");
    if (!text("name", c.name) || !text("value", c.value) || !text("domain", c.domain) ||
        !text("path", c.path) || !flag("secure", c.secure) || !flag("httpOnly", c.httpOnly) ||
        !flag("sessionOnly", session) || expires == item.end() || !expires->is_number_integer())
      return std::nullopt;
    c.expires = expires->get<long long>();
    // "sessionOnly" repeats what the expiry already says, so an entry where the two disagree is
    // refused.
    if (c.name.empty() || c.domain.empty() || c.expires < 0 || session != c.sessionOnly())
      return std::nullopt;
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace qvb::fnd
