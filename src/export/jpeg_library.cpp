#include "export/jpeg_library.h"

// The name the build found libjpeg under (its soname), set in CMakeLists.txt.
#ifndef VARNEL_JPEG_LIBRARY
#error "the build names the library to open (VARNEL_JPEG_LIBRARY)"
#endif

VARNEL_DEFINE_RUNTIME_API(jpegApi, JpegApi, VARNEL_JPEG_LIBRARY, VARNEL_JPEG_FUNCTIONS)
