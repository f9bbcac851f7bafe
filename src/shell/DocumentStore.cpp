/*
 * Keeps dictionaries as XML property lists, and texts as raw bytes, in the Documents folder. Each
 * method checks the name before it builds a path, and both writers end in the local write, which
 * logs a failure and reduces it to false.
 */
#include "shell/DocumentStore.h"

#include "core/AppContext.h"
#include "foundation/Files.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"

namespace qvb {

namespace {

bool write(const fnd::fs::path& file, std::string_view bytes) {
  fnd::WriteResult written = fnd::writeFileAtomic(file, bytes);
  if (!written) fnd::log("DocumentStore: " + written.error);
  return written.ok();
}

}  // namespace

bool DocumentStore::writeDic(const fnd::Value& dic, std::string_view toFile) {
  if (!dic.is_object() || !fnd::isPlainFileName(toFile)) return false;
  auto xml = fnd::plistToXml(dic);
  // The conversion is finished before the file is touched, so a dictionary that cannot be
  // converted leaves the older file alone.
  if (!xml) return false;
  return write(AppContext::current().sandbox().documents() / std::string(toFile), *xml);
}

std::optional<fnd::Value> DocumentStore::readDicFromFile(std::string_view name) {
  if (!fnd::isPlainFileName(name)) return std::nullopt;
  auto bytes = fnd::readFile(AppContext::current().sandbox().documents() / std::string(name));
  if (!bytes) return std::nullopt;
  auto value = fnd::plistParse(*bytes);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

bool DocumentStore::writeString(std::string_view text, std::string_view toFile) {
  // The name is appended to the folder's path as it stands, so only "/" and
  // a plain name keeps the file inside the folder.
  if (toFile.empty() || toFile.front() != '/' || !fnd::isPlainFileName(toFile.substr(1))) return false;
  // The slash has to go: std::filesystem drops the left side when the right side of "/" is an
  // absolute path.
  return write(AppContext::current().sandbox().documents() / std::string(toFile.substr(1)), text);
}

}  // namespace qvb
