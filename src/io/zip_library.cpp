#include "io/zip_library.h"

// The name the build found libzip under (its soname), set in CMakeLists.txt.
#ifndef VARNEL_ZIP_LIBRARY
#error "the build names the library to open (VARNEL_ZIP_LIBRARY)"
#endif

VARNEL_DEFINE_RUNTIME_API(zipApi, ZipApi, VARNEL_ZIP_LIBRARY, VARNEL_ZIP_FUNCTIONS)
