/*
 * Builds the input of the MusicXML tests as text and bytes. Fragments from note, rest and harmony
 * are joined by the caller, wrapped by measure and then by partwise into a whole document; zipOf
 * packs such bytes into an archive, for which containerXml writes a rootfile list. Arguments are
 * pasted in without escaping, so they must already be well-formed XML.
 */
#pragma once

#include "io/musicxml_import.h"
#include "io/musicxml_reading.h"
#include "model/bar.h"
#include "model/song.h"

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>
#include <zip.h>

#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Shared by the MusicXML tests of the io folder: documents written around a few measures, and ZIP
// archives built entry by entry.
namespace musicxml_test {

// A score-partwise document with one part holding the given measures (their XML text).
inline QString partwise(const QString& measures, const QString& header = {})
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">") + header +
           QStringLiteral("<part-list><score-part id=\"P1\"><part-name>Lead</part-name></score-part></part-list>"
                          "<part id=\"P1\">") +
           measures + QStringLiteral("</part></score-partwise>");
}

// A measure whose first element sets the divisions (and a time signature when beats is not empty).
inline QString measure(const QString& content, int divisions = 1, const QString& beats = {},
                       const QString& beatType = {})
{
    QString attrs = QStringLiteral("<attributes><divisions>%1</divisions>").arg(divisions);
    // beatType counts only when beats is given; beats "3" with beatType "4" gives a 3/4 time
    // element.
    if (!beats.isEmpty())
        attrs += QStringLiteral("<time><beats>%1</beats><beat-type>%2</beat-type></time>").arg(beats, beatType);
    attrs += QStringLiteral("</attributes>");
    return QStringLiteral("<measure>") + attrs + content + QStringLiteral("</measure>");
}

// The extra XML lands after the duration, inside the note element. It is filled in last, so a
// percent sign in it is not taken for a placeholder.
inline QString note(const QString& step, int octave, int duration, const QString& extra = {})
{
    return QStringLiteral("<note><pitch><step>%1</step><octave>%2</octave></pitch><duration>%3</duration>%4</note>")
        .arg(step)
        .arg(octave)
        .arg(duration)
        .arg(extra);
}

inline QString rest(int duration)
{
    return QStringLiteral("<note><rest/><duration>%1</duration></note>").arg(duration);
}

inline QString harmony(const QString& step, const QString& kind, const QString& extra = {})
{
    return QStringLiteral("<harmony><root><root-step>%1</root-step></root><kind>%2</kind>%3</harmony>")
        .arg(step, kind, extra);
}

// The first "harmony" element of an XML text.
struct ParsedHarmony {
    // Owns the tree that the harmony node points into, so the node is valid only as long as this
    // object lives.
    pugi::xml_document doc;
    pugi::xml_node harmony;
    explicit ParsedHarmony(const QString& xml)
    {
        const QByteArray utf8 = xml.toUtf8();
        // load_buffer works on its own copy of the bytes, so utf8 may go away when the constructor
        // ends.
        doc.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()), musicxml_read::kParseOptions);
        // Looks at the top level only: if harmony is nested in another element, the node stays
        // empty.
        harmony = doc.child("harmony");
    }
};

// A ZIP archive built in memory: entries in the order given, stored or deflated by libzip's default.
inline QByteArray zipOf(const std::vector<std::pair<std::string, QByteArray>>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // zip_close gives up the archive's reference to the buffer. This extra one keeps the written
    // bytes readable afterwards and is released by zip_source_free below.
    zip_source_keep(buffer);
    for (const auto& [name, bytes] : entries) {
        // A name such as "META-INF/" becomes a folder entry, and its bytes are ignored.
        if (name.ends_with('/')) {
            zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // libzip reads entry data only in zip_close, so each entry needs a heap copy that lasts
        // until then. The final argument 1 below hands it to libzip, which releases it with free,
        // hence malloc. The extra byte keeps the size above zero for an empty entry.
        auto* copy = static_cast<char*>(malloc(static_cast<size_t>(bytes.size()) + 1));
        memcpy(copy, bytes.constData(), static_cast<size_t>(bytes.size()));
        zip_source_t* data = zip_source_buffer(archive, copy, static_cast<zip_uint64_t>(bytes.size()), 1);
        zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8);
    }
    // The archive is written into the buffer here, so reading must come after it.
    zip_close(archive);
    QByteArray out;
    if (zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        out.resize(static_cast<qsizetype>(size));
        zip_source_read(buffer, out.data(), static_cast<zip_uint64_t>(size));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return out;
}

// Gives one rootfile element per path, in the order given; an empty list leaves rootfiles without
// children.
inline QByteArray containerXml(const QStringList& fullPaths)
{
    QString rootfiles;
    for (const QString& p : fullPaths)
        rootfiles += QStringLiteral("<rootfile full-path=\"%1\" media-type=\"application/vnd.recordare.musicxml+xml\"/>").arg(p);
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><container><rootfiles>") + rootfiles +
            QStringLiteral("</rootfiles></container>"))
        .toUtf8();
}

}  // namespace musicxml_test
