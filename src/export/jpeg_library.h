#pragma once

#include "base/runtime_library.h"

#include <QString>

#include <cstddef>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

// libjpeg, opened when the first page picture is encoded: the PDF export is the only user, and the
// window's first frame needs none of it.
#define VARNEL_JPEG_FUNCTIONS(X)                                                                              \
    X(jpeg_std_error) X(jpeg_CreateCompress) X(jpeg_destroy_compress) X(jpeg_set_defaults) X(jpeg_set_quality) \
    X(jpeg_start_compress) X(jpeg_write_scanlines) X(jpeg_finish_compress)

struct JpegApi {
    VARNEL_JPEG_FUNCTIONS(VARNEL_RUNTIME_FUNCTION)
};

// libjpeg's functions, opened on the first call (from any thread); null when it cannot be opened,
// and then `error` (when given) says why.
const JpegApi* jpegApi(QString* error = nullptr);
