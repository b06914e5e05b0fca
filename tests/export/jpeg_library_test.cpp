#include "export/jpeg_library.h"

#include <gtest/gtest.h>

namespace jpeg_library_test {

// libjpeg is opened by the name the build found; a wrong name or a function missing in the installed
// version leaves the PDF export without pictures, with the reason in the error.
TEST(JpegLibrary, OpensWithEveryFunctionTheProgramCalls)
{
    QString error;
    EXPECT_NE(jpegApi(&error), nullptr) << error.toStdString();
}

}  // namespace jpeg_library_test
