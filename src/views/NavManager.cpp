/*
 * Fetches the one shared colour holder from the current app context.
 */
#include "views/NavManager.h"

#include "core/AppContext.h"

namespace qvb {

NavManager& NavManager::shareInstance() { return AppContext::current().shared<NavManager>(); }

}  // namespace qvb
