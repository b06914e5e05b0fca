/*
 * Turns the bytes of a score file into UTF-8 text for the import. musicXmlTextLesen reads the file
 * whole and branches on the path's suffix alone; archive bytes go on to mxlEntpacken, which has
 * partiturName choose the entry and alsText convert its bytes. Both branches pass through
 * isStrictUtf8 before text is returned, and a failed check leaves as an exception, not as an empty
 * result. The functions share no mutable state.
 */
#include "io/musicxml_file.h"

#include "io/file_error.h"
#include "io/musicxml_error.h"
#include "io/musicxml_reading.h"
#include "io/mxl_archive.h"
#include "io/whole_file_read.h"

#include <QLatin1String>

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

const QString kContainerName = QStringLiteral("META-INF/container.xml");

}  // namespace

bool istMxl(const QString& path) { return path.endsWith(QLatin1String(".mxl"), Qt::CaseInsensitive); }

QByteArray musicXmlTextLesen(const QString& path)
{
    QByteArray bytes = readWholeFile(path).bytes;
    if (istMxl(path))
        return mxlEntpacken(bytes);
    if (!isStrictUtf8(bytes))
        throw FileSystemError(FileProblem::notText, path);
    return bytes;
}

QByteArray mxlEntpacken(const QByteArray& bytes)
{
    const MxlArchive archive(bytes);
    const std::optional<QString> name = partiturName(archive);
    if (!name)
        throw MusicXmlFormatError(MusicXmlProblem::noScore, QStringLiteral("keine MusicXML-Partitur in der .mxl gefunden"));
    // A name taken from the container is only a claim, so the entry is looked up and must be a
    // file before it is read.
    const MxlArchive::Entry* entry = archive.find(*name);
    if (!entry || !entry->isFile)
        throw MusicXmlFormatError(MusicXmlProblem::scoreMissing,
                                  QStringLiteral("„") + *name + QStringLiteral("\" fehlt in der .mxl"), *name);
    return alsText(archive.read(*entry));
}

std::optional<QString> partiturName(const MxlArchive& archive)
{
    const MxlArchive::Entry* container = archive.find(kContainerName);
    if (container && container->isFile) {
        // alsText throws on bytes that are not UTF-8, so such a container ends the read here and
        // does not reach the scan.
        const QByteArray text = alsText(archive.read(*container));
        pugi::xml_document doc;
        // A container that is not well-formed falls back to the scan below.
        if (doc.load_buffer(text.constData(), static_cast<size_t>(text.size()), musicxml_read::kParseOptions,
                            pugi::encoding_utf8)) {
            for (const pugi::xml_node& rootfile : musicxml_read::descendants(doc, "rootfile")) {
                const std::optional<QString> path = musicxml_read::attribute(rootfile, "full-path");
                // The path is returned without a look at the entries: one that names no entry ends
                // as scoreMissing in mxlEntpacken, not in the scan.
                if (path && !path->isEmpty())
                    return path;
            }
        }
    }
    for (const MxlArchive::Entry& e : archive.entries()) {
        if (!e.isFile)
            continue;
        const QString lower = e.name.toLower();
        // Without this skip the container itself, which ends in .xml, could be taken for the
        // score.
        if (lower.startsWith(QStringLiteral("meta-inf/")))
            continue;
        if (lower.endsWith(QStringLiteral(".musicxml")) || lower.endsWith(QStringLiteral(".xml")))
            return e.name;
    }
    return std::nullopt;
}

QByteArray alsText(const QByteArray& bytes)
{
    QByteArray text = bytes;
    if (text.size() > 2 && text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    if (!isStrictUtf8(text))
        throw MusicXmlFormatError(MusicXmlProblem::scoreNotUtf8, QStringLiteral("Partitur in der .mxl ist nicht UTF-8"));
    return text;
}

bool isStrictUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // A MusicXML text is nearly all ASCII: 64 bytes at a time while none of them has its top bit.
        constexpr qsizetype kBlock = 64;
        while (i + kBlock <= n) {
            std::array<std::uint64_t, kBlock / 8> words{};
            std::memcpy(words.data(), p + i, kBlock);
            std::uint64_t any = 0;
            for (const std::uint64_t w : words)
                any |= w;
            // The break leaves i at the start of the block, so the code below steps through it
            // from there.
            if ((any & 0x8080808080808080U) != 0)
                break;
            i += kBlock;
        }
        // The block loop can end exactly at n, as with 128 ASCII bytes; p[i] would then lie past
        // the end.
        if (i >= n)
            break;
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        // The smallest code point that needs this many bytes: C0 80 decodes to 0, below 0x80, and
        // is refused as overlong.
        unsigned int lowest = 0;
        unsigned int cp = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            lowest = 0x80;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            lowest = 0x800;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            lowest = 0x10000;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte must lie inside the data: E2 82 alone gives 0 + 2 >= 2 and
        // fails.
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = p[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}
