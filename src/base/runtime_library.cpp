#include "base/runtime_library.h"

RuntimeLibrary::RuntimeLibrary(const QString& soname) : library_(soname)
{
    loaded_ = library_.load();
    if (!loaded_)
        error_ = QStringLiteral("%1 nicht ladbar: %2").arg(soname, library_.errorString());
    // A loaded library stays loaded: QLibrary unloads only when asked to, and the resolved functions
    // are called for as long as the program runs.
}

QFunctionPointer RuntimeLibrary::resolveAddress(const char* name)
{
    const QFunctionPointer address = loaded_ ? library_.resolve(name) : nullptr;
    if (!address && loaded_ && error_.isEmpty())
        error_ = QStringLiteral("%1 fehlt in %2").arg(QLatin1String(name), library_.fileName());
    return address;
}
