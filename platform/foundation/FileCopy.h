#pragma once
// Large files a piece at a time: a copy through the durable writer of
// Files.h, and the first bytes of a file.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "foundation/Files.h"

namespace qvb::fnd {

// The durable write of writeFileAtomic, of a copy of the file `from`, read
// and written a chunk at a time so memory stays small whatever its size.
// `keepGoing`, asked before each chunk, gives up the copy when it answers
// false (nothing is written then). Any thread; blocks for as long as the
// copy takes.
WriteResult copyFileAtomic(const fs::path& from, const fs::path& to,
                           const std::function<bool()>& keepGoing = {},
                           fs::perms mode = fs::perms::owner_read | fs::perms::owner_write |
                                            fs::perms::group_read | fs::perms::others_read);
// At most the first `maxBytes` of the file (less when it is shorter), or
// nullopt when it cannot be read.
std::optional<std::string> readFilePrefix(const fs::path& path, std::size_t maxBytes);

}  // namespace qvb::fnd
