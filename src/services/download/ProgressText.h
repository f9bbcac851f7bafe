#pragma once
// How a download's progress reaches a page: "%f" of the fraction done
// ("0.250000"), "-1.000000" while no length above 0 is known (a quotient
// by zero would give "inf" or "nan").

#include <string>

#include "foundation/HttpClient.h"

namespace qvb {

std::string downloadProgressText(const fnd::DownloadProgress& progress);

}  // namespace qvb
