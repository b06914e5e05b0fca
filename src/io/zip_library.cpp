#include "io/zip_library.h"

// The name the build found libzip under (its soname), set in CMakeLists.txt.
#ifndef VARNEL_ZIP_LIBRARY
#error "the build names the library to open (VARNEL_ZIP_LIBRARY)"
#endif

const ZipApi* zipApi(QString* error)
{
    static const auto opened =
        openRuntimeApi<ZipApi>(QStringLiteral(VARNEL_ZIP_LIBRARY), [](RuntimeLibrary& library, ZipApi& api) {
            bool ok = true;
            VARNEL_ZIP_FUNCTIONS(VARNEL_RUNTIME_RESOLVE)
            return ok;
        });
    return opened.get(error);
}
