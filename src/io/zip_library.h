#pragma once

#include "base/runtime_library.h"

#include <QString>

#include <zip.h>

// libzip, opened when the first .mxl file is read: with the cryptography library it pulls in it is
// the largest library the program used to map at every start for a file type few songs come in.
#define VARNEL_ZIP_FUNCTIONS(X)                                                                               \
    X(zip_error_init) X(zip_error_fini) X(zip_error_strerror) X(zip_source_buffer_create) X(zip_source_free)   \
    X(zip_open_from_source) X(zip_discard) X(zip_get_num_entries) X(zip_get_name) X(zip_strerror)              \
    X(zip_stat_init) X(zip_stat_index) X(zip_fopen_index) X(zip_fread) X(zip_file_strerror) X(zip_fclose)

struct ZipApi {
    VARNEL_ZIP_FUNCTIONS(VARNEL_RUNTIME_FUNCTION)
};

// libzip's functions, opened on the first call; null when it cannot be opened, and then `error`
// (when given) says why.
const ZipApi* zipApi(QString* error = nullptr);
