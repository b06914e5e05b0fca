/*
 * Checks how a downloaded installer is judged, started and run as a process. The verifier's text
 * output is judged by a plain function, tested from a table. The PowerShell installer works
 * against a fake process runner that records the command and hands out a pending result, which the
 * test fulfils after the call. The Qt runner comes last and starts real processes through a shell.
 */
#include "update/installer_system.h"

#include "base/fake_scheduler.h"
#include "support/qstring_printer.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace installer_system_test {

UpdateInfo offer()
{
    UpdateInfo info;
    info.version = QStringLiteral("2.1.0");
    info.build = 50;
    return info;
}

// Matched against the start of the certificate subject as CN=name followed by a comma, so a longer
// name and a subject that ends after the name both count as wrongSigner.
const QString kSigner = QStringLiteral("Varnel Software GmbH");

TEST(InstallerCheck, VerificationOutputIsJudgedByItsLastLine)
{
    struct Row {
        const char* what;
        QString output;
        InstallerCheck expected;
    };
    // The number of parts and the status outrank the rest: two parts fail although status and
    // signer fit, and NotSigned with an empty signer is unsignedFile, not wrongSigner. The line
    // break that ends the first row's text does not make an empty last line.
    const Row rows[] = {
        {"valid", QStringLiteral("Valid|CN=Varnel Software GmbH, O=Varnel Software GmbH, C=DE|2.1.0.50\r\n"),
         InstallerCheck::ok},
        {"warnings before the result",
         QStringLiteral("WARNING: profile not loaded\r\nWARNING: slow\nValid|CN=Varnel Software GmbH, C=DE|2.1.0.50"),
         InstallerCheck::ok},
        {"blanks around the parts", QStringLiteral("  Valid | CN=Varnel Software GmbH, C=DE | 2.1.0.50  "),
         InstallerCheck::ok},
        {"not signed", QStringLiteral("NotSigned||2.1.0.50"), InstallerCheck::unsignedFile},
        {"broken signature", QStringLiteral("HashMismatch|CN=Varnel Software GmbH, C=DE|2.1.0.50"),
         InstallerCheck::unsignedFile},
        {"status in other case", QStringLiteral("valid|CN=Varnel Software GmbH, C=DE|2.1.0.50"),
         InstallerCheck::unsignedFile},
        {"other signer", QStringLiteral("Valid|CN=Someone Else, C=DE|2.1.0.50"), InstallerCheck::wrongSigner},
        {"signer name continued", QStringLiteral("Valid|CN=Varnel Software GmbHX, C=DE|2.1.0.50"),
         InstallerCheck::wrongSigner},
        {"signer without further fields", QStringLiteral("Valid|CN=Varnel Software GmbH|2.1.0.50"),
         InstallerCheck::wrongSigner},
        {"signer not first", QStringLiteral("Valid|O=x, CN=Varnel Software GmbH, C=DE|2.1.0.50"),
         InstallerCheck::wrongSigner},
        {"three-part version", QStringLiteral("Valid|CN=Varnel Software GmbH, C=DE|2.1.0"),
         InstallerCheck::wrongVersion},
        {"other build", QStringLiteral("Valid|CN=Varnel Software GmbH, C=DE|2.1.0.49"), InstallerCheck::wrongVersion},
        {"two parts", QStringLiteral("Valid|CN=Varnel Software GmbH, C=DE"), InstallerCheck::failed},
        {"four parts", QStringLiteral("Valid|CN=Varnel Software GmbH, C=DE|2.1.0.50|x"), InstallerCheck::failed},
        {"result not last", QStringLiteral("Valid|CN=Varnel Software GmbH, C=DE|2.1.0.50\nDone."),
         InstallerCheck::failed},
        {"nothing", QString(), InstallerCheck::failed},
    };
    for (const Row& row : rows)
        EXPECT_EQ(evaluateVerifyOutput(row.output, offer(), kSigner), row.expected) << row.what;
}

