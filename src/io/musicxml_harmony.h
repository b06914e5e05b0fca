#pragma once

#include "io/musicxml_reading.h"

#include <pugixml.hpp>

#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// Chord symbols to and from MusicXML "harmony" elements. The chord's suffix travels in the "text"
// attribute of "kind", so a chord written here reads back as the same normalised text; the kind value
// and its "degree" elements say the same chord for programs that build it from them (see
// musicxml_kinds). Read, the kind and degrees win over a text that the program would read as another
// chord. A step B is B natural whatever the note-name setting. Inversion and numeral elements are
// neither written nor read.
class MusicXmlHarmony {
public:
    MusicXmlHarmony() = delete;

    // The chords one import has normalised, by the text built from the elements: a lead sheet spells
    // few chords many times, and the check of a normalised chord is the dearest step of reading one.
    class Known {
    public:
        // The chord normalised from that text, or null when it is not known.
        const QString* find(QStringView built) const;
        void add(const QString& built, const QString& chord);

    private:
        // Enough for the spellings of any lead sheet; a file with more normalises the rest each time,
        // so that the search stays short.
        static constexpr std::size_t kMaxEntries = 64;
        std::vector<std::pair<QString, QString>> entries_;
    };

    // The elements a chord is read from: the first kind, root, bass and offset of a "harmony", and the
    // first step and alteration of that root and of that bass (each may be an empty node).
    struct Parts {
        pugi::xml_node kind = musicxml_read::kNoNode, root = musicxml_read::kNoNode, bass = musicxml_read::kNoNode,
                       offset = musicxml_read::kNoNode;
        pugi::xml_node rootStep = musicxml_read::kNoNode, rootAlter = musicxml_read::kNoNode;
        pugi::xml_node bassStep = musicxml_read::kNoNode, bassAlter = musicxml_read::kNoNode;
    };
    static Parts partsOf(const pugi::xml_node& harmony);

    // The chord text of a "harmony" element: "N.C." for kind "none"; none without a kind or a root step.
    // The text is normalised when that gives a valid chord, else returned as built. With `known`, a
    // harmony built alike before (same text and kind, no degrees) is not read again.
    static std::optional<QString> read(const pugi::xml_node& harmony, Known* known = nullptr);
    // The same of the parts found already.
    static std::optional<QString> read(const Parts& harmony, Known* known = nullptr);
    // Appends at most one "harmony" element to `parent`; nothing for an empty text and for texts that
    // do not begin with a note letter ("/", "%"). The offset is in the export's divisions.
    static void write(pugi::xml_node parent, const QString& chord, int offset);

    // The suffix of a kind value, for a "kind" without its own text; "" for kinds without one here.
    static QString suffixForKind(const QString& kind);
    // The standard kind value closest to a suffix (written only where it means the chord).
    static QString kindFor(const QString& suffix);
    // 1 for "#", -1 for "b", else 0.
    static int accidAlter(const QString& accidental);
    // An "offset" element with the offset's decimal text, only when it is not 0.
    static void writeOffset(pugi::xml_node harmony, int offset);
};
