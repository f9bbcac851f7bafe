// Fuzzes the member page's server reply: "all_data" through the header and
// row models, and each row link through the address check and the log form.
//
// Beyond not crashing: the log form of an address never holds a query or a
// fragment.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/AddressRules.h"
#include "foundation/Value.h"
#include "pages/PersonModels.h"

using namespace qvb;

namespace {

void checkLogForm(const std::string& address) {
  const std::string shown = fnd::addressForLog(address);
  if (shown.size() > address.size()) std::abort();
  if (shown.find_first_of("?#") != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkLogForm(std::string(text));
  (void)fnd::loadableAddress(text, "fuzz");
  auto reply = fnd::parseJson(text);
  if (!reply) return 0;
  const fnd::Value* all = fnd::member(*reply, "all_data");
  const fnd::Value dic = all && all->is_object() ? *all : fnd::Value::object();
  PersonTopModel top = PersonTopModel::from(dic);
  for (const auto& b : top.topbtnsModelArray) checkLogForm(b.url);
  const fnd::Value* list = fnd::member(dic, "list");
  if (list && list->is_array())
    for (const fnd::Value& row : *list)
      if (row.is_object()) checkLogForm(PersonViewModel::from(row).link);
  return 0;
}