// Records what would run; answers the test gives.
class FakeProcesses : public ProcessRunner {
public:
    // Copies of a Pending share their state: fulfilling answer completes the copy the caller got.
    // A fresh one is made for each call, so a test can verify several times but must fulfil answer
    // before the next run replaces it.
    Pending<ProcessRun> run(const QString& program, const QStringList& arguments,
                            const QMap<QString, QString>& environment, std::chrono::milliseconds limit) override
    {
        ranProgram = program;
        ranArguments = arguments;
        ranEnvironment = environment;
        ranLimit = limit;
        answer = Pending<ProcessRun>();
        return answer;
    }
    bool startDetached(const QString& program, const QStringList& arguments,
                       const QMap<QString, QString>& environment) override
    {
        ranProgram = program;
        ranArguments = arguments;
        ranEnvironment = environment;
        return starts;
    }
    qint64 processId() const override { return 4242; }
    QString environmentValue(const QString& name) const override { return name == u"SystemRoot" ? systemRoot : QString(); }

    // Differs from the usual C:\Windows so that a path built from the variable can be told from
    // the fallback.
    QString systemRoot = QStringLiteral("D:\\Win");
    QString ranProgram;
    QStringList ranArguments;
    QMap<QString, QString> ranEnvironment;
    std::chrono::milliseconds ranLimit{0};
    Pending<ProcessRun> answer;
    bool starts = true;
};

TEST(PowerShellInstaller, VerifiesWithTheFileInTheEnvironmentAndATimeLimit)
{
    FakeProcesses processes;
    PowerShellInstaller installer(processes, kSigner);
    const Pending<InstallerCheck> check = installer.verify(QStringLiteral("/tmp/u/VarnelPro-2.1.0.exe"), offer());
    EXPECT_EQ(processes.ranProgram, QStringLiteral("D:\\Win\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"));
    EXPECT_EQ(processes.ranArguments, (QStringList{QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"),
                                                   QStringLiteral("-Command"), PowerShellInstaller::verifyCommand}));
    // The path is no part of the command text.
    EXPECT_FALSE(PowerShellInstaller::verifyCommand.contains(u"VarnelPro-2.1.0"));
    EXPECT_EQ(processes.ranEnvironment.keys(), QStringList{QStringLiteral("QV_UPDATE_FILE")});
    EXPECT_TRUE(processes.ranEnvironment.value(QStringLiteral("QV_UPDATE_FILE")).endsWith(u"VarnelPro-2.1.0.exe"));
    EXPECT_EQ(processes.ranLimit, std::chrono::milliseconds(60000));
    // The values are started, timedOut, exitCode and output; the output counts only when the first
    // three show a run that ended normally.
    fulfil(processes.answer, ProcessRun{true, false, 0, "Valid|CN=Varnel Software GmbH, C=DE|2.1.0.50\r\n"});
    EXPECT_EQ(*check.value(), InstallerCheck::ok);

    struct Row {
        const char* what;
        ProcessRun run;
    };
    // The last two rows carry output that would be ok by itself, so the exit code or the time
    // limit alone must turn the result into failed.
    const Row failures[] = {
        {"not started", ProcessRun{false, false, -1, {}}},
        {"exit code", ProcessRun{true, false, 1, "Valid|CN=Varnel Software GmbH, C=DE|2.1.0.50"}},
        {"time limit", ProcessRun{true, true, -1, "Valid|CN=Varnel Software GmbH, C=DE|2.1.0.50"}},
    };
    for (const Row& row : failures) {
        const Pending<InstallerCheck> c = installer.verify(QStringLiteral("/tmp/u/a.exe"), offer());
        fulfil(processes.answer, row.run);
        EXPECT_EQ(*c.value(), InstallerCheck::failed) << row.what;
    }
    // Without SystemRoot the path falls back to C:\Windows.
    processes.systemRoot.clear();
    EXPECT_EQ(installer.powerShell(), QStringLiteral("C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"));
}

