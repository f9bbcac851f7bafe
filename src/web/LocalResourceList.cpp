/*
 * Reads the bundle's replace list in separate steps: find the file, read its text, accept it only
 * when it is a JSON object, then split it into keys and values. Any step that fails gives nullopt,
 * so a caller cannot tell a missing file from a malformed one. Nothing is cached here; each read
 * goes back to the bundle.
 */
#include "web/LocalResourceList.h"

#include "core/AppContext.h"
#include "foundation/Files.h"
#include "web/ResourceRoutes.h"

namespace qvb {

std::optional<fnd::Value> LocalResourceList::parse(std::string_view text) { return fnd::parseJson(text); }

std::optional<fnd::Value> LocalResourceList::readObject() {
  const fnd::Bundle& bundle = AppContext::current().bundle();
  auto path = bundle.pathForResource("LocalResource/replace", "txt");
  if (!path) return std::nullopt;
  auto text = fnd::readFile(*path);
  if (!text) return std::nullopt;
  return objectFromText(*text);
}

std::optional<fnd::Value> LocalResourceList::objectFromText(std::string_view text) {
  auto value = parse(text);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

// Both vectors grow in the same pass, so index i in one belongs to index i in the other. {"a":
// "x.js", "b": 3} gives "a", "b" and "x.js", "": the empty text keeps the places aligned.
LocalResourceList::Lists LocalResourceList::listsOf(const fnd::Value& object) {
  Lists lists;
  for (const auto& [key, value] : object.items()) {
    lists.first.push_back(key);
    lists.second.push_back(value.is_string() ? value.get<std::string>() : std::string());
  }
  return lists;
}

std::optional<LocalResourceList::Lists> LocalResourceList::read() {
  auto object = readObject();
  if (!object) return std::nullopt;
  return listsOf(*object);
}

// An empty name, as listsOf gives for a value that is not text, would otherwise look up the folder
// itself.
std::optional<std::filesystem::path> LocalResourceList::replacementFile(const std::string& name) {
  if (name.empty()) return std::nullopt;
  return AppContext::current().bundle().pathForResource("LocalResource/" + name, "");
}

std::string LocalResourceList::addressKey(const fnd::Url& url) {
  return web::addressKey(url.absoluteString());
}

std::optional<std::string> LocalResourceList::addressKey(std::string_view url) {
  auto parsed = fnd::Url::parse(url);
  if (!parsed) return std::nullopt;
  return addressKey(*parsed);
}

}  // namespace qvb
