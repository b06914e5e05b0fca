#include "io/zip_library.h"

#include <gtest/gtest.h>

namespace zip_library_test {

// libzip is opened by the name the build found; a wrong name or a function missing in the installed
// version leaves .mxl files unreadable, with the reason in the error.
TEST(ZipLibrary, OpensWithEveryFunctionTheProgramCalls)
{
    QString error;
    EXPECT_NE(zipApi(&error), nullptr) << error.toStdString();
}

}  // namespace zip_library_test
