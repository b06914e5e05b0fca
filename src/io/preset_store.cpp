/*
 * Finds the presets folder, lists the song files in it, decodes a chosen one and puts the factory
 * default there when it is missing. A listing goes through withPresetsDir, which opens bookmark
 * access and resolves the folder with presetsDir, falling back to defaultDir. Loading and the
 * factory default work on the path or folder the caller gives and open no bookmark access
 * themselves. The store keeps just its two paths, so each call looks at the disk afresh.
 */
#include "io/preset_store.h"

#include "base/assets.h"
#include "io/file_error.h"
#include "io/whole_file_read.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString kLogPrefix = QStringLiteral("[PresetStore] ");

bool isDir(const QString& path)
{
    return QFileInfo(path).isDir();
}

}  // namespace

PresetStore::PresetStore(QString documentsDir, QString factoryPresetAsset)
    : documentsDir_(std::move(documentsDir)), factoryPresetAsset_(std::move(factoryPresetAsset))
{
}

PresetStore PresetStore::forProgram()
{
    return PresetStore(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                       pathJoin({assetDir(), QStringLiteral("presets"), QStringLiteral("default.vrn")}));
}

QString PresetStore::defaultDir() const
{
    const QString varnel = pathJoin({documentsDir_, QStringLiteral("Varnel Projects"), QStringLiteral("Presets")});
    if (isDir(varnel))
        return varnel;
    // Looked at only while the folder above does not exist: once that one is made, even empty,
    // presets left here are no longer listed by default.
    const QString older = pathJoin({documentsDir_, QStringLiteral("Kalvero Projects"), QStringLiteral("Presets")});
    if (isDir(older))
        return older;
    return varnel;
}

QString PresetStore::presetsDir(const std::optional<QString>& path) const
{
    const QString dir = path && !path->trimmed().isEmpty() ? *path : defaultDir();
    if (!isDir(dir) && !QDir().mkpath(dir))
        throw PresetStoreError(QStringLiteral("Ordner kann nicht angelegt werden: ") + dir);
    return dir;
}

std::vector<PresetInfo> PresetStore::list(const std::optional<QString>& path,
                                          const std::optional<QString>& bookmark) const
{
    try {
        return withPresetsDir(path, bookmark, [](const QString& folder) {
            const QFileInfo folderInfo(folder);
            // Checked first because entryInfoList gives an empty list for an unreadable folder,
            // which would look like one without presets; throwing gets the reason into the log.
            if (!folderInfo.isDir() || !folderInfo.isReadable() || !folderInfo.isExecutable())
                throw PresetStoreError(QStringLiteral("Ordner kann nicht gelesen werden: ") + folder);
            std::vector<PresetInfo> presets;
            const QFileInfoList entries =
                QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
            for (const QFileInfo& entry : entries) {
                // QDir::System also lets through pipes, sockets and broken links; isFile drops
                // them.
                if (!entry.isFile() || !isSongFile(entry.fileName()))
                    continue;
                presets.push_back(PresetInfo{stripSongExt(entry.fileName()), entry.filePath()});
            }
            // Names that differ only in case, such as "Solo" and "solo", compare equal and keep
            // the order of the folder listing.
            std::stable_sort(presets.begin(), presets.end(), [](const PresetInfo& a, const PresetInfo& b) {
                return a.name.toLower() < b.name.toLower();
            });
            return presets;
        });
    } catch (const std::exception& e) {
        // A folder that presetsDir could not make ends here too, as it is resolved inside
        // withPresetsDir.
        qDebug().noquote() << kLogPrefix + QStringLiteral("Presets-Ordner nicht lesbar: ") +
                                  QString::fromStdString(e.what());
        return {};
    }
}

LoadedPreset PresetStore::load(const QString& path)
{
    VrnDocument document = VrnFile::decodeDocumentUtf8(readWholeFile(path).bytes);
    return LoadedPreset{std::move(document.editorState), std::move(document.song)};
}

QString PresetStore::werksvorgabePfad(const QString& folder)
{
    return pathJoin({folder, QStringLiteral("default.vrn")});
}

std::optional<QString> PresetStore::werksvorgabeSichern(const QString& folder) const
{
    const QString path = werksvorgabePfad(folder);
    if (QFileInfo::exists(path))
        return path;

    QFile asset(factoryPresetAsset_);
    if (!asset.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << kLogPrefix + QStringLiteral("factory preset missing: ") + factoryPresetAsset_;
    } else {
        const QByteArray content = asset.readAll();
        // Written whole or not at all, so a failed write never leaves a truncated preset behind.
        QSaveFile out(path);
        // The order matters: commit runs only after every byte was taken, and without it QSaveFile
        // discards what was written.
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
            qDebug().noquote() << kLogPrefix + QStringLiteral("factory preset not written: ") + out.errorString();
    }
    // The disk decides, not the steps above, so each failure ends in the same answer.
    if (QFileInfo::exists(path))
        return path;
    return std::nullopt;
}
