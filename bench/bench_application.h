#pragma once

// The application object the benchmarks of widgets and of the program's window share.

#include <QApplication>
#include <QStandardPaths>
#include <QString>

// The application object of a benchmark that builds the program's widgets, made on the first call
// and never destroyed (Qt's objects do not survive static teardown). Settings and the documents
// folder are the test folders of the standard paths, never the user's.
inline QApplication& benchApplication()
{
    static int argc = 1;
    static char name[] = "varnel_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* made = new QApplication(argc, argv);
        QApplication::setOrganizationName(QStringLiteral("VarnelBench"));
        QApplication::setApplicationName(QStringLiteral("VarnelBench"));
        QStandardPaths::setTestModeEnabled(true);
        return made;
    }();
    return *app;
}
