#include <QApplication>
#include <gtest/gtest.h>

// Leaks inside system libraries the toolkit loads (session bus, font configuration) are not ours.
// Given here rather than through LSAN_OPTIONS so every way of starting a test program gets them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:libfontconfig.so\n";
}

namespace {

void setDefault(const char* name, const QByteArray& value)
{
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}

} // namespace

// One main for every test binary: widget tests need a QApplication, the offscreen platform lets
// them run without a display, the dummy audio driver keeps them off the sound card, and the assets
// come from the source tree.
int main(int argc, char** argv)
{
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("SDL_AUDIODRIVER", "dummy");
    setDefault("VARNEL_ASSET_DIR", VARNEL_TEST_ASSET_DIR);
    setDefault("VARNEL_TEST_DATA_DIR", VARNEL_TEST_DATA_DIR);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VarnelTests"));
    QApplication::setApplicationName(QStringLiteral("VarnelTests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
