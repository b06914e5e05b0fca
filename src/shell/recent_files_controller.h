#pragma once

#include "base/observable.h"
#include "settings/preferences_store.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The song files opened or saved last, newest first, with the security bookmark of each path that
// has one. One for the whole application; kept in the preferences store.
class RecentFilesController : public Observable {
public:
    static constexpr int maxPaths = 15;
    static inline const QString pathsKey = QStringLiteral("qv.recentFiles");
    static inline const QString bookmarksKey = QStringLiteral("qv.recentBookmarks");

    // Reads the stored list before returning: the store reads synchronously, and an add that came
    // before the list was loaded would write a list of one path over the stored ones.
    explicit RecentFilesController(PreferencesStore& store);

    // A copy, newest first.
    QStringList paths() const { return recentPaths_; }
    const QMap<QString, QString>& bookmarks() const { return bookmarks_; }
    std::optional<QString> bookmarkFor(const QString& path) const;

    // Puts the path first (moving it when it is listed) and keeps at most 15; paths that fall off
    // lose their bookmarks. Notifies and saves only when something changed.
    void add(const QString& path, const std::optional<QString>& bookmark = std::nullopt);
    // Drops every occurrence of the path and its bookmark; notifies and saves only when it was there.
    void remove(const QString& path);

private:
    void load();
    void save();

    PreferencesStore& store_;
    QStringList recentPaths_;
    QMap<QString, QString> bookmarks_;
};

// A recent file as the menus list it: the file's name without its folders and song-file extension,
// shortened for a menu row.
QString recentFileLabel(const QString& path);
