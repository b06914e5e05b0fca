#pragma once

#include "update/https_client.h"

#include <QString>
#include <QStringList>

#include <memory>

class Scheduler;

// Where the network module lies for a program in programDir: beside it (a build tree), or below the
// install prefix for a program installed in <prefix>/bin (<prefix>/<libdir>/varnel-pro). Empty when
// it is in neither place. Only these absolute places are tried: the module is never looked for along
// the library search path.
QString httpsModuleNear(const QString& programDir);

// Opens the module at modulePath (once; it stays open) and makes a client on the scheduler that also
// trusts the authorities of the PEM files named. Null when the module cannot be opened or lacks its
// entry point, and then error (when given) says why.
std::unique_ptr<HttpsClient> openHttpsClient(const QString& modulePath, Scheduler& scheduler,
                                             const QStringList& extraAuthorityFiles = {}, QString* error = nullptr);
