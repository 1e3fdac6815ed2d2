// Keeps the GL driver libraries loaded until the process ends. SDL and EGL
// unload them when a window system goes away, before LeakSanitizer looks at
// exit, and then the drivers' own leaks show as "unknown module", which no
// suppression can name. Loaded once more with RTLD_NODELETE, they stay.
#include <dlfcn.h>
#include <glob.h>

#include "tests/support/pin_gl_drivers.h"

namespace {

const char* const kDriverLibraries[] = {"libGL.so.1", "libEGL.so.1", "libEGL_mesa.so.0", "libGLX_mesa.so.0",
                                        "libglapi.so.0"};
const char* const kDriverPatterns[] = {"/usr/lib/*/dri/*swrast_dri.so", "/usr/lib*/dri/*swrast_dri.so"};

void Pin(const char* library) { dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE); }

}  // namespace

void PinGlDrivers() {
  for (const char* library : kDriverLibraries) {
    Pin(library);
  }
  for (const char* pattern : kDriverPatterns) {
    glob_t found = {};
    if (glob(pattern, 0, nullptr, &found) == 0) {
      for (size_t i = 0; i < found.gl_pathc; ++i) {
        Pin(found.gl_pathv[i]);
      }
    }
    globfree(&found);
  }
}
