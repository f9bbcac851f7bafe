#include "services/download/ImageIOSave.h"

#include "core/AppContext.h"
#include "foundation/Files.h"

namespace qvb {

bool ImageIOSave::writeImage(const ui::Image& image, const std::string& name) {
  // The name comes from a page: it must stay in Caches.
  if (!fnd::isPlainFileName(name)) return false;
  auto bytes = image.jpegData(0.6);
  if (bytes.empty()) return false;
  auto result =
      fnd::writeFileAtomic(AppContext::current().sandbox().caches() / name,
                           std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return result.ok();
}

}  // namespace qvb
