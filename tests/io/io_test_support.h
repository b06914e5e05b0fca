#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

// Shared by the tests of the io folder.
namespace io_test {

inline void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Captures debug and warning lines while it lives.
class LogCapture {
public:
    LogCapture()
    {
        lines().clear();
        previous_ = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    // The captured lines that begin with the prefix.
    static QStringList startingWith(const QString& prefix)
    {
        QStringList found;
        for (const QString& line : lines()) {
            if (line.startsWith(prefix))
                found << line;
        }
        return found;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) { lines() << message; }
    QtMessageHandler previous_;
};

// Lets a file grow to at most `bytes` while it lives, the way a full disk stops a write; works even for
// a user whom folder permissions do not stop.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*previousHandler_)(int) = nullptr;
};

// Runs body in a child process once ready has set the child up (ready answers the empty text, or why
// it could not), and returns the text body returned there. A text beginning with "child:" says the
// child could not run body.
inline QString inChild(const std::function<QString()>& ready, const std::function<QString()>& body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return QStringLiteral("child: no pipe");
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return QStringLiteral("child: no fork");
    }
    if (pid == 0) {
        close(fds[0]);
        QString out = ready ? ready() : QString();
        if (out.isEmpty())
            out = body();
        const QByteArray bytes = out.toUtf8();
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = write(fds[1], bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        // Straight out: neither the test framework's exit nor the leak check belongs to the child.
        _exit(0);
    }
    close(fds[1]);
    QByteArray received;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        received.append(buffer, n);
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("child: ended abnormally");
    return QString::fromUtf8(received);
}

// Runs body in a child process and returns the text body returned there. When this process is the
// superuser, the child first becomes the user "nobody": the superuser writes into every folder
// whatever its mode, so a write that a folder's mode must stop could otherwise never be seen stopped
// (and CI runs as the superuser). A text beginning with "child:" says the child could not run body.
inline QString inUnprivilegedChild(const std::function<QString()>& body)
{
    const passwd* nobody = getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    return inChild(
        [uid, gid] {
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
                return QStringLiteral("child: could not become nobody");
            return QString();
        },
        body);
}

// The disk a child process of onDiskOfItsOwn writes on.
enum class OwnDisk {
    readOnly,  // takes no write at all
    full,      // has no room left
};

// Runs body in a child process with an empty disk of its own over the folder, as the system reports a
// disk it cannot write on (a read-only or a full one), and returns the text body returned there. The
// disk is a small memory disk that only the child sees and that goes with it; the superuser mounts it
// in a mount namespace of the child's, another user in a user namespace. A text beginning with
// "child: no disk of its own" says the system lets the child mount none.
inline QString onDiskOfItsOwn(const QString& folder, OwnDisk disk, const std::function<QString()>& body)
{
    const QByteArray at = QFile::encodeName(folder);
    return inChild(
        [at, disk] {
            const auto mounted = [&at, disk] {
                return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                       && mount("tmpfs", at.constData(), "tmpfs", disk == OwnDisk::readOnly ? MS_RDONLY : 0,
                                "size=64k") == 0;
            };
            // Another user is the superuser of a user namespace of its own, as itself outside it.
            const auto ownUserNamespace = [] {
                const QByteArray uid = QByteArray::number(geteuid());
                const QByteArray gid = QByteArray::number(getegid());
                if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                    return false;
                const auto put = [](const char* path, const QByteArray& text) {
                    QFile f(QString::fromLatin1(path));
                    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
                };
                return put("/proc/self/setgroups", "deny") && put("/proc/self/uid_map", "0 " + uid + " 1")
                       && put("/proc/self/gid_map", "0 " + gid + " 1");
            };
            if (!((unshare(CLONE_NEWNS) == 0 && mounted()) || (ownUserNamespace() && mounted())))
                return QStringLiteral("child: no disk of its own: ") + QString::fromLocal8Bit(std::strerror(errno));
            if (disk == OwnDisk::full) {
                // Filled up to its last byte: the next write finds no room.
                QFile filler(QString::fromLocal8Bit(at) + QStringLiteral("/filler"));
                if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                    return QStringLiteral("child: cannot fill the disk");
                const QByteArray block(4096, 'x');
                while (filler.write(block) == block.size()) {
                }
            }
            return QString();
        },
        body);
}

}  // namespace io_test