// The file, the arguments and the process id travel in environment variables, so the command text
// stays a constant. launch answers at once, as startDetached does.
TEST(PowerShellInstaller, LaunchHandsTheInstallerItsSilentCommandLine)
{
    FakeProcesses processes;
    PowerShellInstaller installer(processes, kSigner);
    const Pending<bool> started = installer.launch(QStringLiteral("/tmp/u/VarnelPro-2.1.0.exe"));
    EXPECT_TRUE(*started.value());
    EXPECT_EQ(processes.ranArguments,
              (QStringList{QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"),
                           QStringLiteral("-WindowStyle"), QStringLiteral("Hidden"), QStringLiteral("-Command"),
                           PowerShellInstaller::launchCommand}));
    const QMap<QString, QString>& env = processes.ranEnvironment;
    EXPECT_EQ(env.value(QStringLiteral("QV_UPDATE_PID")), QStringLiteral("4242"));
    const QString folder = QStringLiteral("/tmp/u");
    EXPECT_EQ(env.value(QStringLiteral("QV_UPDATE_FILE")), folder + QStringLiteral("/VarnelPro-2.1.0.exe"));
    // The quotes enclose the whole LOG option, so a folder with blanks stays in one argument. The
    // log goes into the installer's own folder.
    EXPECT_EQ(env.value(QStringLiteral("QV_UPDATE_ARGS")),
              QStringLiteral("/SILENT /SP- /QVUPDATE=1 \"/LOG=") + folder + QStringLiteral("\\setup.log\""));
    EXPECT_EQ(env.value(QStringLiteral("QV_UPDATE_WAITLOG")), folder + QStringLiteral("\\warten.log"));

    processes.starts = false;
    EXPECT_FALSE(*installer.launch(QStringLiteral("/tmp/u/VarnelPro-2.1.0.exe")).value());
}

TEST(UnsupportedInstaller, SaysSoAndStartsNothing)
{
    UnsupportedInstaller installer;
    EXPECT_FALSE(installer.supported());
    EXPECT_EQ(*installer.verify(QStringLiteral("/tmp/a.exe"), offer()).value(), InstallerCheck::notSupported);
    EXPECT_FALSE(*installer.launch(QStringLiteral("/tmp/a.exe")).value());
#ifndef Q_OS_WIN
    FakeProcesses processes;
    EXPECT_FALSE(installerSystemForThisPlatform(processes, kSigner)->supported());
#endif
}

// Two clocks are at work: the runner's limit follows the fake one, while the process itself runs
// in real time and gets up to 20 seconds in qWaitFor.
TEST(QtProcessRunner, RunsWithTheAddedVariableAndIsKilledAtItsLimit)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sh")).isEmpty())
        GTEST_SKIP() << "needs a POSIX shell";
    FakeScheduler clock;
    QtProcessRunner runner(clock);
    // printf with %s adds no line break and leaves backslashes as they are, so the output must
    // equal the variable byte for byte, blank included.
    const Pending<ProcessRun> echo =
        runner.run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$QV_UPDATE_FILE\"")},
                   {{QStringLiteral("QV_UPDATE_FILE"), QStringLiteral("C:\\a b\\x.exe")}}, std::chrono::seconds(60));
    // Runs the event loop, which the process needs to report its end; ASSERT stops here because
    // the value read next would not exist.
    ASSERT_TRUE(QTest::qWaitFor([&] { return echo.isComplete(); }, 20000));
    EXPECT_TRUE(echo.value()->started);
    EXPECT_EQ(echo.value()->exitCode, 0);
    EXPECT_EQ(echo.value()->output, QByteArray("C:\\a b\\x.exe"));

    // read waits for input that does not come, so the shell ends only when it is killed.
    const Pending<ProcessRun> hanging =
        runner.run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("read line")}, {}, std::chrono::seconds(60));
    // 59 of 60 seconds: the events are processed so that a kill sent too early could show before
    // the last second is added.
    clock.advance(std::chrono::seconds(59));
    QCoreApplication::processEvents();
    EXPECT_FALSE(hanging.isComplete());
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hanging.isComplete(); }, 20000));
    EXPECT_TRUE(hanging.value()->timedOut);
    EXPECT_NE(hanging.value()->exitCode, 0);

    // A program that cannot be started must still complete the Pending, or its caller would wait
    // for good.
    const Pending<ProcessRun> missing =
        runner.run(QStringLiteral("/nonexistent/powershell.exe"), {}, {}, std::chrono::seconds(60));
    ASSERT_TRUE(QTest::qWaitFor([&] { return missing.isComplete(); }, 20000));
    EXPECT_FALSE(missing.value()->started);
}

} // namespace installer_system_test
