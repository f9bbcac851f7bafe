#pragma once
// Whether code or style fetched from an address may run in the app's pages:
// https, or http to this machine (so tests and the demo can serve it). Both
// the version check and the manager that downloads pushed files ask this.

#include <string_view>

namespace qvb {

bool isSecureContextAddress(std::string_view url);

}  // namespace qvb
