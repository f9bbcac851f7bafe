#include "foundation/HttpClient.h"

namespace qvb::fnd {

HttpClient::HttpClient(RunLoop& mainLoop, GlobalQueue& queue) : mainLoop_(mainLoop), queue_(queue) {}

}  // namespace qvb::fnd
