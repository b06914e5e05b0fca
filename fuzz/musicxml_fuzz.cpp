// Any bytes as a MusicXML file: as plain text, or as an MXL archive when they begin like a ZIP archive.
// What the import accepts must hold only what the sheet, playback and export can handle, and must be
// written as MusicXML whose every measure adds up to its time signature and which reads back, its chord
// symbols as the same texts.

#include "io/musicxml_error.h"
#include "io/musicxml_export.h"
#include "io/musicxml_file.h"
#include "io/musicxml_import.h"
#include "model/bar_timing.h"
#include "model/value_ranges.h"

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void require(bool ok, const char* promise)
{
    if (!ok) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

bool layoutDenominator(int d)
{
    static constexpr std::array<int, 6> kAllowed{1, 2, 4, 8, 16, 32};
    return std::find(kAllowed.begin(), kAllowed.end(), d) != kAllowed.end();
}

void checkSong(const Song& song)
{
    require(song.tempoBpm >= VrnValueRanges::kMinTempoBpm && song.tempoBpm <= VrnValueRanges::kMaxTempoBpm, "the tempo lies in the song range");
    require(song.timeSigNumerator >= 1 && song.timeSigNumerator <= 32, "the numerator lies in 1 … 32");
    require(layoutDenominator(song.timeSigDenominator), "the denominator is a power of two up to 32");
    const int n = barCount(song);
    require(n <= MusicXmlImport::kMaxMeasures, "the bars are capped");
    for (int b = 0; b < n; ++b) {
        const Bar& bar = barAtIndex(song, b);
        if (bar.hasTimeSigChange()) {
            require(*bar.timeSigNum >= 1 && *bar.timeSigNum <= 32, "a bar's numerator lies in 1 … 32");
            require(layoutDenominator(*bar.timeSigDen), "a bar's denominator is a power of two up to 32");
        }
        const double length = barLengthInBeatsAt(song, b);
        require(static_cast<int>(bar.notes.size()) <= MusicXmlImport::kMaxNotesPerBar, "the notes of a bar are capped");
        double sounded = 0.0;
        for (const Note& note : bar.notes) {
            require(std::isfinite(note.startBeat) && std::isfinite(note.lengthBeats), "note times are finite");
            require(note.startBeat >= 0 && note.lengthBeats > 0 && note.startBeat + note.lengthBeats <= length + 1e-9,
                    "a note lies inside its bar");
            require(note.startBeat >= sounded - 1e-9, "a bar's notes follow each other, one at a time");
            sounded = note.startBeat + note.lengthBeats;
            require(!note.pitchMidi || (*note.pitchMidi >= 0 && *note.pitchMidi <= 127), "pitches are MIDI keys");
        }
        for (const ChordBar& chord : bar.chordBars) {
            require(chord.startBeat >= 0 && chord.lengthBeats > 0 && chord.startBeat + chord.lengthBeats <= length + 1e-9,
                    "a chord lies inside its bar");
        }
        if (bar.multiRestCount)
            require(*bar.multiRestCount >= 2 && b + *bar.multiRestCount <= n, "a multi-bar rest lies inside the song");
    }
    for (const VoltaPair& pair : song.voltaPairs) {
        // A file may group one ending or more than two under a repeat; none is never a group.
        require(!pair.endings.empty(), "a volta group has an ending");
        for (const VoltaEnding& e : pair.endings)
            require(e.firstBar >= 0 && e.firstBar <= e.lastBar && e.lastBar < n, "an ending lies inside the song");
    }
}

// Every measure of the written text holds notes that add up to its bar, in the export's divisions.
void checkMeasures(const Song& song, const QByteArray& text)
{
    pugi::xml_document doc;
    require(static_cast<bool>(doc.load_buffer(text.constData(), static_cast<size_t>(text.size()))), "the export is XML");
    int bar = 0;
    for (pugi::xml_node m = doc.child("score-partwise").child("part").child("measure"); m;
         m = m.next_sibling("measure"), ++bar) {
        long long sum = 0;
        for (pugi::xml_node n = m.child("note"); n; n = n.next_sibling("note")) {
            const int d = n.child("duration").text().as_int();
            require(d > 0, "every written note has a duration");
            sum += d;
        }
        const double expected = std::round(barLengthInBeatsAt(song, bar) * MusicXmlExport::kDivisions);
        require(static_cast<double>(sum) == expected, "every written measure adds up to its bar");
    }
}

std::vector<QString> chordTexts(const Song& song)
{
    std::vector<QString> texts;
    for (const auto& bar : song.bars) {
        for (const ChordBar& chord : bar->chordBars)
            texts.push_back(chord.chord);
    }
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Song song;
    try {
        const QByteArray text = bytes.startsWith("PK") ? mxlEntpacken(bytes) : bytes;
        song = MusicXmlImport::decode(text);
    } catch (const MusicXmlFormatError&) {
        return 0;
    }
    checkSong(song);

    // Written: every measure adds up; read back: the same bars, again within the limits.
    const QByteArray once = MusicXmlExport::encode(song);
    checkMeasures(song, once);
    Song again;
    try {
        again = MusicXmlImport::decode(once);
    } catch (const MusicXmlFormatError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        require(false, "a written song reads back");
    }
    checkSong(again);
    require(barCount(again) == std::max(barCount(song), 1), "a written song keeps its bars");
    // Chord symbols, once read, travel unchanged: written again and read again, each is the same text.
    const Song third = MusicXmlImport::decode(MusicXmlExport::encode(again));
    require(chordTexts(third) == chordTexts(again), "a chord read back reads back as the same text");
    return 0;
}
