#include "ui/PictureMemory.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qvb::ui {

void keepPictureMemory() {
#if defined(__GLIBC__)
  static std::once_flag once;
  std::call_once(once, [] {
    // Setting either value also ends glibc's own adjusting of both.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest glibc takes
    mallopt(M_TRIM_THRESHOLD, 64 << 20);  // the image loader's memory budget
  });
#endif
}

}  // namespace qvb::ui
