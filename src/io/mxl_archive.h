#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

struct zip;

// A ZIP archive held in memory, opened for the MXL import. Everything an archive says about itself
// is distrusted: the entry count is capped, names that leave the archive's root are refused when the
// archive opens, and an entry is inflated only up to the size it declares, at most kMaxEntryBytes,
// counted as the bytes come out: one that inflates to more is refused at the first byte too many.
// Errors are MusicXmlFormatError: what went wrong, the entry it concerns and libzip's reason.
class MxlArchive {
public:
    static constexpr qint64 kMaxEntryBytes = qint64{64} << 20;
    static constexpr qint64 kMaxEntries = 10000;

    struct Entry {
        QString name;
        bool isFile = true;
        std::uint64_t index = 0;
    };

    // Throws MusicXmlFormatError "keine gültige .mxl-Datei (ZIP nicht lesbar: …)" for bytes that are
    // no ZIP archive, and the texts of the caps above.
    explicit MxlArchive(const QByteArray& bytes);
    ~MxlArchive();
    MxlArchive(const MxlArchive&) = delete;
    MxlArchive& operator=(const MxlArchive&) = delete;

    // In archive order.
    const std::vector<Entry>& entries() const { return entries_; }
    // The entry of exactly that name, or null.
    const Entry* find(const QString& name) const;
    // The entry's uncompressed bytes. Refuses an encrypted entry, one that declares more than
    // kMaxEntryBytes, one that inflates to more than it declares, and one whose data is damaged.
    QByteArray read(const Entry& entry) const;

private:
    QByteArray bytes_;  // the archive reads from this buffer while it is open
    zip* archive_ = nullptr;
    std::vector<Entry> entries_;
};
