/*
 * Finds the network module on disk, loads it and has its entry point make a client. Resolved entry
 * points are kept in a map for the whole process, keyed by path and guarded by a mutex, so later
 * calls for the same path go straight to making a client.
 */
#include "update/https_module.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLibrary>

#include <map>
#include <mutex>
#include <vector>

// The module's file name and its place below the install prefix, set in CMakeLists.txt.
#if !defined(VARNEL_HTTPS_MODULE_FILE) || !defined(VARNEL_MODULES_BELOW_PREFIX)
#error "the build names the network module (VARNEL_HTTPS_MODULE_FILE, VARNEL_MODULES_BELOW_PREFIX)"
#endif

QString httpsModuleNear(const QString& programDir)
{
    const QDir program(programDir);
    const QString candidates[] = {
        program.filePath(QStringLiteral(VARNEL_HTTPS_MODULE_FILE)),
        program.filePath(QStringLiteral("../" VARNEL_MODULES_BELOW_PREFIX "/" VARNEL_HTTPS_MODULE_FILE)),
    };
    for (const QString& candidate : candidates) {
        const QFileInfo file(candidate);
        // A relative programDir gives relative candidates, which are passed over. cleanPath then
        // removes the "..": /opt/x/bin/../lib becomes /opt/x/lib.
        if (file.isAbsolute() && file.isFile())
            return QDir::cleanPath(file.absoluteFilePath());
    }
    return {};
}

std::unique_ptr<HttpsClient> openHttpsClient(const QString& modulePath, Scheduler& scheduler,
                                             const QStringList& extraAuthorityFiles, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return nullptr;
    };
    // A bare file name would make QLibrary search the system's library path.
    if (modulePath.isEmpty() || !QFileInfo(modulePath).isAbsolute())
        return fail(QStringLiteral("Netzwerkmodul nicht gefunden"));
    // Opened once per file and never closed: the clients it made run its code.
    static std::mutex lock;
    static std::map<QString, NewHttpsClient> opened;
    NewHttpsClient make = nullptr;
    {
        // Held while loading, so two threads asking for the same path load it once.
        const std::lock_guard<std::mutex> hold(lock);
        // A new path gets a null entry here. It stays null when loading fails, so the next call
        // tries again.
        make = opened[modulePath];
        if (!make) {
            // Destroying a QLibrary does not unload the library, so the resolved pointer outlives
            // this object.
            QLibrary module(modulePath);
            if (!module.load())
                return fail(QStringLiteral("Netzwerkmodul nicht ladbar: ") + module.errorString());
            make = reinterpret_cast<NewHttpsClient>(module.resolve(VARNEL_NEW_HTTPS_CLIENT));
            if (!make)
                return fail(QStringLiteral(VARNEL_NEW_HTTPS_CLIENT " fehlt in ") + modulePath);
            opened[modulePath] = make;
        }
    }
    // Owns the encoded bytes that names points into, so it must live until make returns.
    std::vector<QByteArray> files;
    for (const QString& file : extraAuthorityFiles)
        files.push_back(QFile::encodeName(file));
    std::vector<const char*> names;
    for (const QByteArray& file : files)
        names.push_back(file.constData());
    // Ends the list; without extra files this null is its only entry.
    names.push_back(nullptr);
    return std::unique_ptr<HttpsClient>(make(&scheduler, names.data()));
}
