#include "model/app_version.h"

#include <QRegularExpression>
#include <QRegularExpressionMatch>

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace app_version_test {

// The other tests take the version from app_version, so a new one breaks none of them; the forms
// the song file, the windows and the update check rely on are held here, whatever the numbers.
TEST(AppVersion, TheVersionKeepsTheFormsFilesAndWindowsShow)
{
    const QString number = app_version::number();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d+\.\d+\.\d+$)")).match(number).hasMatch()) << number.toStdString();
    EXPECT_GT(app_version::build(), 0);

    const QRegularExpressionMatch withBuild =
        QRegularExpression(QStringLiteral(R"(^(\d+\.\d+\.\d+) \((\d+)\)$)")).match(app_version::numberAndBuild());
    ASSERT_TRUE(withBuild.hasMatch()) << app_version::numberAndBuild().toStdString();
    EXPECT_EQ(withBuild.captured(1), number);
    EXPECT_EQ(withBuild.captured(2), QString::number(app_version::build()));

    EXPECT_EQ(app_version::product(), QStringLiteral("Varnel Pro"));
    EXPECT_EQ(app_version::productAndVersion(), QStringLiteral("Varnel Pro ") + number);
}

}  // namespace app_version_test
