#include "services/device/UUID.h"

#include <array>
#include <cstdint>
#include <random>

#include "core/AppContext.h"
#include "foundation/Text.h"
#include "services/device/KeyChainStore.h"

namespace qvb {

std::string UUID::makeRandom() {
  // random_device reads the kernel's random source on Linux.
  std::random_device rd;
  std::array<uint8_t, 16> b{};
  for (size_t i = 0; i < b.size(); i += 4) {
    uint32_t r = rd();
    for (size_t j = 0; j < 4; ++j) b[i + j] = static_cast<uint8_t>(r >> (8 * j));
  }
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4: random
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // the standard variant
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += fnd::hexDigitUpper(b[i] >> 4);
    out += fnd::hexDigitUpper(b[i]);
  }
  return out;
}

std::string UUID::getUUID() {
  const std::string key = AppContext::current().bundle().bundleIdentifier() + "dolv";
  if (std::optional<fnd::Value> stored = KeyChainStore::load(key);
      stored && stored->is_string() && !stored->get_ref<const std::string&>().empty())
    return stored->get<std::string>();
  // Missing, unreadable or empty: a new identifier. Should saving fail, the
  // next call makes yet another one, as there is nowhere else to keep it.
  std::string id = makeRandom();
  KeyChainStore::save(key, id);
  return id;
}

}  // namespace qvb
