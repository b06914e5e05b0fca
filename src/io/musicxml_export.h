#pragma once

#include "model/song.h"
#include "settings/app_settings.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The instrument the song plays with: its General MIDI program from 0 (128 and above: the drum kit,
// as the playback takes them) and its name; an empty name gives the part's name.
struct MusicXmlInstrument {
    int patch = 0;
    QString name;
};

// A song as a MusicXML 4.0 document (score-partwise, uncompressed): one part "P1", one staff, one voice,
// chord symbols as harmony elements, the melody (or one slash note per chord in bars without melody),
// lyrics, repeats, volta endings, section labels and jump marks, in the song's stored bar order.
//
// Durations are whole numbers of kDivisions per quarter note. Every length is put on the grid of a
// thirty-second note (triplet notes on the division grid) before it is split into written values, and
// overlapping notes are cut at the next onset, so every written measure adds up to its time signature.
class MusicXmlExport {
public:
    MusicXmlExport() = delete;

    // 24 per quarter: a thirty-second is 3, a dotted sixteenth 9 and a triplet eighth 8.
    static constexpr int kDivisions = 24;

    // The document as UTF-8 text. Every note is spelled as the sheet writes it under the given display
    // of accidentals, and carries an accidental where the sheet shows a sign. The part list names the
    // instrument. Never fails.
    static QByteArray encode(const Song& song, AccidentalDisplayMode display = AccidentalDisplayMode::keyBased,
                             const MusicXmlInstrument& instrument = {});

    // One written value of a split length.
    struct Piece {
        int divisions = 0;
        int dots = 0;
        const char* type = "";
        friend bool operator==(const Piece& a, const Piece& b)
        {
            return a.divisions == b.divisions && a.dots == b.dots && QByteArrayView(a.type) == QByteArrayView(b.type);
        }
    };
    // A length in divisions as written values, longest first, adding up to the length exactly. A rest
    // of 1 or 2 divisions (only next to triplets that do not fill their group) is written as one short
    // piece of that length.
    static std::vector<Piece> splitDivisions(int divisions);
};
