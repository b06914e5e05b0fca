#include <QApplication>
#include <gtest/gtest.h>

// One main for every test binary: widget tests need a QApplication, and the offscreen platform
// lets them run without a display.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VarnelTests"));
    QApplication::setApplicationName(QStringLiteral("VarnelTests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
