#include "model/app_version.h"

namespace app_version {

// A new version changes these two and nothing else: CMakeLists.txt reads the project's version from them.
QString number()
{
    return QStringLiteral("2.0.9");
}

int build()
{
    return 49;
}

QString numberAndBuild()
{
    return number() + QStringLiteral(" (") + QString::number(build()) + u')';
}

QString product()
{
    return QStringLiteral("Varnel Pro");
}

QString productAndVersion()
{
    return product() + u' ' + number();
}

}  // namespace app_version
