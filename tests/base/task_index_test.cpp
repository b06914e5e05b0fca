#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <optional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace task_index_test {

// The test data lie in <source>/tests/data.
QString sourceRoot()
{
    return QDir(qEnvironmentVariable("VARNEL_TEST_DATA_DIR") + QStringLiteral("/../..")).absolutePath();
}

std::optional<QString> readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

// From a heading to the next heading of its level or above.
QString section(const QString& page, const QString& heading)
{
    const qsizetype start = page.indexOf(QStringLiteral("\n") + heading + QStringLiteral("\n"));
    if (start < 0)
        return {};
    const QString level = heading.left(heading.indexOf(QLatin1Char(' ')));
    static const QRegularExpression nextHeading(QStringLiteral("\n#{1,%1} ").arg(level.size()));
    const qsizetype end = page.indexOf(nextHeading, start + heading.size() + 1);
    return page.mid(start, end < 0 ? -1 : end - start);
}

// The page names a file or a folder from the source root, or from src/ as the walks do.
std::optional<QString> resolve(const QString& root, const QString& path)
{
    for (const QString& candidate : {root + QLatin1Char('/') + path, root + QStringLiteral("/src/") + path})
        if (QFileInfo::exists(candidate))
            return candidate;
    return std::nullopt;
}

// A header and the source beside it are one place for a name; a folder is all its files.
QString codeAt(const QString& path)
{
    const QFileInfo info(path);
    QString text;
    if (info.isDir()) {
        for (const QFileInfo& file : QDir(path).entryInfoList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files))
            text += readText(file.filePath()).value_or(QString());
        return text;
    }
    text = readText(path).value_or(QString());
    const QString other = info.suffix() == QLatin1String("h") ? QStringLiteral("cpp")
                          : info.suffix() == QLatin1String("cpp") ? QStringLiteral("h")
                                                                   : QString();
    if (!other.isEmpty())
        text += readText(info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + other)
                    .value_or(QString());
    return text;
}

bool holds(const QString& text, const QString& pattern)
{
    return QRegularExpression(pattern).match(text).hasMatch();
}

bool hasWord(const QString& text, const QString& word)
{
    return holds(text, QStringLiteral("(?<![\\w~])") + QRegularExpression::escape(word) + QStringLiteral("\\b"));
}

// Declared, not only named ahead: "class Foo;" does not count.
bool declaresScope(const QString& text, const QString& name)
{
    return holds(text, QStringLiteral("\\b(class|struct|namespace)\\s+") + QRegularExpression::escape(name)
                           + QStringLiteral("\\b(?!\\s*;)"));
}

// What is wrong with every `Name` (`file`) of a text, one line each.
QStringList missingNames(const QString& root, const QString& text, int* checked = nullptr)
{
    static const QRegularExpression pair(QStringLiteral("`([A-Za-z_~][\\w:~]*)`\\s*\\(`([^`]+)`\\)"));
    QStringList problems;
    for (const QRegularExpressionMatch& m : pair.globalMatch(text)) {
        if (checked)
            ++*checked;
        const QString name = m.captured(1);
        const QString path = m.captured(2);
        const QString cited = QStringLiteral("`%1` (`%2`)").arg(name, path);
        const std::optional<QString> file = resolve(root, path);
        if (!file) {
            problems << cited + QStringLiteral(": no such file or folder");
            continue;
        }
        const QString code = codeAt(*file);
        const QStringList parts = name.split(QStringLiteral("::"));
        if (!hasWord(code, parts.last())) {
            problems << cited + QStringLiteral(": `%1` is not in the file, its pair or the folder").arg(parts.last());
            continue;
        }
        // A member defined out of its class's file, as the page's members are, is written whole there.
        if (parts.size() > 1 && !hasWord(code, name)) {
            for (qsizetype i = 0; i + 1 < parts.size(); ++i)
                if (!declaresScope(code, parts[i]))
                    problems << cited + QStringLiteral(": no class, struct or namespace `%1` there").arg(parts[i]);
        }
    }
    return problems;
}

// The checker itself: a true pair passes, and each way a pair can go wrong is named.
TEST(TaskIndex, TheCheckerNamesEachWayAPairGoesWrong)
{
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"`QvAppShellState::windowAction` (`src/shell/app_shell_state.cpp`)", nullptr},
        {"`workspace::ExportHold` (`shell/workspace_geometry.h`)", nullptr},
        {"`PageSheetState::saveSong` (`src/sheet/state/document_io.cpp`)", nullptr},
        {"`ChordBlockEditor::leaveEdit` (`sheet/input`)", nullptr},
        {"`QvAppShellState::windowAction` (`src/shell/no_such_file.cpp`)", "no such file"},
        {"`QvAppShellState::windowActions` (`src/shell/app_shell_state.cpp`)", "is not in the file"},
        {"`QvAppShell::windowAction` (`src/shell/app_shell_state.cpp`)", "no class, struct or namespace"},
        // A forward declaration names a class without declaring it.
        {"`SaveLocationPort::dialog` (`src/shell/app_shell_state.h`)", "no class, struct or namespace"},
    };
    for (const Case& c : cases) {
        const QStringList problems = missingNames(sourceRoot(), QString::fromUtf8(c.text));
        if (!c.problem) {
            EXPECT_TRUE(problems.isEmpty()) << c.text << ": " << problems.join(QLatin1Char('\n')).toStdString();
        } else {
            ASSERT_EQ(problems.size(), 1) << c.text;
            EXPECT_TRUE(problems.front().contains(QString::fromUtf8(c.problem))) << problems.front().toStdString();
        }
    }
}

// A newcomer follows the design page's task index and walks to the function and file they name; a
// name moved or renamed since would send them searching.
TEST(TaskIndex, EveryNamedFunctionIsInItsFile)
{
    const QString root = sourceRoot();
    const std::optional<QString> page = readText(root + QStringLiteral("/docs/ARCHITECTURE.md"));
    ASSERT_TRUE(page) << "docs/ARCHITECTURE.md not found under " << root.toStdString();
    QStringList problems;
    for (const char* heading : {"### One typed chord, from the key to the screen",
                                "### One command, from the key to the tab: Ctrl+S",
                                "### One note, from the key to the song: Enter in note-edit mode"}) {
        const QString text = section(*page, QString::fromUtf8(heading));
        ASSERT_FALSE(text.isEmpty()) << "no section " << heading;
        problems << missingNames(root, text);
    }
    const QString index = section(*page, QStringLiteral("### Task index"));
    ASSERT_FALSE(index.isEmpty()) << "no section ### Task index";
    int checked = 0;
    problems << missingNames(root, index, &checked);
    // A table written in another form would pass unread.
    EXPECT_GT(checked, 0) << "the task index names no `Name` (`file`)";
    EXPECT_TRUE(problems.isEmpty()) << "docs/ARCHITECTURE.md names what its files do not hold:\n"
                                    << problems.join(QLatin1Char('\n')).toStdString();
}

} // namespace task_index_test
