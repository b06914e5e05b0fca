/*
 * Keeps the recent paths and their bookmarks in memory and mirrors both to the preferences store.
 * The constructor loads them; after that add and remove change the two together, notify and then
 * save. The bookmarks are stored as the text of one JSON object, with the path as key.
 */
#include "shell/recent_files_controller.h"

#include "model/vrn_file.h"
#include "shell/smart_truncate.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A JSON object whose member values are all texts; anything else gives the empty map.
QMap<QString, QString> bookmarksFromJson(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    QMap<QString, QString> map;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return {};
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

QString bookmarksToJson(const QMap<QString, QString>& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

RecentFilesController::RecentFilesController(PreferencesStore& store) : store_(store)
{
    load();
}

std::optional<QString> RecentFilesController::bookmarkFor(const QString& path) const
{
    const auto it = bookmarks_.constFind(path);
    if (it == bookmarks_.constEnd())
        return std::nullopt;
    return *it;
}

void RecentFilesController::load()
{
    recentPaths_ = store_.getStringList(pathsKey).value_or(QStringList{}).mid(0, maxPaths);
    // Missing, empty or unreadable text costs only the bookmarks; the paths read above stay.
    const std::optional<QString> text = store_.getString(bookmarksKey);
    bookmarks_ = text && !text->isEmpty() ? bookmarksFromJson(*text) : QMap<QString, QString>{};
    // Nobody can listen yet; whoever connects later reads the loaded list.
}

void RecentFilesController::add(const QString& path, const std::optional<QString>& bookmark)
{
    // With a, b, c listed, adding b gives b, a, c: the old entry is skipped, the others keep their
    // order.
    QStringList paths{path};
    for (const QString& old : recentPaths_) {
        if (old != path)
            paths << old;
    }
    if (paths.size() > maxPaths)
        paths = paths.mid(0, maxPaths);

    // Works on a copy so that the comparison below can tell whether anything changed. Without a
    // new bookmark, the path keeps the one it had.
    QMap<QString, QString> map = bookmarks_;
    if (bookmark)
        map.insert(path, *bookmark);
    // erase already returns the next entry, so the iterator is advanced only when the entry stays.
    for (auto it = map.begin(); it != map.end();) {
        if (paths.contains(it.key()))
            ++it;
        else
            it = map.erase(it);
    }

    if (paths == recentPaths_ && map == bookmarks_)
        return;
    recentPaths_ = paths;
    bookmarks_ = map;
    notify();
    save();
}

void RecentFilesController::remove(const QString& path)
{
    // Either one is enough: load cuts the paths but not the bookmarks, so a bookmark can be there
    // without its path.
    if (!recentPaths_.contains(path) && !bookmarks_.contains(path))
        return;
    recentPaths_.removeAll(path);
    bookmarks_.remove(path);
    notify();
    save();
}

// A failed flush is only logged; the list in memory stays changed.
void RecentFilesController::save()
{
    store_.setValue(pathsKey, recentPaths_);
    store_.setValue(bookmarksKey, bookmarksToJson(bookmarks_));
    QString error;
    if (!store_.flush(&error))
        qWarning().noquote() << QStringLiteral("[RecentFilesController] list not saved: ") + error;
}

QString recentFileLabel(const QString& path)
{
    return smartTruncate(stripSongExt(QFileInfo(path).fileName()));
}
