/*
 * Checks a downloaded installer and starts it, both through PowerShell child processes. The
 * process runner starts programs with extra environment variables and, for runs that are waited
 * for, a time limit. verify runs a script that prints signature status, signer and file version on
 * one line, and evaluateVerifyOutput turns that line into a verdict. launch hands over to a
 * detached script that outlives the program and starts the installer once the program has ended or
 * the wait is over. File paths reach the scripts through environment variables, so quotes or
 * spaces in them are not parsed as PowerShell code.
 */
#include "update/installer_system.h"

#include "update/update_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>

#include <utility>

// ---- Processes -------------------------------------------------------------------------------------

namespace {

// An added value replaces a system value of the same name.
QProcessEnvironment updateProcessEnvironment(const QMap<QString, QString>& added)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = added.cbegin(); it != added.cend(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

} // namespace

Pending<ProcessRun> QtProcessRunner::run(const QString& program, const QStringList& arguments,
                                         const QMap<QString, QString>& environment, std::chrono::milliseconds limit)
{
    Pending<ProcessRun> result;
    // Has no parent; it deletes itself in whichever of the two handlers below fulfils the result.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessEnvironment(updateProcessEnvironment(environment));
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // Shared, because the handlers are connected before the timer exists; the handle is filled in
    // further down.
    auto timer = std::make_shared<Scheduler::Handle>();
    auto timedOut = std::make_shared<bool>(false);
    QObject::connect(process, &QProcess::errorOccurred, process, [process, result, timer](QProcess::ProcessError e) {
        // Other errors, such as a crash, are followed by finished, which fulfils the result.
        // Acting on them here as well would fulfil it twice.
        if (e != QProcess::FailedToStart)
            return;
        timer->cancel();
        fulfil(result, ProcessRun{});
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, result, timer, timedOut](int exitCode, QProcess::ExitStatus status) {
                         timer->cancel();
                         ProcessRun run;
                         run.started = true;
                         run.timedOut = *timedOut;
                         // A crashed or killed process has no exit code of its own, so it gets -1,
                         // which verify counts as a failure like any other non-zero code.
                         run.exitCode = status == QProcess::NormalExit ? exitCode : -1;
                         run.output = process->readAllStandardOutput();
                         fulfil(result, std::move(run));
                         process->deleteLater();
                     });
    // The process may already have deleted itself when the timer fires.
    QPointer<QProcess> guard(process);
    *timer = scheduler_.after(limit, [guard, timedOut] {
        if (!guard)
            return;
        *timedOut = true;
        // Only kills; the finished handler then delivers the result with timedOut set and the
        // output so far.
        guard->kill();
    });
    // Comes last, because a failed start can be reported during this call, and by then the
    // handlers and the timer must be in place.
    process->start();
    return result;
}

bool QtProcessRunner::startDetached(const QString& program, const QStringList& arguments,
                                    const QMap<QString, QString>& environment)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(updateProcessEnvironment(environment));
    // The child does not depend on the local QProcess and runs on after it is destroyed. True only
    // says that the program was started.
    return process.startDetached();
}

qint64 QtProcessRunner::processId() const
{
    return QCoreApplication::applicationPid();
}

QString QtProcessRunner::environmentValue(const QString& name) const
{
    return qEnvironmentVariable(name.toUtf8().constData());
}

// ---- Verification output ----------------------------------------------------------------------------

InstallerCheck evaluateVerifyOutput(const QString& output, const UpdateInfo& info, const QString& signer)
{
    // Warnings may come first; the result is the last line.
    const QStringList lines = output.trimmed().split(u'\n');
    // Splitting yields at least one entry even for empty output, so back() is valid; the empty
    // line then fails the count of parts below.
    QString last = lines.back();
    if (last.endsWith(u'\r'))
        last.chop(1);
    const QStringList parts = last.split(u'|');
    if (parts.size() != 3)
        return InstallerCheck::failed;
    const QString status = parts[0].trimmed();
    const QString subject = parts[1].trimmed();
    const QString version = parts[2].trimmed();
    if (status != QLatin1StringView("Valid"))
        return InstallerCheck::unsignedFile;
    // The common name in full: a longer name that merely begins with the signer's is someone else.
    if (signer.isEmpty() || !subject.startsWith(QStringLiteral("CN=") + signer + u','))
        return InstallerCheck::wrongSigner;
    // Compared as text, so 1.2.0 does not match 1.2.0.0.
    return version == info.fileVersion() ? InstallerCheck::ok : InstallerCheck::wrongVersion;
}

