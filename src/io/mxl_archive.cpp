/*
 * Opens a ZIP held in memory through a table of libzip functions that may be unavailable. The
 * constructor opens the bytes and lists the entries, refusing the whole archive when one name
 * points outside it; find() then picks an entry by name, and read() inflates it under a size
 * limit. Failures are thrown as MusicXmlFormatError, a problem code beside a German message. The
 * handle archive_ stays open between these calls and keeps reading from bytes_.
 */
#include "io/mxl_archive.h"

#include "io/musicxml_error.h"
#include "io/zip_library.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

#include <array>

namespace {

[[noreturn]] void unreadable(const QString& reason)
{
    throw MusicXmlFormatError(MusicXmlProblem::notMxl,
                              QStringLiteral("keine gültige .mxl-Datei (ZIP nicht lesbar: ") + reason + u')', {},
                              reason);
}

// libzip's functions; the archive is only made once they are there.
const ZipApi& zipLib()
{
    QString error;
    if (const ZipApi* api = zipApi(&error))
        return *api;
    throw MusicXmlFormatError(MusicXmlProblem::mxlUnavailable,
                              QStringLiteral(".mxl-Dateien sind hier nicht lesbar (") + error + u')', {}, error);
}

QString zipErrorText(zip_error_t* error)
{
    return QString::fromUtf8(zipLib().zip_error_strerror(error));
}

QString quoted(const QString& name)
{
    return QStringLiteral("„") + name + u'"';
}

// Absolute names, drive letters and ".." steps would point outside the archive if it were unpacked.
bool leavesRoot(const QString& name)
{
    // The second test catches drive letters such as "C:x", but also any other name with a colon in
    // second place.
    if (name.startsWith(u'/') || name.startsWith(u'\\') || (name.size() >= 2 && name[1] == u':'))
        return true;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList steps = name.split(separators);
    // Whole steps are compared: "a/../b" is refused, "a..b" passes.
    return steps.contains(QStringLiteral(".."));
}

}  // namespace

MxlArchive::MxlArchive(const QByteArray& bytes) : bytes_(bytes)
{
    zip_error_t error;
    zipLib().zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It does not copy it either, so the bytes must
    // stay in place until the archive is discarded.
    zip_source_t* source = zipLib().zip_source_buffer_create(bytes_.constData(), static_cast<zip_uint64_t>(bytes_.size()),
                                                    0, &error);
    if (!source) {
        // The text is copied out first, because zip_error_fini() may free the string it comes
        // from.
        const QString reason = zipErrorText(&error);
        zipLib().zip_error_fini(&error);
        unreadable(reason);
    }
    archive_ = zipLib().zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive_) {
        // Only a successful open takes over the source; after a failed one it is still ours to
        // free.
        zipLib().zip_source_free(source);
        const QString reason = zipErrorText(&error);
        zipLib().zip_error_fini(&error);
        unreadable(reason);
    }
    zipLib().zip_error_fini(&error);

    const zip_int64_t count = zipLib().zip_get_num_entries(archive_, 0);
    if (count > kMaxEntries) {
        // A constructor that throws gets no destructor call, so the handle is discarded by hand
        // before each throw from here on.
        zipLib().zip_discard(archive_);
        archive_ = nullptr;
        unreadable(QStringLiteral("mehr als %1 Einträge").arg(kMaxEntries));
    }
    // A negative count would turn into a huge size_t, hence the floor of 0.
    entries_.reserve(static_cast<size_t>(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zipLib().zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            continue;
        Entry entry;
        entry.name = QString::fromUtf8(raw);
        entry.isFile = !entry.name.endsWith(u'/');
        // Entries without a readable name are skipped, so a position in entries_ can differ from
        // libzip's index; read() needs the latter.
        entry.index = static_cast<std::uint64_t>(i);
        if (leavesRoot(entry.name)) {
            zipLib().zip_discard(archive_);
            archive_ = nullptr;
            throw MusicXmlFormatError(MusicXmlProblem::entryOutside,
                                      quoted(entry.name) + QStringLiteral(" liegt außerhalb der .mxl"), entry.name);
        }
        entries_.push_back(std::move(entry));
    }
}

MxlArchive::~MxlArchive()
{
    if (archive_)
        zipLib().zip_discard(archive_);
}

const MxlArchive::Entry* MxlArchive::find(const QString& name) const
{
    for (const Entry& e : entries_) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

QByteArray MxlArchive::read(const Entry& entry) const
{
    zip_stat_t stat;
    zipLib().zip_stat_init(&stat);
    if (zipLib().zip_stat_index(archive_, entry.index, 0, &stat) != 0)
        unreadable(QString::fromUtf8(zipLib().zip_strerror(archive_)));
    // A field of stat means something only when its bit in valid is set.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        throw MusicXmlFormatError(MusicXmlProblem::entryEncrypted, quoted(entry.name) + QStringLiteral(" ist verschlüsselt"),
                                  entry.name);
    const MusicXmlFormatError tooLarge(MusicXmlProblem::entryTooLarge,
                                       quoted(entry.name) + QStringLiteral(" ist größer als 64 MiB"), entry.name);
    const bool declared = (stat.valid & ZIP_STAT_SIZE) != 0;
    if (declared && stat.size > static_cast<zip_uint64_t>(kMaxEntryBytes))
        throw tooLarge;
    // The declared size is a claim: inflating stops one byte past it, or past the cap, whichever
    // comes first, so an entry that lies costs no more than what it claimed.
    const qint64 limit = declared ? static_cast<qint64>(stat.size) : kMaxEntryBytes;

    zip_file_t* file = zipLib().zip_fopen_index(archive_, entry.index, 0);
    if (!file)
        unreadable(QString::fromUtf8(zipLib().zip_strerror(archive_)));
    QByteArray out;
    // Room is reserved for 4 MiB at most, so a large stated size alone claims little memory.
    out.reserve(std::min<qint64>(limit + 1, qint64{4} << 20));
    std::array<char, 64 * 1024> chunk{};
    for (;;) {
        // With a stated size of 1000, up to 1001 bytes are asked for, and the 1001st proves the
        // entry larger. As out never exceeds limit here, wanted is at least 1 and a read of 0
        // means the end.
        const qint64 wanted = std::min<qint64>(static_cast<qint64>(chunk.size()), limit + 1 - out.size());
        const zip_int64_t n = zipLib().zip_fread(file, chunk.data(), static_cast<zip_uint64_t>(wanted));
        if (n < 0) {
            const QString reason = QString::fromUtf8(zipLib().zip_file_strerror(file));
            zipLib().zip_fclose(file);
            unreadable(reason);
        }
        if (n == 0)
            break;
        out.append(chunk.data(), static_cast<qsizetype>(n));
        if (out.size() > limit) {
            zipLib().zip_fclose(file);
            if (!declared)
                throw tooLarge;
            throw MusicXmlFormatError(MusicXmlProblem::entryLargerThanStated,
                                      quoted(entry.name) + QStringLiteral(" ist größer, als die .mxl angibt"),
                                      entry.name);
        }
    }
    zipLib().zip_fclose(file);
    return out;
}
