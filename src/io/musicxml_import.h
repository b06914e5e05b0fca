#pragma once

#include "io/musicxml_harmony.h"
#include "io/musicxml_scan.h"
#include "model/bar.h"
#include "model/musicxml_problem.h"
#include "model/song.h"
#include "model/staff_spelling.h"
#include "model/volta.h"

#include <pugixml.hpp>

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// A MusicXML document (score-partwise) into a new song: one part (the first that holds chord
// symbols, else the first), one voice of its top staff as the melody, chord symbols on a sixteenth
// grid, lyrics, barlines, repeats, volta endings, segno, coda, fine, jumps and section labels.
// Everything the song has no place for is passed over; what of the music itself it could not keep
// (tempo changes, notes too short for the grid or past the bar's end, grace notes, quarter tones,
// chord symbols on another's place, incomplete measures) is counted for the user.
//
// What a file says is not trusted: numbers are held where they enter (tempo, time signature,
// divisions, durations, pitches, multi-bar rests), and a file too large for a lead sheet is refused,
// so nothing reaches the song that the sheet, playback or export cannot handle.
class MusicXmlImport {
public:
    MusicXmlImport() = delete;

    // Limits of what a file may bring.
    static constexpr int kMaxNumerator = 32;
    static constexpr int kMaxMeasures = 5000;
    static constexpr int kMaxNotesPerBar = 256;
    // Element tags and attributes together; each costs the parser's tree a few dozen bytes.
    static constexpr qsizetype kMaxMarkup = 2'000'000;

    // The whole import of a document (UTF-8 text), and what it could not keep of it when asked.
    // Throws MusicXmlFormatError.
    static Song decode(QByteArray utf8, MusicXmlLosses* losses = nullptr);
    static Song decode(const QString& text, MusicXmlLosses* losses = nullptr) { return decode(text.toUtf8(), losses); }

    // ---- Document and part
    // The smallest staff number of any note, as its decimal text; none when no note names a staff.
    static std::optional<QString> melodyStaff(const std::vector<pugi::xml_node>& measures);

    struct EndingMark {
        QString number;
        QString type;
        friend bool operator==(const EndingMark&, const EndingMark&) = default;
    };
    struct MeasureResult {
        BarPtr bar;
        std::vector<EndingMark> endings;
        bool forwardRepeat = false;
        // The note the bar ties over its end barline, as the sheet writes it.
        std::optional<TiedNote> tiedOver;
        // What the measure holds that the bar could not keep.
        MusicXmlLosses losses;
    };
    struct ScoreResult {
        std::vector<BarPtr> bars;
        std::vector<std::optional<int>> multiRests;  // one per measure: 2 or more, or none
        std::vector<VoltaPair> voltaPairs;
        // The time signature in force in the first measure (4/4 when it names none).
        int firstNumerator = 4;
        int firstDenominator = 4;
        // What the measures hold that the bars could not keep.
        MusicXmlLosses losses;
    };
    // A "lyric" element and its first "text" child (an empty node when it has none).
    struct Lyric {
        pugi::xml_node element;
        pugi::xml_node text;
    };
    // What a walk of the document found in each of the part's measures.
    struct MeasureFinds {
        std::vector<pugi::xml_node> attributes;           // its first "attributes" child, or an empty node
        std::vector<Lyric> lyrics;              // the lyric elements of all measures, in document order
        std::vector<std::size_t> lyricsStart;   // per measure: the index of its first lyric element
        musicxml_read::MeasureScanner children;  // its children as the measure reading takes them
        // The lyric elements of the index-th measure.
        std::span<const Lyric> lyricsOf(std::size_t index) const;
    };
    // The walk over the part's measures: divisions and time signature carried from measure to
    // measure, forward repeats turned into barlines, volta endings grouped. The attributes and lyric
    // elements of each measure and the melody staff when the caller has found them already; the
    // notes spelled against the song's key (flats preferred when it has any).
    static ScoreResult parseScore(const std::vector<pugi::xml_node>& measures, const MeasureFinds* finds = nullptr,
                                  const std::optional<QString>* knownStaff = nullptr, bool preferFlats = false);
    // One measure as one bar; `divisions` at least 1, the bar length in beats. A note keeps the
    // file's spelling as its written accidental where the program, in a song whose key prefers flats
    // or not, would spell its pitch otherwise. The "lyric" elements anywhere in the measure and its
    // scanned children, when the caller has already found them in its one walk of the document; the
    // chords read in the measures before, when the caller keeps them. A note the measure before ties
    // over the barline into the measure's first note (`tiedOver`) is written as it is there. A
    // `pickup` measure shorter than the bar is read as a whole bar whose notes and chords come last,
    // before the next downbeat.
    static MeasureResult parseMeasure(const pugi::xml_node& measure, int divisions,
                                      const std::optional<QString>& melodyStaff, double barLength,
                                      bool preferFlats = false,
                                      std::optional<std::span<const Lyric>> lyrics = std::nullopt,
                                      const musicxml_read::MeasureScan* scan = nullptr,
                                      MusicXmlHarmony::Known* knownChords = nullptr,
                                      const std::optional<TiedNote>& tiedOver = std::nullopt, bool pickup = false);

    // ---- Header readers, on the first "attributes" element of the part (may be empty)
    static int fifths(const pugi::xml_node& attributes);
    static int keySharps(const pugi::xml_node& attributes);
    static int keyFlats(const pugi::xml_node& attributes);
    // The German name of the key: of the minor key of the signature when the key's mode is minor
    // ("c-Moll"), else of the major key ("Es-Dur"); "a-Moll" or "C-Dur" outside -7 … 7.
    static QString keyName(const pugi::xml_node& attributes);
    static Clef clef(const pugi::xml_node& attributes);

    // ---- Measures
    // (octave + 1) × 12 + step + alter; may lie outside MIDI's 0 … 127, which the measure reading
    // then leaves out.
    static int pitchToMidi(const pugi::xml_node& pitch);
    // The same of a pitch's first step, alter and octave (each may be an empty node).
    static int pitchToMidi(const pugi::xml_node& step, const pugi::xml_node& alter, const pugi::xml_node& octave);
    // Whether the MIDI numbers are only the chord's tones, root and bass (an accompaniment chord).
    static bool istAkkordAusschrift(const std::vector<int>& midi, const std::optional<QString>& chord);
    static std::optional<JumpInstruction> jumpFromLabel(const QString& text);

    // ---- Clean-up of the imported song
    // Removes every note when all pitched notes merely spell out the chord roots at chord changes
    // (at least 4 of them). All three take the song by value, so that the import hands its song
    // through without a copy.
    static Song ohneAkkordAusschrift(Song song);
    // Turns the counts into multi-bar rests where the song allows a block there.
    static Song applyMultiRests(Song song, const std::vector<std::optional<int>>& counts);
    // An ending that runs on past the end of its line keeps the bars after it as its second segment,
    // as the sheet keeps an ending it carries on to the next line and labels there.
    static Song endingsByLine(Song song);
};
