#include "views/NavManager.h"

#include "shell/AppContext.h"

namespace qvb {

NavManager& NavManager::shareInstance() { return AppContext::current().shared<NavManager>(); }

}  // namespace qvb