// ---- PowerShell ---------------------------------------------------------------------------------------

const QString PowerShellInstaller::verifyCommand = QStringLiteral(
    "$f=$env:QV_UPDATE_FILE; $s=Get-AuthenticodeSignature -LiteralPath $f; "
    "$v=(Get-Item -LiteralPath $f).VersionInfo.FileVersion; "
    "Write-Output ('{0}|{1}|{2}' -f $s.Status,$s.SignerCertificate.Subject,$v)");

// Waits up to 60 seconds for the process in QV_UPDATE_PID. If that process is already gone or the
// time runs out, Wait-Process reports an error that SilentlyContinue passes over, so the installer
// is started in those cases too.
const QString PowerShellInstaller::launchCommand = QStringLiteral(
    "$ErrorActionPreference='SilentlyContinue'; $l=$env:QV_UPDATE_WAITLOG; "
    "Add-Content -LiteralPath $l ((Get-Date -Format o)+' warte auf App '+$env:QV_UPDATE_PID); "
    "Wait-Process -Id ([int]$env:QV_UPDATE_PID) -Timeout 60; "
    "Add-Content -LiteralPath $l ((Get-Date -Format o)+' App beendet, Installer starten'); "
    "Start-Process -FilePath $env:QV_UPDATE_FILE -ArgumentList $env:QV_UPDATE_ARGS");

// A full path, so PowerShell is not looked up along PATH. The fixed folder serves only when
// SystemRoot is unset or empty.
QString PowerShellInstaller::powerShell() const
{
    QString root = processes_.environmentValue(QStringLiteral("SystemRoot"));
    if (root.isEmpty())
        root = QStringLiteral("C:\\Windows");
    return root + QStringLiteral("\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
}

Pending<InstallerCheck> PowerShellInstaller::verify(const QString& file, const UpdateInfo& info)
{
    Pending<InstallerCheck> result;
    // The callback runs later and captures copies of the signer and info, so it does not need this
    // object.
    const QString signer = signer_;
    processes_
        .run(powerShell(), {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-Command"),
                            verifyCommand},
             {{QStringLiteral("QV_UPDATE_FILE"), QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath())}},
             verifyLimit)
        .then([result, info, signer](const ProcessRun& run) {
            // Output of an incomplete run is not evaluated, even if it happens to end in a
            // well-formed line.
            if (!run.started || run.timedOut || run.exitCode != 0) {
                updateLog(QStringLiteral("the installer's check did not complete"));
                fulfil(result, InstallerCheck::failed);
                return;
            }
            fulfil(result, evaluateVerifyOutput(QString::fromLocal8Bit(run.output), info, signer));
        });
    return result;
}

Pending<bool> PowerShellInstaller::launch(const QString& file)
{
    const QString installer = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    // Both logs lie beside the installer. The folder may contain spaces, so the /LOG argument
    // below is wrapped in quotes as a whole.
    const QString setupLog = folder + QStringLiteral("\\setup.log");
    const QString waitLog = folder + QStringLiteral("\\warten.log");
    // The script waits for this very process, so the program should quit soon after launch; until
    // then the installer is held back, for 60 seconds at most.
    const QString pid = QString::number(processes_.processId());
    updateLog(QStringLiteral("Installer starten (nach Ende von Prozess ") + pid + QStringLiteral("): ") + installer);
    const bool started = processes_.startDetached(
        powerShell(),
        {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-WindowStyle"),
         QStringLiteral("Hidden"), QStringLiteral("-Command"), launchCommand},
        {{QStringLiteral("QV_UPDATE_PID"), pid},
         {QStringLiteral("QV_UPDATE_FILE"), installer},
         {QStringLiteral("QV_UPDATE_ARGS"),
          QStringLiteral("/SILENT /SP- /QVUPDATE=1 \"/LOG=") + setupLog + u'"'},
         {QStringLiteral("QV_UPDATE_WAITLOG"), waitLog}});
    // Already completed on return. True means that PowerShell started, not that the installer did.
    return Pending<bool>::completed(started);
}

std::unique_ptr<InstallerSystem> installerSystemForThisPlatform([[maybe_unused]] ProcessRunner& processes,
                                                                [[maybe_unused]] const QString& signer)
{
#ifdef Q_OS_WIN
    // Chosen at compile time; the other branch uses neither parameter, hence maybe_unused.
    return std::make_unique<PowerShellInstaller>(processes, signer);
#else
    return std::make_unique<UnsupportedInstaller>();
#endif
}
