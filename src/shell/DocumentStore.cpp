#include "shell/DocumentStore.h"

#include <fstream>

#include "foundation/Files.h"
#include "foundation/Plist.h"
#include "shell/AppContext.h"

namespace qvb {

bool DocumentStore::writeDicToFile(const fnd::Value& dict, std::string_view name) {
  if (!dict.is_object() || !fnd::isPlainFileName(name)) return false;
  auto xml = fnd::plistToXml(dict);
  if (!xml) return false;
  return fnd::writeFileAtomic(AppContext::current().sandbox().documents() / std::string(name), *xml);
}

std::optional<fnd::Value> DocumentStore::readDicFromFile(std::string_view name) {
  if (!fnd::isPlainFileName(name)) return std::nullopt;
  auto bytes = fnd::readFile(AppContext::current().sandbox().documents() / std::string(name));
  if (!bytes) return std::nullopt;
  auto value = fnd::plistParse(*bytes);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

bool DocumentStore::writeStringToFile(std::string_view text, std::string_view name) {
  // The name is appended to the folder's path as it stands, so only "/" and
  // a plain name keeps the file inside the folder.
  if (name.empty() || name.front() != '/' || !fnd::isPlainFileName(name.substr(1))) return false;
  auto dir = AppContext::current().sandbox().documents();
  std::error_code ec;
  fnd::fs::create_directories(dir, ec);
  std::ofstream out(dir / std::string(name.substr(1)), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace qvb
