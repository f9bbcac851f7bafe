#pragma once
// A face cloud in memory for the demo and the whole-app tests: the token,
// registrations and searches of the face paths. A search scores 98 for a
// user registered with the same image, 35 for anyone else; nobody
// registered: "match user is not found".

#include <httplib.h>

namespace qvb::serve {

void addFaceCloud(httplib::Server& server);

}  // namespace qvb::serve
