#include "export/jpeg_library.h"

// The name the build found libjpeg under (its soname), set in CMakeLists.txt.
#ifndef VARNEL_JPEG_LIBRARY
#error "the build names the library to open (VARNEL_JPEG_LIBRARY)"
#endif

const JpegApi* jpegApi(QString* error)
{
    static const auto opened =
        openRuntimeApi<JpegApi>(QStringLiteral(VARNEL_JPEG_LIBRARY), [](RuntimeLibrary& library, JpegApi& api) {
            bool ok = true;
            VARNEL_JPEG_FUNCTIONS(VARNEL_RUNTIME_RESOLVE)
            return ok;
        });
    return opened.get(error);
}
