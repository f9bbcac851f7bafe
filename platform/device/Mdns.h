#pragma once
// The one multicast-DNS question the app asks its own phone: a PTR query
// sent to one address and port, one attempt with a time-out, and the PTR
// answers of a reply read back. Blocks the calling thread: never call it on
// the main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvb::dev {

// The raw reply of a PTR query (class IN) for `name` sent to `ipv4`:`port`,
// or nullopt with the reason in `error` ("res_search(): ..." style texts).
std::optional<std::vector<std::uint8_t>> mdnsQueryPtr(const std::string& ipv4, std::uint16_t port,
                                                      const std::string& name, double timeoutSeconds,
                                                      std::string* error);

// The first label of the data of every answer of class IN and type PTR
// whose owner is `owner`, in reply order; each label is read within its
// record. Nullopt with the reason in `error` when the reply cannot be
// parsed.
std::optional<std::vector<std::string>> mdnsPtrLabels(const std::vector<std::uint8_t>& reply,
                                                      const std::string& owner, std::string* error);

}  // namespace qvb::dev
