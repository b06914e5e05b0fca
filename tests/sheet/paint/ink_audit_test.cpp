// Nothing the sheet draws lies on anything else it draws, but for the few things that are meant to
// touch. Songs that hold what real lead sheets hold are laid out in every display mode, at 2, 4, 6
// and 8 bars a line, on paper and on screen; every item the layout draws (a head, a stem, an
// accidental, a beam, a barline, a chord name, a word of the lyrics, a label, a mark …) is painted
// on its own into a device that keeps its ink stroke by stroke, and every two items whose ink
// overlaps are reported, unless the pair is one of those the list below allows, with its reason. So
// are songs of chord notes in every key as the chord-notes look draws them, songs whose endings begin
// and end at repeat signs, multi-bar rests with signs at their ends, and small lead sheets imported
// through the program's importer, those also in the chord-notes look and the endings without their
// melody, and on paper nothing may reach where a page may end between two lines.

#include "audio/chord_voicing_table.h"
#include "base/text_metrics.h"
#include "io/musicxml_file.h"
#include "io/musicxml_import.h"
#include "model/edits/song_normalize.h"
#include "model/song.h"
#include "model/volta.h"
#include "model/vrn_file.h"
#include "sheet/engrave/note_glyph.h"
#include "sheet/engrave/notes_row.h"
#include "sheet/engrave/staff_metrics.h"
#include "sheet/layout/cross_bar_ties.h"
#include "sheet/layout/head_bar.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/barline_painter.h"
#include "sheet/paint/chart_bar.h"
#include "sheet/paint/chord_row_view.h"
#include "sheet/paint/head_bar_painter.h"
#include "sheet/paint/line_element.h"
#include "sheet/paint/marker_glyphs.h"
#include "sheet/paint/music_fonts_fixture.h"
#include "sheet/paint/note_painter.h"
#include "sheet/paint/page_element.h"
#include "sheet/paint/section_label_looks.h"
#include "sheet/paint/sheet_overlays.h"
#include "sheet/paint/tail_painter.h"
#include "sheet/paint/volta_strip.h"
#include "support/ink_boxes.h"
#include "support/note_builders.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace ink_audit_test {

namespace {

// ---- The songs ----

// A deterministic walk over the melody's range, E3 to A5, black keys included.
class Tune {
public:
    explicit Tune(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
    int next()
    {
        state_ = state_ * 1103515245u + 12345u;
        const int step = int((state_ >> 16) % 9) - 4;
        pitch_ = std::clamp(pitch_ + step, 52, 81);
        return pitch_;
    }

private:
    uint32_t state_;
    int pitch_ = 67;
};

using fx::chord;
using fx::note;
using fx::rest;
using fx::triplet;

// The kinds of bar a lead sheet's melody holds, each filled for the bar's length.
enum class Figure {
    quarters,
    eighths,
    sixteenths,
    restsOfEveryValue,
    triplets,
    sextupletAtTheEnd,
    tiedInAndAcross,
    stackedFlats,
    lowAndHigh,
    wholeTiedOn,
    chordsOnly,
    dottedAndRests,
};

std::vector<Note> melodyOf(Figure figure, double beats, double unit, Tune& tune)
{
    std::vector<Note> out;
    const auto fill = [&](double step) {
        for (double b = 0.0; b + step <= beats + 1e-9; b += step)
            out.push_back(note(b, step, tune.next()));
    };
    switch (figure) {
    case Figure::quarters: fill(unit >= 1.5 ? 0.5 : 1.0); break;
    case Figure::eighths: fill(0.5); break;
    case Figure::sixteenths: fill(0.25); break;
    case Figure::restsOfEveryValue: {
        // A sixteenth, then rests of a sixteenth, an eighth, a quarter and a half, as far as the bar goes.
        const std::pair<double, bool> run[] = {{0.25, false}, {0.25, true}, {0.5, true},  {1.0, true},
                                               {1.0, false},  {2.0, true},  {0.75, true}, {0.25, false}};
        double b = 0.0;
        for (const auto& [length, silent] : run) {
            if (b + length > beats + 1e-9)
                break;
            out.push_back(silent ? rest(b, length) : note(b, length, tune.next()));
            b += length;
        }
        break;
    }
    case Figure::triplets: {
        // Eighth triplets on every beat but the last, which holds a quarter.
        double b = 0.0;
        for (; b + 2.0 <= beats + 1e-9; b += 1.0)
            for (int k = 0; k < 3; ++k)
                out.push_back(triplet(note(b + k / 3.0, 1.0 / 3.0, tune.next()), k));
        if (b + 1.0 <= beats + 1e-9)
            out.push_back(note(b, beats - b, tune.next()));
        break;
    }
    case Figure::sextupletAtTheEnd: {
        // Quarters, and on the last beat a sixteenth sextuplet written as two triplets, in some
        // bars with its fifth note left out: a triplet rest stands in its slot.
        const double last = std::floor(beats - 1.0 + 1e-9);
        for (double b = 0.0; b < last - 1e-9; b += 1.0)
            out.push_back(note(b, 1.0, tune.next()));
        const bool gap = tune.next() % 2 == 0;
        for (int k = 0; k < 6; ++k)
            if (!gap || k != 4)
                out.push_back(triplet(note(last + k / 6.0, 1.0 / 6.0, tune.next()), k % 3));
        break;
    }
    case Figure::tiedInAndAcross: {
        // A half tied to a quarter, and the last note tied over the barline.
        Note first = note(0.0, std::min(2.0, beats / 2.0), tune.next());
        first.bowToNext = BowToNext::tie;
        out.push_back(first);
        out.push_back(note(first.lengthBeats, beats - first.lengthBeats, *first.pitchMidi));
        out.back().bowToNext = BowToNext::tie;
        break;
    }
    case Figure::stackedFlats: {
        // Three flats a step apart, struck together, then eighths with accidentals.
        for (const int pitch : {61, 63, 66})
            out.push_back(note(0.0, 1.0, pitch));
        const int more[] = {70, 68, 66, 73, 75, 78};
        int k = 0;
        for (double b = 1.0; b + 0.5 <= beats + 1e-9; b += 0.5)
            out.push_back(note(b, 0.5, more[k++ % 6]));
        break;
    }
    case Figure::lowAndHigh: {
        // The range's ends, with ledger lines and accidentals.
        const int pitches[] = {52, 54, 81, 80, 53, 78, 55, 79};
        int k = 0;
        for (double b = 0.0; b + 0.5 <= beats + 1e-9; b += 0.5)
            out.push_back(note(b, 0.5, pitches[k++ % 8]));
        break;
    }
    case Figure::wholeTiedOn: {
        out.push_back(note(0.0, beats, tune.next()));
        out.back().bowToNext = BowToNext::tie;
        break;
    }
    case Figure::chordsOnly: break;
    case Figure::dottedAndRests: {
        // A dotted quarter, an eighth, an eighth rest, a dotted eighth and a sixteenth, a quarter rest.
        const std::pair<double, bool> run[] = {{1.5, false}, {0.5, false},  {0.5, true},
                                               {0.75, false}, {0.25, false}, {1.0, true}};
        double b = 0.0;
        for (const auto& [length, silent] : run) {
            if (b + length > beats + 1e-9)
                break;
            out.push_back(silent ? rest(b, length) : note(b, length, tune.next()));
            b += length;
        }
        break;
    }
    }
    return out;
}

// Chord names as real lead sheets write them: alterations, slash basses, the half-diminished sign
// after a sharp root.
const char* const kChordNames[] = {
    "Cmaj7",   "Cmmaj7",      "C6",      "Aadd9/C#", "G#ø7",  "F#m7b5",    "Bb7(#9,b13)", "Ebmaj7(#11)/G",
    "D7sus4",  "Gadd9/B",     "Fadd9/A", "Caug7",    "Dbm11", "E7alt",     "Ab13(#11)",   "C#m7",
    "F#7(b9)", "Bbmaj7/D",    "Gm7",     "C7(b9,#11)", "Am7", "Eb6/9",     "B7(#5)",      "Dm7/G",
};

std::vector<ChordBar> chordsOf(int bar, double beats)
{
    const char* a = kChordNames[size_t(bar * 5) % std::size(kChordNames)];
    const char* b = kChordNames[size_t(bar * 5 + 3) % std::size(kChordNames)];
    if (bar % 3 == 2 || beats < 2.0)
        return {chord(0.0, beats, a)};
    const double half = std::floor(beats / 2.0);
    return {chord(0.0, half, a), chord(half, beats - half, b)};
}

struct Metre {
    int num;
    int den;
};

double beatsOf(Metre m)
{
    return m.num * 4.0 / m.den;
}

double beatUnitOf(Metre m)
{
    return m.den == 8 && m.num % 3 == 0 && m.num >= 6 ? 1.5 : 4.0 / m.den;
}

// One song of the audit: a key, a metre, and a form of twenty bars with repeats on the first and
// an inner bar, back-to-back repeats, two endings, segno, coda, fine and jumps, section labels, time
// signature changes, a multi-bar rest, four verses of lyrics and a melody of every figure.
Song songOf(int sharps, int flats, Metre metre, int seed)
{
    Song song;
    // A title as long as a song's name gets, over the first line's marks and labels.
    song.title = QStringLiteral("Shadows Fall Across the Valley");
    song.composer = QStringLiteral("Test");
    song.keySigSharps = sharps;
    song.keySigFlats = flats;
    song.timeSigNumerator = metre.num;
    song.timeSigDenominator = metre.den;
    Tune tune{uint32_t(seed)};
    const Figure figures[] = {Figure::quarters,         Figure::eighths,        Figure::restsOfEveryValue,
                              Figure::triplets,         Figure::tiedInAndAcross, Figure::stackedFlats,
                              Figure::sextupletAtTheEnd, Figure::lowAndHigh,    Figure::dottedAndRests,
                              Figure::wholeTiedOn,      Figure::chordsOnly,     Figure::sixteenths};
    // The metre changes at bar 9 and comes back at bar 13.
    const Metre changed = metre.den == 8 ? Metre{2, 4} : (metre.num == 6 ? Metre{3, 4} : Metre{6, 4});
    const int count = 20;
    const char* const verses[4][4] = {
        {"Sha-dows", "fall", "a-cross the", "val-ley"},
        {"ev-ery", "where a-", "round the", "town"},
        {"qui-et", "streets", "are", "sleep-ing"},
        {"till the", "morn-ing", "light", "comes"},
    };
    for (int i = 0; i < count; ++i) {
        auto bar = std::make_shared<Bar>();
        Metre m = i >= 9 && i < 13 ? changed : metre;
        if (i == 9 || i == 13) {
            bar->timeSigNum = m.num;
            bar->timeSigDen = m.den;
        }
        const double beats = beatsOf(m);
        bar->chordBars = chordsOf(i + seed, beats);
        const Figure figure = i == count - 1 ? Figure::sixteenths : figures[size_t(i + seed) % std::size(figures)];
        // Bars 15 and 16 are a multi-bar rest; the last bar is sixteenths to the final barline.
        if (i == 15 || i == 16)
            bar->chordBars.clear();
        if (i == 15) {
            bar->multiRestCount = 2;
        } else if (i != 16) {
            bar->notes = melodyOf(figure, beats, beatUnitOf(m), tune);
        }
        if (i != 15 && i != 16) {
            bar->lyrics = QString::fromUtf8(verses[0][i % 4]);
            bar->moreVerses = {QString::fromUtf8(verses[1][i % 4]), QString::fromUtf8(verses[2][i % 4]),
                               QString::fromUtf8(verses[3][i % 4])};
        }
        song.bars.push_back(std::move(bar));
    }
    Bar& b0 = const_cast<Bar&>(*song.bars[0]);
    b0.leadingRepeat = true;
    b0.segnoMarker = true;
    b0.sectionLabel = QStringLiteral("A");
    const_cast<Bar&>(*song.bars[3]).endBarline = Barline::repeatBoth;  // back-to-back with bar 4
    const_cast<Bar&>(*song.bars[4]).sectionLabel = QStringLiteral("B");
    const_cast<Bar&>(*song.bars[5]).endBarline = Barline::repeatEnd;   // the first ending closes it
    const_cast<Bar&>(*song.bars[6]).jumpInstruction = JumpInstruction::toCoda;
    const_cast<Bar&>(*song.bars[7]).endBarline = Barline::repeatStart;  // an inner repeat opens bar 8
    const_cast<Bar&>(*song.bars[8]).codaMarker = true;
    const_cast<Bar&>(*song.bars[8]).sectionLabel = QStringLiteral("Coda");
    const_cast<Bar&>(*song.bars[10]).endBarline = Barline::repeatEnd;
    const_cast<Bar&>(*song.bars[10]).repeatCount = 3;
    const_cast<Bar&>(*song.bars[12]).fineMarker = true;
    const_cast<Bar&>(*song.bars[12]).endBarline = Barline::doubleBarline;
    const_cast<Bar&>(*song.bars[14]).jumpInstruction = JumpInstruction::dsAlCoda;
    const_cast<Bar&>(*song.bars[count - 1]).endBarline = Barline::finalDouble;
    song.voltaPairs = {VoltaPair(5, 5, 6, 6)};
    return song;
}

struct SongCase {
    std::string name;
    Song song;
    NoteStyle style = NoteStyle::sebastian;
};

std::vector<SongCase> auditSongs()
{
    // Every key from seven flats to seven sharps, each with a metre of its own, and the note styles
    // in turn: their music fonts draw signs, flags and rests of other widths.
    const Metre metres[] = {{4, 4}, {12, 8}, {6, 4}, {2, 4}, {3, 4}, {6, 8}, {9, 8}, {5, 4}, {2, 2}};
    const std::pair<NoteStyle, const char*> styles[] = {{NoteStyle::sebastian, "Sebastian"},
                                                        {NoteStyle::bravura, "Bravura"},
                                                        {NoteStyle::petaluma, "Petaluma"},
                                                        {NoteStyle::ovals, "ovals"}};
    std::vector<SongCase> out;
    for (int k = -7; k <= 7; ++k) {
        const Metre m = metres[size_t(k + 7) % std::size(metres)];
        const auto& [style, styleName] = styles[size_t(k + 7) % std::size(styles)];
        const int sharps = std::max(k, 0);
        const int flats = std::max(-k, 0);
        std::ostringstream name;
        name << (k == 0 ? std::string("C") : std::to_string(std::abs(k)) + (k > 0 ? " sharps" : " flats")) << ", "
             << m.num << "/" << m.den << ", " << styleName;
        out.push_back({name.str(), songOf(sharps, flats, m, k + 7), style});
    }
    return out;
}

// ---- The items ----

enum class Kind {
    staffLine,
    ledger,
    head,
    stem,
    flag,
    accidental,
    dot,
    rest,
    beam,
    tie,
    chordBow,
    crossTie,
    tupletBracket,
    tupletNumeral,
    // A time signature is kept as two items, its digits and its slash, so that the room between them
    // is seen; a case that asks for the time signature (`timeSig`, `headerTimeSig`) takes both.
    timeSig,
    timeSigDigits,
    timeSigSlash,
    slash,
    multiRest,
    multiRestCount,
    barline,
    frame,
    chordName,
    chartRest,
    simile,
    headerStaff,
    clef,
    keySig,
    headerTimeSig,
    headerTimeSigDigits,
    headerTimeSigSlash,
    headerRepeat,
    barNumber,
    jumpText,
    lyric,
    tail,
    volta,
    marker,
    sectionLabel,
    title,
    headBar,
    headBarSlash,  // the slash of the head bar's time signature; the rest of the head bar is one item
    notesHint,
    repeatFlag,
};

const char* nameOf(Kind k)
{
    switch (k) {
    case Kind::staffLine: return "staff line";
    case Kind::ledger: return "ledger line";
    case Kind::head: return "note head";
    case Kind::stem: return "stem";
    case Kind::flag: return "flag";
    case Kind::accidental: return "accidental";
    case Kind::dot: return "dot";
    case Kind::rest: return "rest";
    case Kind::beam: return "beam";
    case Kind::tie: return "tie";
    case Kind::chordBow: return "chord bow";
    case Kind::crossTie: return "tie over a barline";
    case Kind::tupletBracket: return "tuplet bracket";
    case Kind::tupletNumeral: return "tuplet numeral";
    case Kind::timeSig: return "time signature";
    case Kind::timeSigDigits: return "time signature's digits";
    case Kind::timeSigSlash: return "time signature's slash";
    case Kind::slash: return "slash";
    case Kind::multiRest: return "multi-bar rest";
    case Kind::multiRestCount: return "multi-bar rest count";
    case Kind::barline: return "barline";
    case Kind::frame: return "bar frame";
    case Kind::chordName: return "chord name";
    case Kind::chartRest: return "chart rest";
    case Kind::simile: return "simile";
    case Kind::headerStaff: return "header staff";
    case Kind::clef: return "clef";
    case Kind::keySig: return "key signature";
    case Kind::headerTimeSig: return "header time signature";
    case Kind::headerTimeSigDigits: return "header time signature's digits";
    case Kind::headerTimeSigSlash: return "header time signature's slash";
    case Kind::headerRepeat: return "header repeat";
    case Kind::barNumber: return "bar number";
    case Kind::jumpText: return "jump text";
    case Kind::lyric: return "lyric";
    case Kind::tail: return "tail";
    case Kind::volta: return "volta";
    case Kind::marker: return "mark";
    case Kind::sectionLabel: return "section label";
    case Kind::title: return "title";
    case Kind::headBar: return "head bar";
    case Kind::headBarSlash: return "head bar's slash";
    case Kind::notesHint: return "own-notes hint";
    case Kind::repeatFlag: return "repeat sign's flag";
    }
    return "?";
}

struct Item {
    Kind kind = Kind::staffLine;
    int bar = -1;      // the bar it belongs to, or −1
    int owner = -1;    // the note (by layer and index) or group it belongs to within its bar, or −1
    std::vector<QRectF> ink;
    QRectF box;
};

template <typename... Kinds>
bool oneOf(Kind k, Kinds... kinds)
{
    return ((k == kinds) || ...);
}

// Everything a laid-out page draws, item by item.
class Inventory {
public:
    static constexpr double kFineStrips = 0.25;

public:
    explicit Inventory(ink_boxes::InkPieces& device) : device_(device), p_(&device) {}

    // Paints one item; its ink goes to a new entry, and what it draws turned to another of the kind
    // `turned` where one is given.
    template <typename Paint>
    void add(Kind kind, int bar, int owner, Paint&& paint, std::optional<Kind> turned = std::nullopt)
    {
        const int id = int(kinds_.size());
        kinds_.push_back({kind, bar, owner});
        const int turnedId = turned ? int(kinds_.size()) : -1;
        if (turned)
            kinds_.push_back({*turned, bar, owner});
        // Slanted and curved shapes are kept in strips, so that their boxes hold only their ink: a
        // repeat sign's flags too, which leave its thick line at a slant, and a note's flag, whose
        // tail curls away from its stem.
        const bool strips = kind == Kind::beam || kind == Kind::tie || kind == Kind::chordBow ||
                            kind == Kind::crossTie || kind == Kind::tupletBracket || kind == Kind::barline ||
                            kind == Kind::headerRepeat || kind == Kind::repeatFlag || kind == Kind::flag;
        // A time signature's slash passes its digits' round feet and stems at a slant: both (and the
        // head bar, which holds one) keep to their ink in narrow strips, so that the room between them
        // is measured to a fraction of a unit.
        const bool fine = oneOf(kind, Kind::timeSigDigits, Kind::headerTimeSigDigits, Kind::headBar);
        device_.setItem(id, fine ? kFineStrips : strips ? 3.0 : 0.0, turnedId);
        p_.save();
        paint(p_);
        p_.restore();
    }

    std::vector<Item> finish()
    {
        p_.end();
        std::vector<Item> items(kinds_.size());
        for (size_t i = 0; i < kinds_.size(); ++i) {
            items[i].kind = kinds_[i].kind;
            items[i].bar = kinds_[i].bar;
            items[i].owner = kinds_[i].owner;
        }
        for (const ink_boxes::InkPieces::Piece& piece : device_.pieces()) {
            if (piece.item < 0)
                continue;
            Item& item = items[size_t(piece.item)];
            item.ink.push_back(piece.box);
            item.box = item.box.isNull() ? piece.box : item.box.united(piece.box);
        }
        std::erase_if(items, [](const Item& i) { return i.ink.empty(); });
        return items;
    }

private:
    struct Entry {
        Kind kind;
        int bar;
        int owner;
    };
    ink_boxes::InkPieces& device_;
    QPainter p_;
    std::vector<Entry> kinds_;
};

bool isAccidental(char16_t c)
{
    return c == smufl::kFlat || c == smufl::kNatural || c == smufl::kSharp || (c >= 0xE260 && c <= 0xE26F);
}

bool isRestGlyph(char16_t c)
{
    return c >= 0xE4E0 && c <= 0xE4FF;
}

bool isHeadGlyph(char16_t c)
{
    return c >= 0xE0A0 && c <= 0xE0FF;
}

// Drawn ovals tell a head from a dot by their shape, whatever their size: a head is an ellipse
// tilted as a pen writes it, a dot a filled circle upright. A print's dot is as wide as a small
// screen head, so a width alone would take it for one. What is neither (the selection ring) is
// no ink of the note.
bool isOvalHead(const OvalItem& o)
{
    return o.rotation != 0.0;
}

bool isOvalDot(const OvalItem& o)
{
    return o.rotation == 0.0 && o.stroke == 0.0 && o.width == o.height;
}

// What a note-row item is.
std::optional<Kind> kindOf(const DisplayItem& item)
{
    switch (item.layer) {
    case NoteRowLayer::timeSignature: return Kind::timeSig;
    case NoteRowLayer::staff:
        if (std::holds_alternative<StrokeItem>(item.shape))
            return Kind::slash;
        return item.noteIndex < 0 ? Kind::staffLine : Kind::ledger;
    case NoteRowLayer::multiRest:
        return std::holds_alternative<DigitsItem>(item.shape) ? Kind::multiRestCount : Kind::multiRest;
    case NoteRowLayer::continuationNotes:
    case NoteRowLayer::preExtensionNotes:
    case NoteRowLayer::trailingPreExtension:
    case NoteRowLayer::notes:
        if (const auto* g = std::get_if<GlyphItem>(&item.shape)) {
            if (isAccidental(g->code))
                return Kind::accidental;
            if (isRestGlyph(g->code))
                return Kind::rest;
            if (g->code == smufl::kAugmentationDot)
                return Kind::dot;
            if (isHeadGlyph(g->code))
                return Kind::head;
            return Kind::flag;
        }
        if (std::holds_alternative<RectItem>(item.shape))
            return Kind::stem;
        if (const auto* o = std::get_if<OvalItem>(&item.shape)) {
            if (isOvalHead(*o))
                return Kind::head;
            if (isOvalDot(*o))
                return Kind::dot;
        }
        return std::nullopt;  // the selection ring
    case NoteRowLayer::beams: return Kind::beam;
    case NoteRowLayer::tupletBrackets:
        return std::holds_alternative<TextItem>(item.shape) ? Kind::tupletNumeral : Kind::tupletBracket;
    case NoteRowLayer::ties: return Kind::tie;
    case NoteRowLayer::chordBows: return Kind::chordBow;
    case NoteRowLayer::barlinePieces:
    case NoteRowLayer::specialBarlines: return Kind::barline;
    case NoteRowLayer::selectedMarker:
    case NoteRowLayer::compassCursor:
    case NoteRowLayer::clickLayer: return std::nullopt;
    }
    return std::nullopt;
}

// The signs of a barline painter at a place: its lines, dots and count as one item, the flags of its
// repeat signs as another, since what may meet a barline (an ending's hooks) must keep clear of them.
void takeBarlineSigns(Inventory& inv, int index, const BarlineGeometry& geometry, const BarlineStyle& style, QPointF at)
{
    BarlineGeometry lines = geometry;
    lines.flags.clear();
    inv.add(Kind::barline, index, -1, [&](QPainter& p) {
        p.translate(at);
        paintBarlines(p, lines, style);
    });
    if (geometry.flags.empty())
        return;
    BarlineGeometry flags = geometry;
    flags.lines.clear();
    flags.dots.clear();
    flags.countText.clear();
    inv.add(Kind::repeatFlag, index, -1, [&](QPainter& p) {
        p.translate(at);
        paintBarlines(p, flags, style);
    });
}

void takeNoteRow(Inventory& inv, const BarElement& bar, int index)
{
    const NoteRowLayout& row = *bar.noteRow();
    const QPointF at = bar.geometry().staff.topLeft();
    // A chord's heads are drawn by its first note: a ledger line of a note that draws no head under
    // it belongs to the head it runs through nearest its middle (a chord's line may reach further on
    // one side, to a head moved aside, or end short of its signs on the other), a chord's sounding on
    // from the bar before or early over it to that chord's glyph. A note's own head under it keeps it
    // that note's: in a line too narrow for its notes, another note's head may stand nearer its middle.
    const auto ownerOf = [](const DisplayItem& item) {
        return item.layer == NoteRowLayer::notes ? item.noteIndex : int(item.layer) * 1000;
    };
    const auto headAt = [&](const QRectF& line, int note) {
        int found = -1;
        double nearest = 1e9;
        for (const DisplayItem& item : row.items) {
            if (item.layer != NoteRowLayer::notes && item.layer != NoteRowLayer::continuationNotes &&
                item.layer != NoteRowLayer::preExtensionNotes)
                continue;
            std::optional<double> x;
            if (const auto* g = std::get_if<GlyphItem>(&item.shape); g && isHeadGlyph(g->code))
                x = g->at.x();
            if (const auto* o = std::get_if<OvalItem>(&item.shape); o && isOvalHead(*o))
                x = o->centre.x();
            if (!x || *x <= line.left() || *x >= line.right())
                continue;
            if (item.layer == NoteRowLayer::notes && item.noteIndex == note)
                return note;
            if (std::abs(*x - line.center().x()) < nearest) {
                nearest = std::abs(*x - line.center().x());
                found = ownerOf(item);
            }
        }
        return found;
    };
    int tuplet = 0;
    int tupletPart = 0;
    for (size_t k = 0; k < row.items.size(); ++k) {
        const DisplayItem& item = row.items[k];
        const std::optional<Kind> kind = kindOf(item);
        if (!kind)
            continue;
        // One owner per note and layer; the two halves and the numeral of a bracket share one.
        int owner = item.noteIndex;
        if (*kind == Kind::ledger)
            if (const auto* line = std::get_if<RectItem>(&item.shape))
                if (const int head = headAt(line->rect, item.noteIndex); head >= 0)
                    owner = head;
        if (item.layer == NoteRowLayer::continuationNotes || item.layer == NoteRowLayer::preExtensionNotes ||
            item.layer == NoteRowLayer::trailingPreExtension)
            owner = int(item.layer) * 1000;
        if (item.layer == NoteRowLayer::tupletBrackets) {
            owner = 90000 + tuplet;
            if (++tupletPart == 3) {
                tupletPart = 0;
                ++tuplet;
            }
        }
        if (const auto* special = std::get_if<SpecialBarlineItem>(&item.shape)) {
            static const QFontTextMetrics metrics;
            const BarlineStyle style = specialBarlineStyle(*special);
            takeBarlineSigns(inv, index, barlineGeometry(style, special->row.size(), metrics), style,
                             at + special->row.topLeft());
            continue;
        }
        const bool timeSig = *kind == Kind::timeSig;
        inv.add(
            timeSig ? Kind::timeSigDigits : *kind, index, owner,
            [&](QPainter& p) {
                p.translate(at);
                if (std::holds_alternative<MultiRestItem>(item.shape) ||
                    std::holds_alternative<SpecialBarlineItem>(item.shape))
                    paintRowSign(p, item);
                else
                    paintDisplayItems(p, row.items, k, k + 1);
            },
            timeSig ? std::optional(Kind::timeSigSlash) : std::nullopt);
    }
}

void takeChart(Inventory& inv, const BarElement& bar, int index, NoteStyle style)
{
    const ChartBarLayout& chart = *bar.chart();
    const BarGeometry& g = bar.geometry();
    const QRectF r = g.rect;
    const auto paintPart = [&](ChartBarLayout one) {
        return [&, one](QPainter& p) {
            p.translate(r.topLeft());
            paintChartBar(p, one, style);
        };
    };
    ChartBarLayout bare = chart;
    bare.parts.clear();
    bare.timeSig.reset();
    bare.simile = false;
    bare.preExtension.reset();
    bare.multiRestCount.reset();
    for (const ChartPart& part : chart.parts) {
        ChartBarLayout one = bare;
        one.parts = {part};
        inv.add(part.kind == ChartPart::Kind::rest ? Kind::chartRest : Kind::chordName, index, -1, paintPart(one));
    }
    if (chart.timeSig) {
        ChartBarLayout one = bare;
        one.timeSig = chart.timeSig;
        inv.add(Kind::timeSigDigits, index, -1, paintPart(one), Kind::timeSigSlash);
    }
    if (chart.simile) {
        ChartBarLayout one = bare;
        one.simile = true;
        inv.add(Kind::simile, index, -1, paintPart(one));
    }
    if (chart.preExtension) {
        ChartBarLayout one = bare;
        one.preExtension = chart.preExtension;
        inv.add(Kind::tail, index, -1, paintPart(one));
    }
    if (chart.multiRestCount) {
        ChartBarLayout one = bare;
        one.multiRestCount = chart.multiRestCount;
        inv.add(Kind::multiRest, index, -1, paintPart(one));
    }
    if (g.leftBorder > 0.0)
        inv.add(Kind::barline, index, -1, [&](QPainter& p) {
            p.fillRect(QRectF(r.left(), r.top(), g.leftBorder, r.height()), Qt::black);
        });
    if (g.rightBorder > 0.0)
        inv.add(Kind::barline, index, -1, [&](QPainter& p) {
            p.fillRect(QRectF(r.right() - g.rightBorder, r.top(), g.rightBorder, r.height()), Qt::black);
        });
    if (bar.barlines())
        takeBarlineSigns(inv, index, *bar.barlines(), BarlineStyle{}, r.topLeft());
}

void takeBar(Inventory& inv, const BarElement& bar, int index, bool print, NoteStyle style)
{
    const BarGeometry& g = bar.geometry();
    if (g.hidden || g.slotSpan == 0 || g.rect.width() <= 0.0)
        return;
    if (bar.chart()) {
        takeChart(inv, bar, index, style);
        return;
    }
    if (!print) {
        // The bar's box on screen: its side edges stand where barlines stand.
        const QRectF r = g.rect;
        inv.add(Kind::frame, index, -1, [&](QPainter& p) { p.fillRect(QRectF(r.left(), r.top(), 1.0, r.height()), Qt::gray); });
        inv.add(Kind::frame, index, -1,
                [&](QPainter& p) { p.fillRect(QRectF(r.right() - 1.0, r.top(), 1.0, r.height()), Qt::gray); });
    }
    if (const std::optional<ChordRowView>& row = bar.chordRow()) {
        ChordRowPaintState state;
        state.variant = print ? PrintModeVariant::handwritten : PrintModeVariant::off;
        for (const ChordRowSegmentView& segment : row->segments) {
            ChordRowView one = *row;
            one.segments = {segment};
            inv.add(Kind::chordName, index, -1, [&](QPainter& p) { paintChordRow(p, one, bar.key(), state); });
        }
    }
    if (bar.noteRow())
        takeNoteRow(inv, bar, index);
    else if (!print && bar.key().felder.timeSig)
        inv.add(
            Kind::timeSigDigits, index, -1,
            [&](QPainter& p) { paintStaffFreeTimeSig(p, *bar.key().felder.timeSig, g.staff); },
            Kind::timeSigSlash);
    if (bar.barlines())
        takeBarlineSigns(inv, index, *bar.barlines(), BarlineStyle{}, g.inner.topLeft());
    if (const std::optional<QRectF> hint = bar.manualNotesHint())
        inv.add(Kind::notesHint, index, -1, [&](QPainter& p) {
            p.translate(hint->topLeft());
            ManualNotesGlyphPainter{Qt::black, 1.0}.paint(p, hint->size());
        });
}

void takeHeader(Inventory& inv, const PrintHeaderLayout& header)
{
    PrintHeaderLayout bare = header;
    bare.staffLines.clear();
    bare.clef = QChar();
    bare.keySigAt.clear();
    bare.timeSigAt.reset();
    bare.leadingRepeat = false;
    const auto part = [&inv](Kind kind, const PrintHeaderLayout& one, std::optional<Kind> turned = std::nullopt) {
        inv.add(kind, -1, -1, [&](QPainter& p) { paintPrintHeader(p, one); }, turned);
    };
    PrintHeaderLayout one = bare;
    one.staffLines = header.staffLines;
    part(Kind::headerStaff, one);
    one = bare;
    one.clef = header.clef;
    part(Kind::clef, one);
    for (const QPointF& at : header.keySigAt) {
        one = bare;
        one.keySigAt = {at};
        part(Kind::keySig, one);
    }
    if (header.timeSigAt) {
        one = bare;
        one.timeSigAt = header.timeSigAt;
        part(Kind::headerTimeSigDigits, one, Kind::headerTimeSigSlash);
    }
    if (header.leadingRepeat) {
        one = bare;
        one.leadingRepeat = true;
        part(Kind::headerRepeat, one);
    }
}

void takeLine(Inventory& inv, const PageElement& page, int index, const TextMetrics& metrics, NoteStyle style)
{
    const SheetLayout& layout = page.layout();
    const bool print = layout.print();
    const LineElement& line = *page.line(index);
    const LineGeometry& g = line.geometry();
    if (g.printHeaderLayout)
        takeHeader(inv, *g.printHeaderLayout);
    for (const auto& bar : line.bars())
        if (bar)
            takeBar(inv, *bar, bar->link().globalIndex(), print, style);
    for (const tail_painter::TailPiece& piece : tail_painter::piecesOf(line, print))
        inv.add(Kind::tail, piece.bar, -1,
                [&](QPainter& p) { tail_painter::paint(p, {piece}, layout.settings(), print); });
    inv.add(Kind::barNumber, g.firstBar, -1, [&](QPainter& p) { line.paintBarNumber(p); });
    for (const JumpTextLayout& jump : g.jumpTexts)
        inv.add(Kind::jumpText, jump.bar, -1, [&](QPainter& p) {
            QFont face = ScaledTextLine::textFace(QGuiApplication::font(), 600);
            face.setItalic(true);
            ScaledTextLine{face, 14.0, 1.0}.draw(p, jump.textAt, jump.text, QColor::fromRgba(0xFF1A1A1A));
        });
    inv.add(Kind::lyric, -1, -1, [&](QPainter& p) { line.paintLyrics(p); });
    if (g.barCount == 0)
        return;
    const auto bows = lineBows(sheet_overlays::crossBarTieLineOf(layout, index), g.barWidths, g.barLefts, g.headerWidth);
    for (const CrossBarTie& bow : bows) {
        // A tie over a barline belongs to the bar it starts in.
        int from = 0;
        while (from + 1 < g.barCount && size_t(from + 1) < g.barLefts.size() &&
               g.barLefts[size_t(from + 1)] + g.headerWidth <= bow.fromX)
            ++from;
        inv.add(Kind::crossTie, g.firstBar + from, -1, [&](QPainter& p) {
            p.translate(g.left, layout.barRowTop(index));
            paintCrossBarTies(p, {bow}, print ? 1.5 : 1.0, print);
        });
    }
    if (g.hasVolta) {
        std::vector<BarPtr> bars;
        for (int i = 0; i < g.barCount; ++i)
            bars.push_back(line.lineBar(i));
        const VoltaStrip strip(VoltaStrip::Input{.voltaPairs = layout.song().voltaPairs,
                                                 .firstBarIndex = g.firstBar,
                                                 .barCount = g.barCount,
                                                 .barLefts = g.barLefts,
                                                 .bars = std::move(bars),
                                                 .leadingBarline = g.leadingBarline,
                                                 .print = print},
                               {});
        inv.add(Kind::volta, -1, -1, [&](QPainter& p) {
            p.translate(g.barAreaLeft(), g.top + g.markerHeight);
            strip.paint(p);
        });
    }
    for (const marker_glyphs::Placed& glyph : marker_glyphs::flagGlyphs(layout, g, metrics))
        inv.add(Kind::marker, glyph.bar, -1, [&](QPainter& p) { marker_glyphs::paintFlag(p, glyph, print); });
    for (const sheet_overlays::PlacedSectionLabel& label : sheet_overlays::sectionLabelsOf(layout, metrics, index))
        inv.add(Kind::sectionLabel, -1, -1, [&](QPainter& p) {
            section_labels::paintBox(p, metrics, label.placement, print, section_labels::BoxLook::plain);
        });
}

// The lyrics come as one item per line; their words are told apart run by run.
std::vector<Item> splitLyrics(std::vector<Item> items)
{
    std::vector<Item> out;
    for (Item& item : items) {
        if (item.kind != Kind::lyric) {
            out.push_back(std::move(item));
            continue;
        }
        for (const QRectF& run : item.ink)
            out.push_back(Item{Kind::lyric, -1, -1, {run}, run});
    }
    return out;
}

std::vector<Item> inventoryOf(const PageElement& page, const TextMetrics& metrics, NoteStyle style)
{
    ink_boxes::InkPieces device;
    Inventory inv(device);
    const BarElement::PaintWithoutPictures straight;
    const SheetLayout& layout = page.layout();
    const std::vector<std::unique_ptr<LineElement>> noLines;
    inv.add(Kind::title, -1, -1, [&](QPainter& p) {
        sheet_overlays::paint(p, QRectF(-1e6, -1e6, 2e6, 2e6), layout, noLines, metrics, SheetViewState{});
    });
    if (const auto& head = layout.headBar())
        inv.add(Kind::headBar, -1, -1, [&](QPainter& p) { paintHeadBar(p, *head, Qt::black); }, Kind::headBarSlash);
    for (int l = 0; l < layout.lineCount(); ++l)
        takeLine(inv, page, l, metrics, style);
    return splitLyrics(inv.finish());
}

// ---- The pairs meant to touch ----

bool sameNote(const Item& a, const Item& b)
{
    return a.bar == b.bar && a.owner >= 0 && a.owner == b.owner;
}

bool either(const Item& a, const Item& b, Kind x, Kind y)
{
    return (a.kind == x && b.kind == y) || (a.kind == y && b.kind == x);
}

// What stands on a staff and crosses its lines by design (a triplet's bracket and its "3" stand
// clear of them).
bool onTheStaff(Kind k)
{
    return oneOf(k, Kind::staffLine, Kind::ledger, Kind::head, Kind::stem, Kind::flag, Kind::accidental, Kind::dot,
                 Kind::rest, Kind::beam, Kind::tie, Kind::chordBow, Kind::crossTie, Kind::timeSigDigits,
                 Kind::timeSigSlash, Kind::slash, Kind::multiRest, Kind::barline, Kind::frame, Kind::headerStaff,
                 Kind::clef, Kind::keySig, Kind::headerTimeSigDigits, Kind::headerTimeSigSlash, Kind::headerRepeat,
                 Kind::repeatFlag);
}

// A bow meets the heads it joins at its ends: the head's middle lies within a head's width of an end.
bool atBowEnd(const Item& bow, const Item& other)
{
    const double reach = 12.0;
    const double x = other.box.center().x();
    return x < bow.box.left() + reach || x > bow.box.right() - reach;
}

// Two heads of one chord that only touch: a third apart they stand a staff space from each other,
// which the taller heads of a hand-drawn face or drawn ovals overlap by a little; a second apart on
// either side of the stem they meet by a hair at the stem. Heads a second apart in one column, or on
// one step, lie on each other.
bool headsTouchOnly(const Item& a, const Item& b)
{
    const QRectF both = a.box.intersected(b.box);
    const double apart = std::abs(a.box.center().y() - b.box.center().y());
    return apart >= 0.6 * std::min(a.box.height(), b.box.height()) ||
           both.width() <= 0.25 * std::min(a.box.width(), b.box.width());
}

// The reason two items may overlap, or null when they may not.
const char* allowedBecause(const Item& a, const Item& b)
{
    if (oneOf(a.kind, Kind::staffLine, Kind::headerStaff) && onTheStaff(b.kind))
        return "the staff's lines run under everything on the staff";
    if (oneOf(b.kind, Kind::staffLine, Kind::headerStaff) && onTheStaff(a.kind))
        return "the staff's lines run under everything on the staff";
    if (sameNote(a, b)) {
        if (either(a, b, Kind::head, Kind::stem) || either(a, b, Kind::stem, Kind::flag))
            return "a note's head, stem and flag are one sign";
        if (a.kind == Kind::head && b.kind == Kind::head && headsTouchOnly(a, b))
            return "the heads of a chord a third apart, or a second apart on either side of the stem, touch";
        if (either(a, b, Kind::ledger, Kind::head) || either(a, b, Kind::ledger, Kind::stem) ||
            either(a, b, Kind::ledger, Kind::ledger))
            return "a ledger line runs through its own heads and stem";
    }
    if (a.bar == b.bar && either(a, b, Kind::beam, Kind::stem))
        return "a beam joins its stems";
    const Item* bow = oneOf(a.kind, Kind::tie, Kind::chordBow, Kind::crossTie) ? &a
                      : oneOf(b.kind, Kind::tie, Kind::chordBow, Kind::crossTie) ? &b
                                                                                  : nullptr;
    if (bow) {
        const Item& other = bow == &a ? b : a;
        if (oneOf(other.kind, Kind::head, Kind::ledger) && atBowEnd(*bow, other))
            return "a tie starts and ends at its heads";
        if (bow->kind == Kind::crossTie && oneOf(other.kind, Kind::barline, Kind::repeatFlag, Kind::frame))
            return "a tie over a barline crosses it";
    }
    if (a.bar == b.bar && a.owner == b.owner && either(a, b, Kind::tupletBracket, Kind::tupletNumeral))
        return "the numeral stands in its bracket's gap";
    if (either(a, b, Kind::frame, Kind::barline) || either(a, b, Kind::frame, Kind::frame) ||
        either(a, b, Kind::frame, Kind::repeatFlag))
        return "a barline sign stands on its bar's edge";
    if (a.bar == b.bar && a.kind == Kind::barline && b.kind == Kind::barline)
        return "a line's plain opening line lies under the thick line of the repeat its first bar opens with";
    if (a.bar == b.bar && either(a, b, Kind::barline, Kind::repeatFlag))
        return "a repeat sign's flags leave its thick line";
    if (either(a, b, Kind::volta, Kind::barline))
        return "an ending's hooks come down onto the barlines where it begins and ends";
    if (a.bar == b.bar && either(a, b, Kind::chordName, Kind::notesHint))
        return "the own-notes hint lies over the chord beam's corner, which it draws again beside it";
    if (either(a, b, Kind::frame, Kind::chordName) || either(a, b, Kind::frame, Kind::notesHint))
        return "the chord beam and the hint lie in the bar's box";
    return nullptr;
}

// What the notes of a bar draw among themselves.
bool ofTheNotes(Kind k)
{
    return oneOf(k, Kind::ledger, Kind::head, Kind::stem, Kind::flag, Kind::accidental, Kind::dot, Kind::rest,
                 Kind::beam, Kind::tie, Kind::tupletBracket, Kind::tupletNumeral);
}

// The one exception: a line too narrow for its bars' notes. Where the layout finds that its bars'
// notes, with no more than a hair between their ink, need more than the line's width, every such
// bar gives up the same part of its room and their ink meets (sixteenths at eight bars a line on
// A4: a note gets about 1.4 mm for a 2 mm head). So that the layout's own word cannot excuse a line
// that has room, such a line counts only where the ink of its notes (heads, signs, dots, rests and
// ledger lines, seen from above) also covers more than three fifths of its bars' width: what is
// left is too little for the stems, flags, air and barlines between them. There, and only there,
// the notes of one bar may meet each other, those of the bar beside them and the barlines of their
// bar.
struct Crowding {
    std::set<int> bars;
    // The bars of every line the layout finds too narrow for its notes: it gives each bar no more
    // than its notes need, so a bar of few notes under two long chord names keeps too little for
    // the names, which it sets smaller down to a least size and no further.
    std::set<int> namesBars;
};

// How much of the stretch from `left` to `right` the boxes cover, seen from above.
double coveredWidth(std::vector<std::pair<double, double>> spans)
{
    std::sort(spans.begin(), spans.end());
    double covered = 0.0;
    double from = 0.0;
    double to = 0.0;
    bool open = false;
    for (const auto& [l, r] : spans) {
        if (!open || l > to) {
            if (open)
                covered += to - from;
            from = l;
            to = r;
            open = true;
        } else {
            to = std::max(to, r);
        }
    }
    return open ? covered + to - from : 0.0;
}

Crowding crowdedBars(const PageElement& page, const std::vector<Item>& items)
{
    Crowding out;
    for (int l = 0; l < page.layout().lineCount(); ++l) {
        const LineGeometry& g = page.line(l)->geometry();
        if (!g.notesCrowded)
            continue;
        for (int i = 0; i < g.barCount; ++i)
            out.namesBars.insert(g.firstBar + i);
        double width = 0.0;
        for (const double w : g.barWidths)
            width += w;
        std::vector<std::pair<double, double>> spans;
        for (const Item& item : items)
            if (item.bar >= g.firstBar && item.bar < g.firstBar + g.barCount &&
                oneOf(item.kind, Kind::head, Kind::accidental, Kind::dot, Kind::rest, Kind::ledger))
                for (const QRectF& r : item.ink)
                    spans.emplace_back(r.left(), r.right());
        const double covered = width > 0.0 ? coveredWidth(spans) / width : 0.0;
        if (covered <= 0.6)
            continue;
        for (int i = 0; i < g.barCount; ++i)
            out.bars.insert(g.firstBar + i);
    }
    return out;
}

const char* crowdedBecause(const Item& a, const Item& b, const Crowding& crowding)
{
    // The signs of one note are set by themselves, however narrow the line.
    if (a.kind == Kind::chordName && b.kind == Kind::chordName && a.bar == b.bar && crowding.namesBars.count(a.bar))
        return "chord names of a bar in a line too narrow for its notes";
    if ((!crowding.bars.count(a.bar) && !crowding.bars.count(b.bar)) || sameNote(a, b))
        return nullptr;
    if (ofTheNotes(a.kind) && ofTheNotes(b.kind) && crowding.bars.count(a.bar) && crowding.bars.count(b.bar)) {
        if (a.bar == b.bar)
            return "notes of a line too narrow for them, on each other";
        if (std::abs(a.bar - b.bar) == 1)
            return "notes of a line too narrow for them, on each other over a barline";
    }
    const Item& note = ofTheNotes(a.kind) ? a : b;
    const Item& other = &note == &a ? b : a;
    // A tie over a barline begins right of its note's dot where the line leaves it the room; in a
    // line too narrow it keeps a short length, over the dots there.
    if (ofTheNotes(note.kind) && crowding.bars.count(note.bar) && other.kind == Kind::crossTie &&
        (note.bar == other.bar || note.bar == other.bar + 1))
        return "notes of a line too narrow for them, on a tie over their barline";
    if (ofTheNotes(note.kind) && crowding.bars.count(note.bar) &&
        oneOf(other.kind, Kind::barline, Kind::repeatFlag, Kind::frame) &&
        (other.bar == note.bar || other.bar == note.bar + 1))
        return "notes of a line too narrow for them, on their bar's barlines";
    return nullptr;
}

// ---- The audit ----

struct Setting {
    const char* name;
    SongModus mode;
    bool notesInModeA;
    bool print;
    int barsPerLine;
};

std::string settingName(const Setting& s)
{
    return std::string(s.name) + (s.print ? ", print, " : ", screen, ") + std::to_string(s.barsPerLine) + " a line";
}

struct Overlap {
    std::string where;
    const Item* a;
    const Item* b;
};

// A pair a line too narrow for its notes excuses, and why.
struct Excused {
    const char* why;
    const Item* a;
    const Item* b;
};

std::vector<std::pair<const Item*, const Item*>> overlapsOf(const std::vector<Item>& items, const Crowding& crowding,
                                                            std::vector<Excused>& excused)
{
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return items[x].box.left() < items[y].box.left(); });
    std::vector<std::pair<const Item*, const Item*>> out;
    for (size_t i = 0; i < order.size(); ++i) {
        const Item& a = items[order[i]];
        for (size_t j = i + 1; j < order.size(); ++j) {
            const Item& b = items[order[j]];
            if (b.box.left() >= a.box.right())
                break;
            if (!ink_boxes::overlap(a.box, b.box))
                continue;
            bool touching = false;
            for (const QRectF& x : a.ink) {
                for (const QRectF& y : b.ink)
                    if (ink_boxes::overlap(x, y)) {
                        touching = true;
                        break;
                    }
                if (touching)
                    break;
            }
            if (!touching || allowedBecause(a, b))
                continue;
            if (const char* why = crowdedBecause(a, b, crowding))
                excused.push_back({why, &a, &b});
            else
                out.emplace_back(&a, &b);
        }
    }
    return out;
}

// Every display mode at 2, 4, 6 and 8 bars a line, on paper and on screen.
std::vector<Setting> everySetting()
{
    std::vector<Setting> settings;
    for (const bool print : {true, false})
        for (const int perLine : {2, 4, 6, 8}) {
            settings.push_back({"mode A", SongModus::modeA, false, print, perLine});
            settings.push_back({"mode A with notes", SongModus::modeA, true, print, perLine});
            settings.push_back({"mode B", SongModus::modeB, true, print, perLine});
        }
    return settings;
}

// The settings of everySetting() in the display modes named, at the bars a line given, in its order.
std::vector<Setting> settingsOf(std::initializer_list<std::string_view> modes, std::initializer_list<int> perLines)
{
    std::vector<Setting> settings;
    for (const Setting& s : everySetting())
        if (std::find(modes.begin(), modes.end(), s.name) != modes.end() &&
            std::find(perLines.begin(), perLines.end(), s.barsPerLine) != perLines.end())
            settings.push_back(s);
    return settings;
}

// The page as the sheet shows the song in the setting, its notes in the style.
void showIn(PageElement& page, const Song& song, const Setting& s, NoteStyle style)
{
    PageElement::Update u;
    u.song = std::make_shared<const Song>(song);
    u.settings = AppSettings::defaults();
    u.settings.globalModus = s.mode;
    u.settings.showNotationInModeA = s.notesInModeA;
    u.settings.noteStyle = style;
    u.print = s.print;
    page.update(u);
}

// How many pairs an audit may excuse in lines too narrow for their notes, in one layout and over
// all of them: what each excuses today. A change that crowds the notes further, or drops a clearance
// the crowding hides, excuses more; an audit not named here may excuse none. In a line too narrow
// for its notes, a bar whose notes can just meet keeps that width and the over-full bars take the
// shortfall: their notes, already on each other, are excused more often.
struct ExcuseCeiling {
    const char* audit;  // the test's name
    int inOneLayout;
    int total;
};
const ExcuseCeiling kExcuseCeilings[] = {
    {"NothingDrawnOnAnythingElseInEverySetting", 735, 6425},
    {"ChordNotesDrawnAsEngraversWriteThem", 0, 0},
    {"EndingsAtRepeatsAndImportedLeadSheetsOnEveryPage", 1171, 3991},
    {"ChordNotesOfRealLeadSheetsOnEveryPage", 116, 274},
};

ExcuseCeiling excuseCeilingOf(const std::string& audit)
{
    for (const ExcuseCeiling& c : kExcuseCeilings)
        if (audit == c.audit)
            return c;
    return {"", 0, 0};
}

// Two items whose ink meets, the one of the kind listed first first: what they are (their kinds),
// and where (the layout, their bars and boxes).
struct Meeting {
    std::string kinds;
    std::string where;
};
Meeting meetingOf(const std::string& layout, const Item& a, const Item& b)
{
    const Item& x = a.kind <= b.kind ? a : b;
    const Item& y = a.kind <= b.kind ? b : a;
    std::ostringstream where;
    where << layout << ": bar " << x.bar + 1 << " " << ink_boxes::boxText(x.box) << " and bar " << y.bar + 1 << " "
          << ink_boxes::boxText(y.box);
    return {std::string(nameOf(x.kind)) + " on " + nameOf(y.kind), where.str()};
}

// What the audit found over its layouts: the places where two items' ink overlaps, by the pair of
// their kinds, and how often a line too narrow for its notes excused a pair, by the reason and by
// the layout, with the first few such pairs.
struct Findings {
    static constexpr size_t kExcusedSample = 5;

    std::map<std::string, std::vector<std::string>> found;
    std::map<std::string, int> excused;
    std::vector<std::pair<std::string, int>> excusedByLayout;
    std::vector<std::string> excusedSample;
    int layouts = 0;

    // The overlaps of one laid-out page, named by the song and the setting.
    void take(const std::string& song, const Setting& s, const PageElement& page, const std::vector<Item>& items)
    {
        ++layouts;
        const std::string layout = song + ", " + settingName(s);
        std::vector<Excused> excusedHere;
        for (const auto& [a, b] : overlapsOf(items, crowdedBars(page, items), excusedHere)) {
            const Meeting m = meetingOf(layout, *a, *b);
            found[m.kinds].push_back(m.where);
        }
        for (const Excused& e : excusedHere) {
            ++excused[e.why];
            if (excusedSample.size() < kExcusedSample) {
                const Meeting m = meetingOf(layout, *e.a, *e.b);
                excusedSample.push_back(m.kinds + ", " + m.where);
            }
        }
        if (!excusedHere.empty())
            excusedByLayout.emplace_back(layout, int(excusedHere.size()));
    }

    // An item of that page whose ink reaches where a page may end between two lines.
    void takeAcrossPageEnd(const std::string& song, const Setting& s, const Item& item)
    {
        found[std::string(nameOf(item.kind)) + " across a page's end"].push_back(
            song + ", " + settingName(s) + ": bar " + std::to_string(item.bar + 1) + " " + ink_boxes::boxText(item.box));
    }

    // Every place into the file the environment variable names, if it names one (begun anew, or added
    // to where several audits share the file), and the count of pairs excused in each layout; the
    // counts printed after `title`, with the excused pairs by reason, the layout that excuses the most
    // and a sample of them; and the count of overlaps, with four places of each kind in `report`.
    size_t report(const std::string& title, const char* dumpVariable, std::string& report,
                  std::ios::openmode dumpMode = std::ios::out) const
    {
        if (const char* dump = std::getenv(dumpVariable)) {
            std::ofstream out(dump, dumpMode);
            for (const auto& [pair, places] : found)
                for (const std::string& place : places)
                    out << pair << " | " << place << "\n";
            for (const auto& [layout, count] : excusedByLayout)
                out << "excused " << count << " | " << layout << "\n";
        }
        std::ostringstream byKind;
        size_t total = 0;
        for (const auto& [pair, places] : found) {
            total += places.size();
            byKind << "\n  " << pair << ": " << places.size();
            for (size_t i = 0; i < std::min<size_t>(places.size(), 4); ++i)
                byKind << "\n      " << places[i];
        }
        std::ostringstream known;
        for (const auto& [why, count] : excused)
            known << "\n  " << count << ": " << why;
        const ExcuseCeiling ceiling = excuseCeilingOf(auditName());
        if (const auto most = mostExcused(); most != excusedByLayout.end())
            known << "\n  " << excusedTotal() << " in " << excusedByLayout.size() << " layouts (at most "
                  << ceiling.total << "), the most in one " << most->second << " (at most " << ceiling.inOneLayout
                  << "): " << most->first;
        for (const std::string& pair : excusedSample)
            known << "\n      " << pair;
        std::cout << "[ ink audit ] " << title << layouts << " layouts; " << total
                  << " overlaps; excused in lines too narrow for their notes:" << known.str() << std::endl;
        report = byKind.str();
        return total;
    }

    // The excused pairs held to the audit's ceiling: a layout that excuses more than the most in one,
    // named, or more over all of them, fails the test.
    void expectExcusedWithinCeiling() const
    {
        const std::string audit = auditName();
        const ExcuseCeiling ceiling = excuseCeilingOf(audit);
        for (const auto& [layout, count] : excusedByLayout)
            EXPECT_LE(count, ceiling.inOneLayout) << "pairs excused in " << layout;
        EXPECT_LE(excusedTotal(), ceiling.total) << "pairs excused by " << audit << " over " << layouts << " layouts";
    }

private:
    static std::string auditName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
    int excusedTotal() const
    {
        int n = 0;
        for (const auto& [layout, count] : excusedByLayout)
            n += count;
        return n;
    }
    std::vector<std::pair<std::string, int>>::const_iterator mostExcused() const
    {
        return std::max_element(excusedByLayout.begin(), excusedByLayout.end(),
                                [](const auto& x, const auto& y) { return x.second < y.second; });
    }
};

class InkAudit : public music_fonts::MusicFontsTest {
protected:
    QFontTextMetrics metrics_;
};

TEST_F(InkAudit, NothingDrawnOnAnythingElseInEverySetting)
{
    const std::vector<SongCase> songs = auditSongs();
    const std::vector<Setting> settings = everySetting();
    Findings findings;
    for (const SongCase& c : songs) {
        for (const Setting& s : settings) {
            Song song = c.song;
            song.barsPerLine = s.barsPerLine;
            PageElement page(metrics_);
            showIn(page, song, s, c.style);
            findings.take(c.name, s, page, inventoryOf(page, metrics_, c.style));
        }
    }
    std::string report;
    const size_t total = findings.report(std::to_string(songs.size()) + " songs x " + std::to_string(settings.size()) +
                                             " settings = ",
                                         "INK_AUDIT_DUMP", report);
    EXPECT_EQ(total, 0u) << findings.layouts << " layouts; overlaps by kind:" << report;
    findings.expectExcusedWithinCeiling();
}


// ---- Chord notes ----

// The chords that the chord-notes look draws as notes (M on a song's tab, and what an import sets):
// no melody, each chord's tones stacked as the sheet voices them, in every key. Roots are the key's
// degrees, some lowered or raised a semitone, named as the key spells them.
struct KeyChord {
    int degree;       // 0 … 6 above the key's tonic
    int alteration;   // −1 lowered, +1 raised
    const char* kind;
    int bassDegree = -1;  // a slash chord's bass, or none
};

// Triads, sevenths, altered and slash chords, and those with seconds among their tones (sus, add9,
// 6/9, 11, 13): the kinds of a jazz chart and of a pop song.
const KeyChord kKeyChords[] = {
    {0, 0, "maj7"},      {1, 0, "m7"},        {4, 0, "7(#9)"},      {0, 0, "6/9"},     {3, 0, "maj7(#11)"},
    {6, 0, "m7b5"},      {2, 0, "7(b9)"},     {5, 0, "m(maj7)"},    {1, 0, "m7b5"},    {4, 0, "7alt"},
    {0, 0, "add9"},      {4, 0, "sus4"},      {5, -1, "7(b9)"},     {6, -1, "13"},     {3, 1, "dim7"},
    {0, 0, "maj7", 2},   {1, 0, "m7", 4},     {4, 0, "7(#9,b13)"},  {0, 0, "aug"},     {4, 0, "7(b9,#11)"},
    {3, 0, "m6"},        {1, 0, "m11"},       {0, 0, ""},           {4, 0, "7", 6},    {2, 0, "m7"},
    {5, 0, "m9"},        {4, 0, "13(b9)"},    {3, 0, "maj9"},       {0, 0, "", 4},     {6, 0, "7(#5)"},
};

// The name of a degree of the major key with `k` sharps (k > 0) or flats (k < 0), a semitone
// lower or higher when asked; where that would take a double sign the degree is named as it is.
std::string degreeName(int k, int degree, int alteration)
{
    const char letters[] = {'C', 'D', 'E', 'F', 'G', 'A', 'B'};
    // The tonic's letter: the key walks a fifth (four letters on) for each sharp, a fourth for each flat.
    const int tonic = ((k * 4) % 7 + 7) % 7;
    const int letter = (tonic + degree) % 7;
    const std::string sharpsOrder = "FCGDAEB";
    const std::string flatsOrder = "BEADGCF";
    int sign = 0;
    if (k > 0 && int(sharpsOrder.find(letters[letter])) < k)
        sign = 1;
    if (k < 0 && int(flatsOrder.find(letters[letter])) < -k)
        sign = -1;
    if (std::abs(sign + alteration) <= 1)
        sign += alteration;
    return std::string(1, letters[letter]) + (sign > 0 ? "#" : sign < 0 ? "b" : "");
}

std::string chordName(int k, const KeyChord& c)
{
    std::string name = degreeName(k, c.degree, c.alteration) + c.kind;
    if (c.bassDegree >= 0)
        name += "/" + degreeName(k, c.bassDegree, 0);
    return name;
}

// A song without bars in the key of `k` sharps (or −k flats) and the metre, whose chords show their
// notes stacked.
Song chordNotesSongIn(int k, Metre metre)
{
    Song song;
    song.title = QStringLiteral("Chord Notes");
    song.keySigSharps = std::max(k, 0);
    song.keySigFlats = std::max(-k, 0);
    song.timeSigNumerator = metre.num;
    song.timeSigDenominator = metre.den;
    song.autoChordNotesMode = AutoChordNotesMode::triad;
    return song;
}

// Metres a song changes to, whose bar a whole note does not fill: five, seven or nine beats, or
// six counted in halves, in dotted quarters or in quarters.
const Metre kChangedMetres[] = {{5, 4}, {3, 2}, {12, 8}, {9, 8}, {7, 4}, {5, 8}, {7, 8}, {6, 4}};

// Chords that charts hold over a barline, with seconds and signs among their notes.
const KeyChord kHeldChords[] = {{0, 0, "add9"}, {4, 0, "7(#9)"}, {0, 0, "6/9"},  {4, 0, "sus4"},
                                {6, -1, "13"},  {4, 0, "7alt"},  {1, 0, "m11"}, {4, 0, "13(b9)"}};

// Thirty-seven bars of chord notes in a key and metre: bars of one chord and bars of two (half notes
// in 4/4, a half and a quarter in 3/4, dotted halves in 6/4, dotted quarters in 6/8); then chords
// held over a barline: one on the bar's last eighth held into the next bar, one held an eighth into
// it, one held through the whole next bar into the one after, its pieces dotted, one held into a bar
// of another metre, its signature between them, and from there one held back into the song's metre;
// chords sounding an eighth and a quarter early over the bar before (bars 29 and 31; the first opens
// a line at four bars a line); a chord held from the last bar of a line into the next (bar 32); then
// four bars in changed metres, each chord filling its bar but one bar's two cut at half the
// bar's eighths (5/4's at beat 2½), the chords taken in turn from `first` on.
Song chordNotesSong(int k, Metre metre, size_t first)
{
    Song song = chordNotesSongIn(k, metre);
    const double beats = beatsOf(metre);
    const double unit = beatUnitOf(metre);
    size_t next = first;
    const auto take = [&] { return QString::fromStdString(chordName(k, kKeyChords[next++ % std::size(kKeyChords)])); };
    size_t nextHeld = first;
    const auto held = [&] {
        return QString::fromStdString(chordName(k, kHeldChords[nextHeld++ % std::size(kHeldChords)]));
    };
    // The next chord for the whole bar, or the next two, the second from `cut` on.
    const auto chordsOf = [&](Bar& bar, double length, std::optional<double> cut) {
        if (!cut) {
            bar.chordBars = {chord(0.0, length, take().toUtf8().constData())};
            return;
        }
        const QString a = take();
        const QString b = take();
        bar.chordBars = {chord(0.0, *cut, a.toUtf8().constData()), chord(*cut, length - *cut, b.toUtf8().constData())};
    };
    for (int i = 0; i < 16; ++i) {
        auto bar = std::make_shared<Bar>();
        // Two chords: the first on the bar's first half, as far as whole counting beats go.
        const bool two = i % 4 == 1 || i % 4 == 2;
        chordsOf(*bar, beats, two ? std::optional(std::max(unit, std::floor(beats / 2.0 / unit) * unit)) : std::nullopt);
        song.bars.push_back(std::move(bar));
    }
    // The held chords, each with the bars it sounds into.
    const auto addBar = [&](std::vector<ChordBar> chords, std::optional<Metre> shown = std::nullopt) {
        auto bar = std::make_shared<Bar>();
        bar->chordBars = std::move(chords);
        if (shown) {
            bar->timeSigNum = shown->num;
            bar->timeSigDen = shown->den;
        }
        song.bars.push_back(std::move(bar));
    };
    const auto name = [](const QString& text) { return text.toUtf8(); };
    const double cut = std::max(unit, std::floor(beats / 2.0 / unit) * unit);
    addBar({chord(0.0, beats - 0.5, name(take()).constData()), chord(beats - 0.5, 0.5 + cut, name(held()).constData())});
    addBar({chord(cut, beats - cut, name(take()).constData())});
    addBar({chord(0.0, cut, name(take()).constData()), chord(cut, beats - cut + 0.5, name(held()).constData())});
    addBar({chord(0.5, beats - 0.5, name(take()).constData())});
    addBar({chord(0.0, beats - 1.5, name(take()).constData()),
            chord(beats - 1.5, 1.5 + beats + 1.5, name(held()).constData())});
    addBar({});
    addBar({chord(1.5, beats - 1.5, name(take()).constData())});
    addBar({chord(0.0, beats, name(take()).constData())});
    Metre other = kChangedMetres[(first + 4) % std::size(kChangedMetres)];
    if (beatsOf(other) == beats)
        other = kChangedMetres[(first + 5) % std::size(kChangedMetres)];
    const double otherBeats = beatsOf(other);
    const double otherCut = std::max(beatUnitOf(other), std::floor(otherBeats / 2.0 / beatUnitOf(other)) * beatUnitOf(other));
    addBar({chord(0.0, cut, name(take()).constData()), chord(cut, beats - cut + otherCut, name(held()).constData())});
    addBar({chord(otherCut, otherBeats - otherCut + 1.5, name(held()).constData())}, other);
    addBar({chord(1.5, beats - 1.5, name(take()).constData())}, metre);
    // Chords sounding early over the bar before: an eighth after a bar of two chords, a quarter
    // after a bar of one.
    const auto early = [](ChordBar c, double pre) {
        c.preExtension = pre;
        return c;
    };
    addBar({chord(0.0, cut, name(take()).constData()), chord(cut, beats - cut, name(take()).constData())});
    addBar({early(chord(0.0, beats, name(held()).constData()), 0.125)});
    addBar({chord(0.0, beats, name(take()).constData())});
    addBar({early(chord(0.0, cut, name(held()).constData()), 0.25), chord(cut, beats - cut, name(take()).constData())});
    // A chord held over the end of a line, at four bars a line and at eight.
    addBar({chord(0.0, cut, name(take()).constData()), chord(cut, beats - cut + cut, name(held()).constData())});
    addBar({chord(cut, beats - cut, name(take()).constData())});
    for (size_t j = 0; j < 4; ++j) {
        const Metre m = kChangedMetres[(first + j) % std::size(kChangedMetres)];
        const double length = beatsOf(m);
        auto bar = std::make_shared<Bar>();
        bar->timeSigNum = m.num;
        bar->timeSigDen = m.den;
        chordsOf(*bar, length, j == 1 ? std::optional(std::floor(length / 2.0 / 0.5) * 0.5) : std::nullopt);
        song.bars.push_back(std::move(bar));
    }
    const_cast<Bar&>(*song.bars.back()).endBarline = Barline::finalDouble;
    return song;
}

struct ChordNotesCase {
    SongCase song;
    ChordVoicingStyle voicing;
};

// A song of chord notes in every key from seven flats to seven sharps, each with a metre, a note
// style and a way of voicing its chords of its own.
std::vector<ChordNotesCase> chordNotesSongs()
{
    const Metre metres[] = {{4, 4}, {3, 4}, {6, 4}, {6, 8}, {2, 2}};
    const std::pair<NoteStyle, const char*> styles[] = {{NoteStyle::sebastian, "Sebastian"},
                                                        {NoteStyle::bravura, "Bravura"},
                                                        {NoteStyle::petaluma, "Petaluma"},
                                                        {NoteStyle::ovals, "ovals"}};
    const std::pair<ChordVoicingStyle, const char*> voicings[] = {{ChordVoicingStyle::smooth, "smooth"},
                                                                  {ChordVoicingStyle::block, "block"},
                                                                  {ChordVoicingStyle::rich, "rich"}};
    std::vector<ChordNotesCase> out;
    for (int k = -7; k <= 7; ++k) {
        const size_t n = size_t(k + 7);
        const Metre m = metres[n % std::size(metres)];
        const auto& [style, styleName] = styles[n % std::size(styles)];
        const auto& [voicing, voicingName] = voicings[n % std::size(voicings)];
        std::ostringstream name;
        name << "chord notes in " << (k == 0 ? std::string("C") : std::to_string(std::abs(k)) + (k > 0 ? " sharps" : " flats"))
             << ", " << m.num << "/" << m.den << ", " << styleName << ", " << voicingName << " voicing";
        out.push_back({{name.str(), chordNotesSong(k, m, n * 7), style}, voicing});
    }
    return out;
}

// The page as the sheet shows it with the chord-notes look on: the chords voiced as the tab voices
// them.
void showChordNotes(PageElement& page, const Song& song, const Setting& s, NoteStyle style, ChordVoicingStyle voicing,
                    bool chordNotesLook = true)
{
    PageElement::Update u;
    u.song = std::make_shared<const Song>(song);
    u.settings = AppSettings::defaults();
    u.settings.globalModus = s.mode;
    u.settings.showNotationInModeA = s.notesInModeA;
    u.settings.noteStyle = style;
    u.settings.chordVoicing = voicing;
    u.print = s.print;
    u.view.chordNotesMode = chordNotesLook;
    u.view.voicings = std::make_shared<const ChordVoicingTable>(u.song, voicing);
    page.update(u);
}

TEST_F(InkAudit, ChordNotesDrawnAsEngraversWriteThem)
{
    const std::vector<Setting> settings = settingsOf({"mode A with notes", "mode B"}, {4, 8});
    Findings findings;
    for (const ChordNotesCase& c : chordNotesSongs()) {
        for (const Setting& s : settings) {
            Song song = c.song.song;
            song.barsPerLine = s.barsPerLine;
            PageElement page(metrics_);
            showChordNotes(page, song, s, c.song.style, c.voicing);
            findings.take(c.song.name, s, page, inventoryOf(page, metrics_, c.song.style));
        }
    }
    std::string report;
    const size_t total = findings.report("chord notes: ", "CHORD_NOTES_AUDIT_DUMP", report);
    EXPECT_EQ(total, 0u) << findings.layouts << " layouts of chord notes; overlaps by kind:" << report;
    findings.expectExcusedWithinCeiling();
}

// ---- The cases found one at a time, each as a row ----

struct ClearCase {
    const char* name;
    Song song;
    Setting setting;
    Kind a;
    Kind b;
    double gap;  // the least room between their ink
    NoteStyle style = NoteStyle::sebastian;
    bool ofOneNote = false;  // the pairs of one note count too
};

Song plainSong(int sharps, int flats, Metre metre, int bars, const std::function<void(int, Bar&)>& shape)
{
    Song song;
    song.keySigSharps = sharps;
    song.keySigFlats = flats;
    song.timeSigNumerator = metre.num;
    song.timeSigDenominator = metre.den;
    for (int i = 0; i < bars; ++i) {
        auto bar = std::make_shared<Bar>();
        bar->chordBars = {chord(0.0, beatsOf(metre), "Cmaj7")};
        bar->notes = {note(0.0, beatsOf(metre), 67)};
        shape(i, *bar);
        song.bars.push_back(std::move(bar));
    }
    return song;
}

// Bars that show their notes in mode A by their own choice among bars whose notes are hidden, as
// lead sheets mix them: bars 2, 5 and 8 hold a G tied on into bars 3, 6 and 9, of which 3 and 9 hide
// their notes in every mode and 6 shows them only where the mode does (its C tied over the line's
// break into bar 7); bar 3 ends a repeat.
Song mixedSong()
{
    Song song;
    song.barsPerLine = 6;
    for (int i = 0; i < 12; ++i) {
        auto bar = std::make_shared<Bar>();
        bar->chordBars = {chord(0.0, 2.0, i % 2 ? "Gm7" : "C7"), chord(2.0, 2.0, "F")};
        if (i == 1 || i == 4 || i == 7) {
            bar->showNotation = BarShowNotation::on;
            bar->notes = {note(0.0, 4.0, 67, BowToNext::tie)};
        } else if (i == 2 || i == 8) {
            bar->notes = {note(0.0, 4.0, 67)};
            bar->showNotation = BarShowNotation::off;
        }
        if (i == 5)
            bar->notes = {note(0.0, 2.0, 60, BowToNext::tie), note(2.0, 2.0, 60, BowToNext::tie)};
        if (i == 6)
            bar->notes = {note(0.0, 4.0, 60)};
        if (i == 2)
            bar->endBarline = Barline::repeatEnd;
        song.bars.push_back(bar);
    }
    return song;
}

// Whether an item is of the kind a case asks for: a time signature is its digits and its slash.
bool ofKind(Kind item, Kind asked)
{
    if (asked == Kind::timeSig)
        return oneOf(item, Kind::timeSigDigits, Kind::timeSigSlash);
    if (asked == Kind::headerTimeSig)
        return oneOf(item, Kind::headerTimeSigDigits, Kind::headerTimeSigSlash);
    return item == asked;
}

// The least room between the ink of two kinds of item, over every pair but those of one note (unless
// asked) and those a line too narrow for its notes excuses; none when a kind is missing.
std::optional<double> leastGap(const std::vector<Item>& items, Kind a, Kind b, bool ofOneNote = false,
                               const Crowding* crowding = nullptr)
{
    std::optional<double> least;
    for (const Item& x : items) {
        if (!ofKind(x.kind, a))
            continue;
        for (const Item& y : items) {
            if (!ofKind(y.kind, b) || &x == &y || (sameNote(x, y) && !ofOneNote) ||
                (crowding && crowdedBecause(x, y, *crowding)))
                continue;
            for (const QRectF& i : x.ink)
                for (const QRectF& j : y.ink) {
                    // Apart by the larger of the horizontal and the vertical room; negative where they overlap.
                    const double dx = std::max(i.left() - j.right(), j.left() - i.right());
                    const double dy = std::max(i.top() - j.bottom(), j.top() - i.bottom());
                    const double gap = std::max(dx, dy);
                    least = least ? std::min(*least, gap) : gap;
                }
        }
    }
    return least;
}

// Chord notes as lead sheets hold them, bar by bar: each bar's chords share it equally.
Song chordNotesOf(int k, Metre metre, const std::vector<std::vector<const char*>>& bars)
{
    Song song = chordNotesSongIn(k, metre);
    const double beats = beatsOf(metre);
    for (const std::vector<const char*>& names : bars) {
        auto bar = std::make_shared<Bar>();
        const double each = beats / double(names.size());
        for (size_t c = 0; c < names.size(); ++c)
            bar->chordBars.push_back(chord(double(c) * each, each, names[c]));
        song.bars.push_back(std::move(bar));
    }
    return song;
}

// Chord notes bar by bar, each bar in a metre of its own (its time signature shown where it changes)
// and holding its chords as given.
Song chordNotesInMetres(int k, Metre first, const std::vector<std::pair<Metre, std::vector<ChordBar>>>& bars)
{
    Song song = chordNotesSongIn(k, first);
    for (const auto& [metre, chords] : bars) {
        auto bar = std::make_shared<Bar>();
        bar->timeSigNum = metre.num;
        bar->timeSigDen = metre.den;
        bar->chordBars = chords;
        song.bars.push_back(std::move(bar));
    }
    return song;
}

// The least room between the ink of two kinds, or for heads whether any two of one chord lie on
// each other (a negative gap), as the chord-notes look draws a song.
struct ChordNotesRow {
    const char* name;
    const Song& song;
    Setting setting;
    Kind a;
    Kind b;
    double gap;
    NoteStyle style = NoteStyle::sebastian;
    bool ofOneNote = true;
    ChordVoicingStyle voicing = ChordVoicingStyle::smooth;
    bool chordNotesLook = true;  // else the melody shows
    bool crowdingExcuses = true;  // else pairs in a line too narrow for its notes count too
};

// A row's page: its song laid out in the row's setting, style, voicing and look, with what it draws.
struct DrawnPage {
    std::vector<Item> items;
    Crowding crowding;
};

// Many rows ask of one page: each song is laid out once for each setting, style, voicing and look.
class DrawnPages {
public:
    explicit DrawnPages(const QFontTextMetrics& metrics) : metrics_(metrics) {}

    const DrawnPage& of(const ChordNotesRow& c)
    {
        const auto key = std::tuple(&c.song, c.setting.mode, c.setting.notesInModeA, c.setting.print,
                                    c.setting.barsPerLine, c.style, c.voicing, c.chordNotesLook);
        auto found = pages_.find(key);
        if (found == pages_.end()) {
            Song song = c.song;
            song.barsPerLine = c.setting.barsPerLine;
            PageElement shown(metrics_);
            showChordNotes(shown, song, c.setting, c.style, c.voicing, c.chordNotesLook);
            std::vector<Item> inventory = inventoryOf(shown, metrics_, c.style);
            Crowding crowded = crowdedBars(shown, inventory);
            found = pages_.emplace(key, DrawnPage{std::move(inventory), std::move(crowded)}).first;
        }
        return found->second;
    }

private:
    const QFontTextMetrics& metrics_;
    std::map<std::tuple<const Song*, SongModus, bool, bool, int, NoteStyle, ChordVoicingStyle, bool>, DrawnPage> pages_;
};

// The least room between the row's two kinds' ink on its page, or no two heads of one chord on each
// other.
void expectClear(const ChordNotesRow& c, const DrawnPage& page)
{
    const std::vector<Item>& items = page.items;
    if (c.a == Kind::head && c.b == Kind::head) {
        int onEachOther = 0;
        int chords = 0;
        for (const Item& x : items)
            for (const Item& y : items)
                if (&x < &y && x.kind == Kind::head && y.kind == Kind::head && sameNote(x, y)) {
                    ++chords;
                    onEachOther += headsTouchOnly(x, y) || !ink_boxes::overlap(x.box, y.box) ? 0 : 1;
                }
        ASSERT_GT(chords, 0) << "no chords";
        EXPECT_EQ(onEachOther, 0);
        return;
    }
    const std::optional<double> gap =
        leastGap(items, c.a, c.b, c.ofOneNote, c.crowdingExcuses ? &page.crowding : nullptr);
    ASSERT_TRUE(gap) << "no " << nameOf(c.a) << " or no " << nameOf(c.b);
    EXPECT_GE(*gap, c.gap) << nameOf(c.a) << " and " << nameOf(c.b);
}

TEST_F(InkAudit, ChordNotesCasesAreClear)
{
    const Setting printB8{"mode B", SongModus::modeB, true, true, 8};
    const Setting printB4{"mode B", SongModus::modeB, true, true, 4};
    const Setting screenB4{"mode B", SongModus::modeB, true, false, 4};
    const Setting screenB8{"mode B", SongModus::modeB, true, false, 8};
    const Setting printA8{"mode A with notes", SongModus::modeA, true, true, 8};
    const Setting printA4{"mode A with notes", SongModus::modeA, true, true, 4};
    const Setting screenA4{"mode A with notes", SongModus::modeA, true, false, 4};
    const std::vector<ChordNotesCase> audit = chordNotesSongs();
    // A jazz chart's altered chords at eight bars a line: E7♯9 (F𝄪 beside G♯) in 6/4, half-diminished
    // and flat-nine chords, two half-note chords a bar with flats.
    const Song altered = chordNotesOf(0, {6, 4}, {{"E7#9"}, {"Dm7b5"}, {"Ab7b9"}, {"Ab7b9", "Dbmaj7"}, {"Ebm7b5", "Ab7(b9)"},
                                                  {"Gbmaj7", "Bbm7"}, {"Db7(#9)", "Gb6"}, {"E7#9"}});
    const Song twoAFlat = chordNotesOf(-4, {4, 4}, {{"Dm7b5"}, {"Ab7b9"}, {"Ab7b9", "Dbmaj7"}, {"Ebm7b5", "Ab7(b9)"},
                                                    {"Gbmaj7", "Bbm7"}, {"Db7(#9)", "Gb6"}, {"Bbm7b5", "Eb7b9"}, {"Abmaj7"}});
    // Dotted halves in 3/4: a dot beside every head, in a space.
    const Song dotted = chordNotesOf(0, {3, 4}, {{"Dm7b5"}, {"G7#9"}, {"Cm(maj7)"}, {"F#m7b5"}, {"B7b9"}, {"Em9"},
                                                 {"A13"}, {"Dmaj7"}});
    // Clusters of seconds held as whole notes: add9, sus and 6/9 chords.
    const Song seconds = chordNotesOf(2, {4, 4}, {{"Dadd9"}, {"Asus4"}, {"G6/9"}, {"Em11"}, {"Bm7b5"}, {"F#7(b9,#11)"},
                                                  {"Dmaj9"}, {"A13(b9)"}});
    // Chords filling bars of six beats, as dotted wholes, among bars of five, seven and nine beats; and
    // chords cut off the beat in 5/4: a half and an eighth, then an eighth beamed to it and two
    // quarters (bar 1); a dotted quarter, then a lone eighth with its flag and a dotted half (bar 2).
    const Song longBars = chordNotesInMetres(
        0, {6, 4},
        {{{6, 4}, {chord(0, 6, "Dm7b5")}}, {{6, 4}, {chord(0, 6, "G7#9")}}, {{3, 2}, {chord(0, 6, "Cm(maj7)")}},
         {{12, 8}, {chord(0, 6, "F#m7b5")}}, {{5, 4}, {chord(0, 5, "B7b9")}}, {{9, 8}, {chord(0, 4.5, "Em9")}},
         {{7, 4}, {chord(0, 7, "A13")}}, {{6, 4}, {chord(0, 6, "Dmaj7")}}});
    const Song cutOffTheBeat =
        chordNotesInMetres(0, {5, 4},
                           {{{5, 4}, {chord(0, 2.5, "Dm7"), chord(2.5, 2.5, "G7")}},
                            {{5, 4}, {chord(0, 1.5, "Cmaj7"), chord(1.5, 3.5, "A7")}}});
    // Lone eighths at the range's low end, each with its ledger lines and its flag: a melody, shown
    // as it is.
    const Song lowEighths = plainSong(0, 0, {4, 4}, 8, [](int, Bar& bar) {
        bar.notes = {note(0, 0.5, 52), rest(0.5, 0.5), note(1, 0.5, 53), rest(1.5, 0.5), note(2, 2, 67)};
    });
    // A chord held from the last bar of a line into the next, at four bars a line, after chords held
    // by no tie: the only ties over a barline are its halves at the line's end and start.
    const Song heldOverTheLine =
        chordNotesInMetres(0, {4, 4},
                           {{{4, 4}, {chord(0, 4, "Cmaj7")}}, {{4, 4}, {chord(0, 4, "Am7")}}, {{4, 4}, {chord(0, 4, "Dm7")}},
                            {{4, 4}, {chord(0, 2, "Em7"), chord(2, 4, "A7sus4")}}, {{4, 4}, {chord(2, 2, "Dm9")}}});
    // A chord held an eighth into a bar of 5/8 and one cut off its beat there: eighths tied to each
    // other in a narrow bar.
    const Song tiedEighths = chordNotesInMetres(0, {4, 4},
                                                {{{4, 4}, {chord(0, 4, "Cmaj7")}},
                                                 {{4, 4}, {chord(0, 5, "Dm11")}},
                                                 {{5, 8}, {chord(1, 1.5, "Bb13")}},
                                                 {{4, 4}, {chord(0, 4, "Gm9")}}});
    // A pop chart at eight bars a line, its melody in sixteenths but for two bars of chords shown as
    // notes: Asus2 with its second set aside across the stem, then C with its natural in D major.
    const Song popChart = [] {
        Song song = plainSong(2, 0, {4, 4}, 8, [](int i, Bar& bar) {
            bar.chordBars = {chord(0, 4, "D")};
            bar.notes.clear();
            if (i == 5 || i == 7)
                bar.chordBars = {chord(0, 2, "Asus2"), chord(2, 2, "C")};
            else
                for (int k = 0; k < 16; ++k)
                    bar.notes.push_back(note(0.25 * k, 0.25, 62 + 2 * (k % 4) - (k % 4 == 3 ? 1 : 0)));
        });
        song.autoChordNotesMode = AutoChordNotesMode::triad;
        return song;
    }();
    const std::vector<ChordNotesRow> rows = {
        {"E7♯9 and altered chords: no two heads of a chord on each other", altered, printB8, Kind::head, Kind::head,
         0.0},
        {"Ab7♭9 and its kin in four flats: no two heads on one step", twoAFlat, printB4, Kind::head, Kind::head, 0.0,
         NoteStyle::sebastian, true, ChordVoicingStyle::rich},
        {"whole-note chords of seconds: the heads on either side of each other", seconds, printB4, Kind::head,
         Kind::head, 0.0, NoteStyle::sebastian, true, ChordVoicingStyle::block},
        {"the same in Petaluma: its stacked naturals and sharps in columns apart", audit[2].song.song, printB8,
         Kind::accidental, Kind::accidental, 1.0, NoteStyle::petaluma, true, ChordVoicingStyle::rich},
        {"double flats in Bravura: the next column clear of the wide sign", audit[1].song.song, printB8,
         Kind::accidental, Kind::accidental, 1.0, NoteStyle::bravura, true, ChordVoicingStyle::block},
        {"a chord's signs clear of its heads", altered, printB8, Kind::accidental, Kind::head, 1.0},
        {"dotted halves in 3/4: the dots clear of the heads", dotted, printB8, Kind::dot, Kind::head, 1.0},
        {"dotted halves in 3/4 on screen, in Bravura: the dots clear of the heads", dotted, screenB4, Kind::dot,
         Kind::head, 1.0, NoteStyle::bravura},
        {"a chord's ledger lines clear of its signs", twoAFlat, printB4, Kind::ledger, Kind::accidental, 0.5,
         NoteStyle::bravura, true, ChordVoicingStyle::block},
        {"a chord's ledger lines clear of its dots", dotted, printB4, Kind::ledger, Kind::dot, 0.5,
         NoteStyle::sebastian, true, ChordVoicingStyle::rich},
        {"two half-note chords with flats at 8 a line: the second's signs clear of the first's heads",
         audit[0].song.song, printB8, Kind::accidental, Kind::head, 1.0, audit[0].song.style, false, audit[0].voicing},
        {"voiced chords at 8 a line: the last chord's heads clear of the barline", audit[2].song.song, printB8,
         Kind::head, Kind::barline, 1.0, audit[2].song.style, false, audit[2].voicing},
        {"chords of 6/4 tied over their bar: the ties clear of the stems", audit[2].song.song, printB4, Kind::tie,
         Kind::stem, 0.5, audit[2].song.style, false, audit[2].voicing},
        {"mode A with notes, chords of 6/4: one tie a chord, not one on another", audit[2].song.song, printA4,
         Kind::tie, Kind::tie, 0.0, audit[2].song.style, false, audit[2].voicing},
        {"mode A with notes: the first line's raised chord names clear of the title block", audit[0].song.song, printA8,
         Kind::chordName, Kind::title, 2.0, audit[0].song.style, false, audit[0].voicing},
        {"dotted wholes filling bars of six beats: the dots clear of the whole heads", longBars, printB4, Kind::dot,
         Kind::head, 1.0},
        {"the same on screen, in Bravura", longBars, screenB4, Kind::dot, Kind::head, 1.0, NoteStyle::bravura},
        {"chords cut off the beat in 5/4: an eighth beamed to the next chord's draws no flag under the beam",
         cutOffTheBeat, printB4, Kind::flag, Kind::beam, 1.0},
        {"low eighths: each flag clear of its ledger lines", lowEighths, printB8, Kind::ledger, Kind::flag, 0.5,
         NoteStyle::sebastian, true, ChordVoicingStyle::smooth, false},
        // Chords held over a barline (bars 17 to 27 of the audit's songs).
        {"held chords in mode A with notes: one tie a chord over the barline, not one on another", audit[0].song.song,
         printA4, Kind::crossTie, Kind::crossTie, 0.0, audit[0].song.style, false, audit[0].voicing},
        {"a chord held into a bar of another metre: its ties clear of the time signature", audit[7].song.song, screenB4,
         Kind::crossTie, Kind::timeSig, 1.0, audit[7].song.style, false, audit[7].voicing},
        {"the same in mode A with notes", audit[7].song.song, printA4, Kind::crossTie, Kind::timeSig, 1.0,
         audit[7].song.style, false, audit[7].voicing},
        {"held chords: their ties over the barline clear of the stems", audit[0].song.song, printB8, Kind::crossTie,
         Kind::stem, 0.5, audit[0].song.style, false, audit[0].voicing},
        {"held chords: their ties over the barline clear of the heads beside them", audit[2].song.song, printB4,
         Kind::crossTie, Kind::head, 0.5, audit[2].song.style, false, audit[2].voicing},
        {"held chords: their ties over the barline clear of the dots", audit[12].song.song, printB4, Kind::crossTie,
         Kind::dot, 0.5, audit[12].song.style, false, audit[12].voicing},
        {"a chord anticipated on the last eighth: its ties clear of its flag", audit[7].song.song, screenB4,
         Kind::crossTie, Kind::flag, 0.5, audit[7].song.style, false, audit[7].voicing},
        {"held chords of seconds: no two heads of the chord sounding on on each other", audit[7].song.song, printB4,
         Kind::head, Kind::head, 0.0, audit[7].song.style, true, audit[7].voicing},
        {"a held chord's ledger lines clear of the next chord's heads", audit[2].song.song, printB4, Kind::ledger,
         Kind::head, 0.5, audit[2].song.style, false, audit[2].voicing},
        // Chords sounding early over the bar before (bars 29 and 31 of the audit's songs): the bar before
        // keeps room for the note at its beat there.
        {"a chord sounding early: its heads clear of the dots of the bar before's chord", audit[2].song.song, printB8,
         Kind::head, Kind::dot, 0.5, audit[2].song.style, false, audit[2].voicing},
        {"a chord sounding early: its heads clear of the bar before's signs", audit[2].song.song, printB8, Kind::head,
         Kind::accidental, 0.5, audit[2].song.style, false, audit[2].voicing},
        {"a chord sounding early: its heads clear of the barline after them", audit[9].song.song, printB8, Kind::head,
         Kind::barline, 1.0, audit[9].song.style, false, audit[9].voicing},
        {"a chord sounding early: its flag clear of the bar's frame", audit[12].song.song, screenB8, Kind::flag,
         Kind::frame, 0.5, audit[12].song.style, false, audit[12].voicing},
        {"a chord sounding early: its ledger lines clear of the bar before's and the bar's own", audit[2].song.song,
         printB8, Kind::ledger, Kind::ledger, 0.5, audit[2].song.style, false, audit[2].voicing},
        // A chord sounding early at a line's start (bar 29 at four bars a line): its ties come in from
        // the line's start to its heads.
        {"a chord sounding early at a line's start: its ties clear of its signs", audit[14].song.song, printB4,
         Kind::crossTie, Kind::accidental, 0.5, audit[14].song.style, false, audit[14].voicing},
        {"a chord sounding early at a line's start: its ties clear of its stem", audit[13].song.song, screenB4,
         Kind::crossTie, Kind::stem, 0.5, audit[13].song.style, false, audit[13].voicing},
        {"a chord sounding early at a line's start in mode A with notes: one tie, not one on another",
         audit[5].song.song, screenA4, Kind::crossTie, Kind::crossTie, 0.0, audit[5].song.style, false,
         audit[5].voicing},
        // A chord held over the end of a line: its ties to the line's end and from the next line's start.
        {"a chord held over a line's end: its ties there, clear of its heads", heldOverTheLine, printB4,
         Kind::crossTie, Kind::head, 0.5, NoteStyle::sebastian, false},
        {"the same on screen, clear of its stems", heldOverTheLine, screenB4, Kind::crossTie, Kind::stem, 0.5,
         NoteStyle::sebastian, false},
        {"the same in mode A with notes: one tie a chord", heldOverTheLine, printA4, Kind::crossTie, Kind::crossTie,
         0.0, NoteStyle::sebastian, false},
        {"tied eighths of chords in a narrow bar of 5/8: each tie shows, clear of the heads", tiedEighths, screenB4,
         Kind::tie, Kind::head, 0.5, NoteStyle::sebastian, false},
        // The tail of a chord sounding early, over the end of the bar before.
        {"a chord's tail on screen: its name inside its beam, clear of the name before", audit[0].song.song, screenB8,
         Kind::tail, Kind::chordName, 0.0, audit[0].song.style, false, audit[0].voicing},
        {"the same at a line's end, where the tail ends the line", audit[1].song.song, screenB4, Kind::tail,
         Kind::chordName, 0.0, audit[1].song.style, false, audit[1].voicing},
        {"a chord's tail in print at eight bars a line: its name clear of the name before", audit[2].song.song,
         printB8, Kind::tail, Kind::chordName, 0.0, audit[2].song.style, false, audit[2].voicing},
        {"a chord's tail on screen: its beam ends at the frame's line, which shows between it and the chord's own",
         audit[0].song.song, screenB8, Kind::tail, Kind::frame, 0.0, audit[0].song.style, false, audit[0].voicing},
        // The line is too narrow for its sixteenths' notes to keep their room, but a bar of two chords
        // keeps as much as holds them apart.
        {"a pop chart at 8 a line: the second chord's natural clear of the first's head set aside", popChart, printB8,
         Kind::accidental, Kind::head, 1.0, NoteStyle::sebastian, false, ChordVoicingStyle::smooth, false, false},
        {"the same on screen", popChart, screenB8, Kind::accidental, Kind::head, 1.0, NoteStyle::sebastian, false,
         ChordVoicingStyle::smooth, false, false},
    };
    DrawnPages pages(metrics_);
    for (const ChordNotesRow& c : rows) {
        SCOPED_TRACE(c.name);
        expectClear(c, pages.of(c));
    }
}

// C in every bar but the F of bars 2, 5 and 9, each sounding early over the bar before: a beat,
// an eighth, a beat. Bar 2 is in 3/4, its signature where the bow from the tail ends. At four bars
// a line bars 5 and 9 open a line, at eight bar 9 does; the bar before then ends its line with the
// F's tail. Bar 11's chord is held over into bar 12. With long names instead, the names on screen
// fill their chord beams.
Song anticipatedChordsSong(bool longNames)
{
    const char* early = longNames ? "Bb7(#9,b13)" : "F";
    const char* plain = longNames ? "Ebmaj7(#11)/G" : "C";
    return song_normalize::normalizeSong(plainSong(0, 0, {4, 4}, 12, [&](int i, Bar& bar) {
        bar.notes.clear();
        const double beats = i == 1 ? 3.0 : 4.0;
        if (i == 1 || i == 2) {
            bar.timeSigNum = int(beats);
            bar.timeSigDen = 4;
        }
        if (i == 1 || i == 4 || i == 8)
            bar.chordBars = {ChordBar{.startBeat = 0.0,
                                      .lengthBeats = beats,
                                      .chord = QString::fromLatin1(early),
                                      .preExtension = i == 4 ? 0.125 : 0.25}};
        else if (i == 10)
            bar.chordBars = {chord(0.0, 6.0, plain)};
        else if (i == 11)
            bar.chordBars = {chord(2.0, 2.0, plain)};
        else
            bar.chordBars = {chord(0.0, 4.0, plain)};
    }));
}

// The bow that joins an anticipated chord's tail to the chord in its own bar, or a held chord's name
// to the next bar, keeps clear of the chord names (on screen, of the chord beams they stand in), of
// the tail's name and of a time signature at the bar's start, in every place mode A draws it.
TEST_F(InkAudit, AnticipatedChordsBowsClearOfTheNamesInModeA)
{
    const std::vector<Setting> settings = settingsOf({"mode A", "mode A with notes"}, {4, 8});
    for (const bool longNames : {false, true})
        for (const Setting& setting : settings) {
            Song song = anticipatedChordsSong(longNames);
            song.barsPerLine = setting.barsPerLine;
            PageElement page(metrics_);
            const NoteStyle style = AppSettings::defaults().noteStyle;
            showIn(page, song, setting, style);
            const std::vector<Item> items = inventoryOf(page, metrics_, style);
            for (const Kind other : {Kind::chordName, Kind::tail, Kind::timeSig}) {
                // On paper a chart bar leaves no room for the bow under a long tail's lowered tensions.
                if (longNames && setting.print && other == Kind::tail)
                    continue;
                SCOPED_TRACE(settingName(setting) + (longNames ? ", long names, " : ", ") + nameOf(other));
                const std::optional<double> gap = leastGap(items, Kind::crossTie, other);
                ASSERT_TRUE(gap) << "no bow or no " << nameOf(other);
                EXPECT_GE(*gap, 1.0);
            }
        }
}

TEST_F(InkAudit, CasesFoundOneAtATimeAreClear)
{
    const Setting printB8{"mode B", SongModus::modeB, true, true, 8};
    const Setting printChart8{"mode A", SongModus::modeA, false, true, 8};
    const Setting printA8{"mode A with notes", SongModus::modeA, true, true, 8};
    const Setting printB4{"mode B", SongModus::modeB, true, true, 4};
    const auto repeatFirst = [](int i, Bar& bar) { bar.leadingRepeat = i == 0; };
    const auto changeAt3 = [](Metre m) {
        return [m](int i, Bar& bar) {
            if (i == 3) {
                bar.timeSigNum = m.num;
                bar.timeSigDen = m.den;
            }
            if (i >= 3) {
                bar.chordBars = {chord(0.0, beatsOf(m), "Cmaj7")};
                bar.notes = {note(0.0, beatsOf(m), 67)};
            }
        };
    };
    // Eighths at the range's low end: each note with its ledger lines.
    // Eighths at the range's low end, each note with its ledger lines, a little more than two heads
    // apart (nine to a bar of 9/8 at four bars a line).
    const auto lowEighths = [](int, Bar& bar) {
        bar.notes.clear();
        for (int k = 0; k < 9; ++k)
            bar.notes.push_back(note(k * 0.5, 0.5, k % 2 ? 53 : 52));
    };
    // A high first note, where the printed number of a line stands.
    const auto highFirst = [](int, Bar& bar) { bar.notes = {note(0.0, 2.0, 79), note(2.0, 2.0, 72)}; };
    const Setting screenChart8{"mode A", SongModus::modeA, false, false, 8};
    // Bars of two chords with long names, as a dense lead sheet writes them.
    const auto twoChords = [](const char* first, const char* second) {
        return [first, second](int, Bar& bar) { bar.chordBars = {chord(0.0, 2.0, first), chord(2.0, 2.0, second)}; };
    };
    // A chord of one beat, another of three, over a whole note (a narrow bar beside busy ones).
    const auto oneAndThree = [](const char* first, const char* second) {
        return [first, second](int i, Bar& bar) {
            bar.chordBars = {chord(0.0, 1.0, first), chord(1.0, 3.0, second)};
            if (i % 2)
                for (int k = 0; k < 8; ++k)
                    bar.notes.push_back(note(k * 0.5, 0.5, 64 + k));
        };
    };
    const auto threeAndOne = [](const char* first, const char* second) {
        return [first, second](int i, Bar& bar) {
            bar.chordBars = {chord(0.0, 3.0, first), chord(3.0, 1.0, second)};
            if (i % 2)
                for (int k = 0; k < 8; ++k)
                    bar.notes.push_back(note(k * 0.5, 0.5, 64 + k));
        };
    };
    // A long name on the last beat before a bar that changes the metre.
    const auto longBeforeChange = [](int i, Bar& bar) {
        if (i == 2)
            bar.chordBars = {chord(0.0, 3.0, "C6"), chord(3.0, 1.0, "Ebmaj7(#11)/G")};
        if (i == 3) {
            bar.timeSigNum = 2;
            bar.timeSigDen = 4;
            bar.chordBars = {chord(0.0, 2.0, "C6")};
            bar.notes = {note(0.0, 2.0, 67)};
        }
    };
    // Repeats inside a line and at its start, one played three times, over long names.
    const auto repeatsOverLongNames = [](int i, Bar& bar) {
        bar.chordBars = {chord(0.0, 2.0, "Bb7(#9,b13)"), chord(2.0, 2.0, "Ebmaj7(#11)/G")};
        bar.notes = {note(0.0, 1.0, 67), note(1.0, 1.0, 69), note(2.0, 2.0, 71)};
        bar.leadingRepeat = i == 0;
        if (i == 2)
            bar.endBarline = Barline::repeatBoth;
        if (i == 5) {
            bar.endBarline = Barline::repeatEnd;
            bar.repeatCount = 3;
        }
    };
    const Setting screenA8{"mode A with notes", SongModus::modeA, true, false, 8};
    const Setting screenB8{"mode B", SongModus::modeB, true, false, 8};
    // Eighth triplets on every beat but the last; in every other bar they leap from low to high on the
    // staff, their stems up from the low note.
    const auto triplets = [](Metre m) {
        return [m](int i, Bar& bar) {
            const double beats = beatsOf(m);
            bar.notes.clear();
            double b = 0.0;
            for (; b + 2.0 <= beats + 1e-9; b += 1.0)
                for (int k = 0; k < 3; ++k)
                    bar.notes.push_back(triplet(note(b + k / 3.0, 1.0 / 3.0, i % 2 ? (k == 0 ? 55 : 74 + 2 * k) : 64), k));
            bar.notes.push_back(note(b, beats - b, 67));
        };
    };
    // Sixteenths leaping high on the staff under Cmaj7, their stems up from the low notes.
    const auto highSixteenths = [](int, Bar& bar) {
        bar.notes.clear();
        const int pitches[] = {57, 60, 68, 81, 80, 58, 62, 69};
        for (int k = 0; k < 8; ++k)
            bar.notes.push_back(note(k * 0.25, 0.25, pitches[k]));
        bar.notes.push_back(note(2.0, 2.0, 67));
    };
    // Songs of the audit where it found a case, in their note styles.
    const std::vector<SongCase> audit = auditSongs();
    const auto auditSong = [&](size_t k) { return audit[k].song; };
    const auto auditStyle = [&](size_t k) { return audit[k].style; };
    // A sixteenth sextuplet written as two triplets on the last beat of four bars: whole, without
    // its fifth note, without its last, and without its second and fifth.
    Song sextuplets;
    for (const std::vector<int>& places : std::vector<std::vector<int>>{{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 5}, {0, 1, 2, 3, 4}, {0, 2, 3, 5}}) {
        auto bar = std::make_shared<Bar>();
        bar->chordBars = {chord(0.0, 4.0, "C")};
        bar->notes = {note(0, 1, 67), note(1, 1, 69), note(2, 1, 71)};
        for (const int k : places)
            bar->notes.push_back(triplet(note(3.0 + k / 6.0, 1.0 / 6.0, 64 + k), k % 3));
        sextuplets.bars.push_back(std::move(bar));
    }
    const_cast<Bar&>(*sextuplets.bars.back()).endBarline = Barline::finalDouble;
    const Setting printA4{"mode A with notes", SongModus::modeA, true, true, 4};
    const Setting printA6{"mode A with notes", SongModus::modeA, true, true, 6};
    const Setting printB6{"mode B", SongModus::modeB, true, true, 6};
    // Quarters, and on the last beat a sixteenth sextuplet written as two triplets with its fifth
    // note left out: a triplet rest stands in its slot, before the last note.
    const auto sextuplet = [](int i, Bar& bar) {
        if (i != 0)
            return;
        bar.notes = {note(0, 1, 67), note(1, 1, 69), note(2, 1, 71)};
        for (const int k : {0, 1, 2, 3, 5})
            bar.notes.push_back(triplet(note(3.0 + k / 6.0, 1.0 / 6.0, 64 + k), k % 3));
    };
    // Quarters, an eighth rest and a last eighth whose stem rises from G and carries its flag.
    const auto flagLast = [](int, Bar& bar) {
        bar.notes = {note(0, 1, 67), note(1, 1, 69), note(2, 1, 71), rest(3, 0.5), note(3.5, 0.5, 67)};
    };
    // Whole notes, and as the song's last bar sixteenths to its final barline.
    const auto sixteenthsLast = [](int i, Bar& bar) {
        if (i != 7)
            return;
        bar.notes.clear();
        for (int k = 0; k < 16; ++k)
            bar.notes.push_back(note(k * 0.25, 0.25, 64 + (k % 4) * 2));
        bar.endBarline = Barline::finalDouble;
    };
    // Three notes a step apart struck together, each with its sign, in the fourth bar.
    const auto stackedSigns = [](int i, Bar& bar) {
        if (i != 3)
            return;
        bar.chordBars = {chord(0.0, 4.0, "Dbmaj7")};
        bar.notes = {note(0, 1, 61), note(0, 1, 63), note(0, 1, 66), note(1, 3, 65)};
    };
    // A dotted half tied to a quarter of the same G, stems rising from the heads.
    const auto tiedDotted = [](int i, Bar& bar) {
        if (i == 1)
            bar.notes = {note(0, 3, 67, BowToNext::tie), note(3, 1, 67)};
    };
    // A dotted quarter on the bar's last beat and a half, tied over the barline to the next bar's G.
    const auto dottedTiedOver = [](int i, Bar& bar) {
        if (i == 1)
            bar.notes = {note(0, 2.5, 67), note(2.5, 1.5, 67, BowToNext::tie)};
        if (i == 2)
            bar.notes = {note(0, 4, 67)};
    };
    // An eighth on its own before a quarter: its flag beside the quarter's head on mode A's line.
    const auto eighthThenQuarter = [](int, Bar& bar) {
        bar.notes = {note(0, 1, 67), note(1, 1, 67), note(2, 0.5, 67), note(2.5, 1, 67), note(3.5, 0.5, 67)};
    };
    // A bar opening a repeat inside a line with a sharp on its first note, and its low C's ledger
    // line under the sign's flags.
    const auto signAfterRepeat = [](int i, Bar& bar) {
        if (i == 2)
            bar.endBarline = Barline::repeatStart;
        if (i == 3)
            bar.notes = {note(0, 1, 66), note(1, 1, 60), note(2, 2, 67)};
        if (i == 5)
            bar.endBarline = Barline::repeatStart;
        if (i == 6)
            bar.notes = {note(0, 1, 55), note(1, 3, 67)};
    };
    // A triplet of sixteenths with a rest in it: C falls from the middle line, A rises below it,
    // each with its flag, and the bracket stands close over the C.
    const auto tripletStems = [](int i, Bar& bar) {
        if (i != 0)
            return;
        bar.notes = {note(0, 1, 67), note(1, 1, 69), note(2, 1, 71)};
        const int pitches[] = {74, 76, 74, 72, 0, 69};
        for (const int k : {0, 1, 2, 3, 5})
            bar.notes.push_back(triplet(note(3.0 + k / 6.0, 1.0 / 6.0, pitches[k]), k % 3));
    };
    // A title as long as a title gets, and the first bar with a segno and a section label.
    Song titled = plainSong(0, 0, {4, 4}, 8, [](int i, Bar& bar) {
        if (i == 0) {
            bar.segnoMarker = true;
            bar.sectionLabel = QStringLiteral("A");
        }
    });
    titled.title = QStringLiteral("Shadows Fall Across the Valley Where the Quiet Streets Lie Sleeping Tonight");
    // The line's first note E3, low under the header's start repeat.
    const auto lowFirst = [](int i, Bar& bar) {
        bar.leadingRepeat = i == 0;
        if (i == 0)
            bar.notes = {note(0, 2, 52), note(2, 2, 67)};
    };
    // Four bars' rest, and bar 4's chord sounding an eighth early in the rest's last bar; a rest of two
    // bars ending the second line, and the third line's first chord sounding a quarter early.
    const auto earlyAfterRests = [](int i, Bar& bar) {
        if (i <= 3 || i == 10 || i == 11) {
            bar.chordBars.clear();
            bar.notes.clear();
        }
        if (i == 0 || i == 10)
            bar.multiRestCount = i == 0 ? 4 : 2;
        if (i == 4 || i == 12) {
            bar.notes.clear();
            bar.chordBars.front().preExtension = i == 4 ? 0.125 : 0.25;
        }
    };
    const Song restsThenEarlyChords = plainSong(0, 0, {4, 4}, 14, earlyAfterRests);
    // A repeat end on four bars' rest that no repeat start opens: the sign's end keeps as clear of the
    // repeat's dots as its start keeps of the barline.
    const Song repeatEndOnRest = plainSong(0, 0, {4, 4}, 8, [](int i, Bar& bar) {
        if (i >= 2 && i <= 5) {
            bar.chordBars.clear();
            bar.notes.clear();
        }
        if (i == 2)
            bar.multiRestCount = 4;
        if (i == 5)
            bar.endBarline = Barline::repeatEnd;
    });
    // F after three bars' rest, made to sound a beat or two beats early: the song as the sheet takes
    // it, cleaned up, the rest's last bar no longer silent.
    const auto earlyAfterThreeBars = [](double early) {
        return song_normalize::normalizeSong(plainSong(0, 0, {4, 4}, 8, [early](int i, Bar& bar) {
            bar.notes.clear();
            if (i >= 1 && i <= 3)
                bar.chordBars.clear();
            if (i == 1)
                bar.multiRestCount = 3;
            if (i == 4)
                bar.chordBars = {ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = "F", .preExtension = early}};
        }));
    };
    const Song oneBeatEarly = earlyAfterThreeBars(0.25);
    const Song twoBeatsEarly = earlyAfterThreeBars(0.5);
    // In D major, a natural on the first ledger line below, a sharp on the first above and a sharp
    // on the second below, each on a quarter.
    const auto signsOnLedgers = [](int, Bar& bar) {
        bar.notes = {note(0, 1, 60), note(1, 1, 82), note(2, 1, 58), note(3, 1, 67)};
    };
    const Song onLedgers = plainSong(2, 0, {4, 4}, 4, signsOnLedgers);
    const Setting screenB4{"mode B", SongModus::modeB, true, false, 4};
    const Setting screenA4{"mode A with notes", SongModus::modeA, true, false, 4};
    const Setting printChart4{"mode A", SongModus::modeA, false, true, 4};
    const std::vector<ClearCase> cases = {
        {"mode B, signs on ledger lines: each clear of its lines' ends", onLedgers, printB4, Kind::ledger,
         Kind::accidental, 1.0, NoteStyle::sebastian, true},
        {"mode B, the same in Bravura", onLedgers, printB4, Kind::ledger, Kind::accidental, 1.0, NoteStyle::bravura,
         true},
        {"mode B, the same in Petaluma", onLedgers, printB4, Kind::ledger, Kind::accidental, 1.0, NoteStyle::petaluma,
         true},
        {"mode B, the same with drawn ovals", onLedgers, printB4, Kind::ledger, Kind::accidental, 1.0,
         NoteStyle::ovals, true},
        {"mode B on screen, the same", onLedgers, screenB4, Kind::ledger, Kind::accidental, 1.0, NoteStyle::sebastian,
         true},
        {"mode B on screen, the same in Bravura", onLedgers, screenB4, Kind::ledger, Kind::accidental, 1.0,
         NoteStyle::bravura, true},
        {"mode B on screen, the same in Petaluma", onLedgers, screenB4, Kind::ledger, Kind::accidental, 1.0,
         NoteStyle::petaluma, true},
        {"mode B on screen, the same with drawn ovals", onLedgers, screenB4, Kind::ledger, Kind::accidental, 1.0,
         NoteStyle::ovals, true},
        {"mode A with notes, chords sounding early after multi-bar rests: their notes' stems clear of the rests' "
         "signs",
         restsThenEarlyChords, printA4, Kind::multiRest, Kind::stem, 1.0},
        {"mode A with notes, the same: their heads clear of the rests' signs", restsThenEarlyChords, printA4,
         Kind::multiRest, Kind::head, 1.0},
        {"mode A with notes on screen, the same: their stems clear of the rests' signs", restsThenEarlyChords, screenA4,
         Kind::multiRest, Kind::stem, 1.0},
        {"mode A, the same: their names at the rests' ends clear of the rests' signs", restsThenEarlyChords,
         printChart4, Kind::multiRest, Kind::tail, 2.0},
        {"mode B, a repeat end on a multi-bar rest: the rest's sign clear of its dots", repeatEndOnRest, printB4,
         Kind::multiRest, Kind::barline, 2.0},
        {"mode A with notes, 8 a line: the same", repeatEndOnRest, printA8, Kind::multiRest, Kind::barline, 2.0},
        {"mode A with notes on screen: the same, and of its flags", repeatEndOnRest, screenA8, Kind::multiRest,
         Kind::repeatFlag, 2.0},
        {"mode B, F a beat early after three bars' rest: its head clear of the rest's sign", oneBeatEarly, printB4,
         Kind::multiRest, Kind::head, 1.0},
        {"mode A with notes, F two beats early: its half note's head clear of the rest's sign", twoBeatsEarly, printA4,
         Kind::multiRest, Kind::head, 1.0},
        {"mode B, a start repeat on bar 1: the repeat clear of 12/8 in six flats",
         plainSong(0, 6, {12, 8}, 8, repeatFirst), printB8, Kind::headerTimeSig, Kind::headerRepeat, 2.0},
        {"mode B, a start repeat on bar 1: the repeat clear of 4/4 in five sharps",
         plainSong(5, 0, {4, 4}, 8, repeatFirst), printB8, Kind::headerTimeSig, Kind::headerRepeat, 2.0},
        {"mode B, a start repeat on bar 1: the repeat clear of seven flats", plainSong(0, 7, {4, 4}, 8, repeatFirst),
         printB8, Kind::keySig, Kind::headerRepeat, 2.0},
        {"mode A, seven flats in columns and 12/8 clear of the first bar's chord",
         plainSong(0, 7, {12, 8}, 8, [](int, Bar&) {}), printChart8, Kind::headerTimeSig, Kind::chordName, 2.0},
        {"mode B, 2/4 inside a line clear of the barline before it", plainSong(0, 0, {4, 4}, 8, changeAt3({2, 4})),
         printB8, Kind::timeSig, Kind::barline, 2.0},
        {"mode A with notes, 6/4 inside a line clear of the barline before it",
         plainSong(0, 0, {4, 4}, 8, changeAt3({6, 4})), printA8, Kind::timeSig, Kind::barline, 2.0},
        {"mode A, the slash of 6/4 inside a line clear of the barline before it",
         plainSong(0, 0, {4, 4}, 8, changeAt3({6, 4})), printChart8, Kind::timeSig, Kind::barline, 2.0},
        {"mode A on screen, 4/4 inside a line: its digits under the chord beam, clear of it",
         plainSong(0, 0, {3, 4}, 8, changeAt3({4, 4})), screenChart8, Kind::timeSig, Kind::chordName, 1.0},
        {"mode A on screen, 12/8 inside a line: the same", plainSong(0, 0, {4, 4}, 8, changeAt3({12, 8})),
         screenChart8, Kind::timeSig, Kind::chordName, 1.0},
        {"mode B, eighths with ledger lines: each note's lines apart", plainSong(0, 0, {9, 8}, 4, lowEighths),
         printB4, Kind::ledger, Kind::ledger, 2.0},
        {"mode B, the line's bar number clear of its first note", plainSong(0, 0, {4, 4}, 8, highFirst), printB4,
         Kind::barNumber, Kind::head, 2.0},
        {"mode B, 8 a line: Cmmaj7 clear of the C of C6", plainSong(0, 0, {4, 4}, 8, oneAndThree("Cmmaj7", "C6")),
         printB8, Kind::chordName, Kind::chordName, 2.0},
        {"mode B, 8 a line: Aadd9/C# clear of the next bar's Cmaj7",
         plainSong(0, 0, {4, 4}, 8, threeAndOne("Cmaj7", "Aadd9/C#")), printB8, Kind::chordName, Kind::chordName, 2.0},
        {"mode A with notes, 8 a line: long names of a bar of two chords apart",
         plainSong(0, 0, {4, 4}, 8, twoChords("Ebmaj7(#11)/G", "Bb7(#9,b13)")), printA8, Kind::chordName,
         Kind::chordName, 2.0},
        {"mode A, 8 a line: long chart symbols of a bar of two chords apart",
         plainSong(0, 0, {4, 4}, 8, twoChords("Ebmaj7(#11)/G", "Bb7(#9,b13)")), printChart8, Kind::chordName,
         Kind::chordName, 2.0},
        {"mode A, 8 a line: a chart symbol clear of the next bar's time signature",
         plainSong(0, 0, {4, 4}, 8, longBeforeChange), printChart8, Kind::chordName, Kind::timeSig, 2.0},
        {"mode A, 8 a line: chart symbols clear of repeat signs and a repeat's count",
         plainSong(0, 0, {4, 4}, 8, repeatsOverLongNames), printChart8, Kind::chordName, Kind::barline, 2.0},
        {"mode A on screen: the chord beam clear of repeat signs and a repeat's count",
         plainSong(0, 0, {4, 4}, 8, repeatsOverLongNames), screenChart8, Kind::chordName, Kind::barline, 2.0},
        {"mode A with notes on screen: a triplet's 3 clear of the chord beam",
         plainSong(0, 0, {4, 4}, 8, triplets({4, 4})), screenA8, Kind::tupletNumeral, Kind::chordName, 2.0},
        {"mode A with notes on screen: a triplet's bracket clear of the chord beam",
         plainSong(0, 0, {4, 4}, 8, triplets({4, 4})), screenA8, Kind::tupletBracket, Kind::chordName, 2.0},
        {"mode A with notes on screen: a triplet over the beat of 12/8 clear of the chord beam",
         plainSong(0, 6, {12, 8}, 8, triplets({12, 8})), screenA8, Kind::tupletNumeral, Kind::chordName, 2.0},
        {"mode B on screen: the 3 of triplets leaping high clear of the chord beam",
         plainSong(0, 0, {4, 4}, 8, triplets({4, 4})), screenB8, Kind::tupletNumeral, Kind::chordName, 2.0},
        {"mode B, 8 a line: a beam over sixteenths high on the staff clear of Cmaj7",
         plainSong(0, 0, {4, 4}, 8, highSixteenths), printB8, Kind::beam, Kind::chordName, 2.0},
        {"mode B on screen: a beam over sixteenths high on the staff clear of the chord beam",
         plainSong(0, 0, {4, 4}, 8, highSixteenths), screenB8, Kind::beam, Kind::chordName, 2.0},
        {"mode A on screen: the own-notes hint clear of a repeat's count",
         plainSong(0, 0, {4, 4}, 8, repeatsOverLongNames), screenChart8, Kind::notesHint, Kind::barline, 2.0},
        {"mode B, a sextuplet written as two triplets, a note left out: its rest clear of the notes",
         plainSong(0, 0, {4, 4}, 8, sextuplet), printB4, Kind::rest, Kind::head, 1.0},
        {"mode A with notes, the same: its rest clear of the notes", plainSong(0, 0, {4, 4}, 8, sextuplet), printA4,
         Kind::rest, Kind::head, 1.0},
        {"mode A with notes, sextuplets written as two triplets with notes left out: the brackets clear of the "
         "barlines",
         sextuplets, printA4, Kind::tupletBracket, Kind::barline, 1.0},
        {"mode B, a bar's last eighth: its flag clear of the barline", plainSong(0, 0, {4, 4}, 8, flagLast), printB8,
         Kind::flag, Kind::barline, 1.0},
        {"mode B, eight bars a line, the song's last bar of sixteenths: the last stem clear of the final barline",
         plainSong(0, 0, {4, 4}, 8, sixteenthsLast), printB8, Kind::stem, Kind::barline, 1.0},
        {"mode B, three notes a step apart struck together, in Petaluma: their signs apart",
         plainSong(0, 0, {4, 4}, 8, stackedSigns), printB8, Kind::accidental, Kind::accidental, 1.0,
         NoteStyle::petaluma, true},
        {"mode B, back-to-back repeats before a low note: its ledger line clear of the repeat's flags", auditSong(3),
         printB8, Kind::ledger, Kind::repeatFlag, 1.0, auditStyle(3)},
        {"mode B, a dotted half tied to a quarter: the tie clear of the dot", plainSong(0, 0, {4, 4}, 4, tiedDotted),
         printB4, Kind::tie, Kind::dot, 1.0, NoteStyle::sebastian, true},
        {"mode B, the same: the tie clear of the stems rising from the heads", plainSong(0, 0, {4, 4}, 4, tiedDotted),
         printB4, Kind::tie, Kind::stem, 1.0, NoteStyle::sebastian, true},
        {"mode B, a dotted quarter tied over the barline: the tie clear of its dot",
         plainSong(0, 0, {4, 4}, 4, dottedTiedOver), printB4, Kind::dot, Kind::crossTie, 1.0},
        {"mode B, high notes with ledger lines and signs: each ledger line clear of the next sign", auditSong(1),
         printB6, Kind::ledger, Kind::accidental, 1.0, auditStyle(1)},
        {"mode B, sixteenths low and high: the beams clear of the ledger lines", auditSong(2),
         Setting{"mode B", SongModus::modeB, true, true, 2}, Kind::ledger, Kind::beam, 1.0, auditStyle(2)},
        {"mode A with notes, an eighth before a quarter: its flag clear of the quarter's head",
         plainSong(0, 0, {4, 4}, 6, eighthThenQuarter), printA6, Kind::head, Kind::flag, 1.0},
        {"mode A with notes, in Petaluma: an eighth's flag clear of its own head",
         plainSong(0, 0, {4, 4}, 6, eighthThenQuarter), printA6, Kind::head, Kind::flag, 1.0, NoteStyle::petaluma,
         true},
        {"mode A with notes, a repeat played three times: its count clear of the last notes' beams", auditSong(1),
         printA6, Kind::beam, Kind::barline, 1.0, auditStyle(1)},
        {"mode B, a repeat opening inside a line: the first note's sign clear of its dots",
         plainSong(0, 0, {4, 4}, 8, signAfterRepeat), printB8, Kind::accidental, Kind::barline, 1.0},
        {"mode B, the same: a low first note's ledger line clear of its flags",
         plainSong(0, 0, {4, 4}, 8, signAfterRepeat), printB8, Kind::ledger, Kind::repeatFlag, 1.0},
        {"mode B, a triplet whose stems fall but one: the bracket over that one's stem",
         plainSong(0, 0, {4, 4}, 4, tripletStems), printB4, Kind::stem, Kind::tupletBracket, 1.0},
        {"mode A, eight bars a line, a long title: the first bar's segno clear of it", titled, printChart8,
         Kind::marker, Kind::title, 2.0},
        {"mode A, the same: the first bar's section label clear of the title", titled, printChart8,
         Kind::sectionLabel, Kind::title, 2.0},
        {"mode B on screen, a multi-bar rest at a line's end: its count within its bar", auditSong(0), screenB8,
         Kind::multiRestCount, Kind::frame, 1.0, auditStyle(0)},
        {"mode B, a low first note: its ledger line clear of the header's repeat sign",
         plainSong(0, 0, {4, 4}, 8, lowFirst), printB4, Kind::ledger, Kind::headerRepeat, 1.0},
        {"mode B, a bar's last eighth: its flag clear of the next bar's time signature", auditSong(12), printB8,
         Kind::flag, Kind::timeSig, 1.0, auditStyle(12)},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        Song song = c.song;
        song.barsPerLine = c.setting.barsPerLine;
        PageElement page(metrics_);
        PageElement::Update u;
        u.song = std::make_shared<const Song>(song);
        u.settings = AppSettings::defaults();
        u.settings.globalModus = c.setting.mode;
        u.settings.showNotationInModeA = c.setting.notesInModeA;
        u.settings.noteStyle = c.style;
        u.print = c.setting.print;
        page.update(u);
        std::vector<Item> items = inventoryOf(page, metrics_, u.settings.noteStyle);
        // Where a line cannot hold its notes the audit's one exception stands for them.
        const Crowding crowding = crowdedBars(page, items);
        // The ledger lines of one note belong together: only other notes' lines count.
        if (c.a == Kind::ledger && c.b == Kind::ledger) {
            const std::optional<double> gap = [&] {
                std::optional<double> least;
                for (const Item& x : items)
                    for (const Item& y : items)
                        if (x.kind == Kind::ledger && y.kind == Kind::ledger && (x.bar != y.bar || x.owner != y.owner) &&
                            !crowdedBecause(x, y, crowding))
                            for (const QRectF& i : x.ink)
                                for (const QRectF& j : y.ink)
                                    if (std::abs(i.center().y() - j.center().y()) < 1.0) {
                                        const double dx = std::max(i.left() - j.right(), j.left() - i.right());
                                        least = least ? std::min(*least, dx) : dx;
                                    }
                return least;
            }();
            ASSERT_TRUE(gap) << "no ledger lines side by side";
            EXPECT_GE(*gap, c.gap);
            continue;
        }
        const std::optional<double> gap = leastGap(items, c.a, c.b, c.ofOneNote, &crowding);
        ASSERT_TRUE(gap) << "no " << nameOf(c.a) << " or no " << nameOf(c.b);
        EXPECT_GE(*gap, c.gap) << nameOf(c.a) << " and " << nameOf(c.b);
    }

    // Bars of mode A that show their notes among bars that show chords alone (their notes hidden,
    // the display mode's own way or the bar's): a tie over a barline is drawn only where the notes
    // at both its ends are, a tie across a line's break too.
    const Setting printChart6{"mode A", SongModus::modeA, false, true, 6};
    const Setting screenChart6{"mode A", SongModus::modeA, false, false, 6};
    const Setting screenA6{"mode A with notes", SongModus::modeA, true, false, 6};
    const Song mixed = mixedSong();
    const struct {
        const char* name;
        Setting setting;
        int bows;
    } bowCases[] = {
        {"mode A: every tie ends in a bar of chords, none drawn", printChart6, 0},
        {"mode A on screen: the same", screenChart6, 0},
        // Bar 6's last G held over the line's break into bar 7: both halves, nothing else.
        {"mode A with notes: only the tie over the line's break, whose notes show", printA6, 2},
        {"mode A with notes on screen: the same", screenA6, 2},
    };
    for (const auto& c : bowCases) {
        SCOPED_TRACE(c.name);
        Song song = mixed;
        song.barsPerLine = c.setting.barsPerLine;
        PageElement page(metrics_);
        PageElement::Update u;
        u.song = std::make_shared<const Song>(song);
        u.settings = AppSettings::defaults();
        u.settings.globalModus = c.setting.mode;
        u.settings.showNotationInModeA = c.setting.notesInModeA;
        u.print = c.setting.print;
        page.update(u);
        const std::vector<Item> items = inventoryOf(page, metrics_, u.settings.noteStyle);
        EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const Item& i) { return i.kind == Kind::crossTie; }),
                  c.bows);
    }

    // Eighths with signs and ledger lines at four bars a line: the line holds them with air, and
    // nothing of them meets.
    Song eighths = plainSong(0, 0, {4, 4}, 8, [](int, Bar& bar) {
        const int pitches[] = {52, 54, 81, 80, 53, 78, 55, 79};
        bar.notes.clear();
        for (int k = 0; k < 8; ++k)
            bar.notes.push_back(note(k * 0.5, 0.5, pitches[k]));
    });
    eighths.barsPerLine = 4;
    PageElement page(metrics_);
    PageElement::Update u;
    u.song = std::make_shared<const Song>(eighths);
    u.settings = AppSettings::defaults();
    u.settings.globalModus = SongModus::modeB;
    u.print = true;
    page.update(u);
    for (int l = 0; l < page.layout().lineCount(); ++l)
        EXPECT_FALSE(page.line(l)->geometry().notesCrowded) << "line " << l + 1;
    std::vector<Excused> excused;
    const std::vector<Item> items = inventoryOf(page, metrics_, u.settings.noteStyle);
    EXPECT_EQ(overlapsOf(items, Crowding{}, excused).size(), 0u);
}

// A printed bar of a single note under two long chord names, among bars of quarters at eight bars a
// line: the line has room to spare, and the bar takes what its names need, so that they print at
// their size rather than set smaller than can be read.
TEST_F(InkAudit, APrintedBarOfFewNotesHoldsRoomForItsChordNames)
{
    Song song = plainSong(0, 0, {4, 4}, 8, [](int i, Bar& bar) {
        if (i == 3) {
            bar.chordBars = {chord(0.0, 1.0, "Ebmaj7(#11)/G"), chord(1.0, 3.0, "Bb7(#9,b13)")};
            return;
        }
        bar.notes.clear();
        for (int k = 0; k < 4; ++k)
            bar.notes.push_back(note(k, 1.0, 64 + k));
    });
    song.barsPerLine = 8;
    PageElement page(metrics_);
    PageElement::Update u;
    u.song = std::make_shared<const Song>(song);
    u.settings = AppSettings::defaults();
    u.settings.globalModus = SongModus::modeB;
    u.print = true;
    page.update(u);
    ASSERT_FALSE(page.line(0)->geometry().notesCrowded);
    const std::optional<ChordRowView>& row = page.line(0)->bars()[3]->chordRow();
    ASSERT_TRUE(row);
    ASSERT_FALSE(row->segments.empty());
    EXPECT_EQ(row->segments.front().nameScale, 1.0);
    EXPECT_GE(row->segments.front().nameSqueeze, 0.5);
}

// ---- Endings at repeat signs, imported lead sheets, every page ----

// A form of twenty-four bars whose endings begin and end at repeat signs where lead sheets put them:
// a second ending right after the first one's repeat end, opening a repeat itself; a first ending
// closing at back-to-back repeats with the second opening under their start repeat and closing at a
// repeat end; endings opening after a start repeat, the first played twice and closed by a repeat
// played three times; and a first ending of four bars after a start repeat, running over a line's
// break at two and at six bars a line; under chords and the melody's figures.
Song endingsSong(int sharps, int flats, Metre metre, int seed)
{
    Song song;
    song.title = QStringLiteral("Endings at the Repeats");
    song.keySigSharps = sharps;
    song.keySigFlats = flats;
    song.timeSigNumerator = metre.num;
    song.timeSigDenominator = metre.den;
    Tune tune{uint32_t(seed)};
    const Figure figures[] = {Figure::eighths,   Figure::quarters,         Figure::lowAndHigh,      Figure::triplets,
                              Figure::sixteenths, Figure::tiedInAndAcross, Figure::dottedAndRests, Figure::stackedFlats};
    const double beats = beatsOf(metre);
    for (int i = 0; i < 24; ++i) {
        auto bar = std::make_shared<Bar>();
        bar->chordBars = chordsOf(i + seed, beats);
        bar->notes = melodyOf(figures[size_t(i + seed) % std::size(figures)], beats, beatUnitOf(metre), tune);
        song.bars.push_back(std::move(bar));
    }
    const auto at = [&song](int i) -> Bar& { return const_cast<Bar&>(*song.bars[size_t(i)]); };
    at(0).leadingRepeat = true;
    at(2).endBarline = Barline::repeatEnd;
    at(3).endBarline = Barline::repeatStart;
    at(6).endBarline = Barline::repeatBoth;
    at(8).endBarline = Barline::repeatEnd;
    at(10).endBarline = Barline::repeatStart;
    at(12).endBarline = Barline::repeatEnd;
    at(12).repeatCount = 3;
    at(15).endBarline = Barline::repeatStart;
    at(19).endBarline = Barline::repeatEnd;
    at(23).endBarline = Barline::finalDouble;
    song.voltaPairs = {VoltaPair(2, 2, 3, 3), VoltaPair(5, 6, 7, 8),
                       VoltaPair({VoltaEnding{.firstBar = 11, .lastBar = 12, .passes = {1, 2}},
                                  VoltaEnding{.firstBar = 13, .lastBar = 14, .passes = {3}}}),
                       VoltaPair(16, 19, 20, 21)};
    return song;
}

// A lead sheet of tests/data/lead_sheets as File › Import puts it in the tab: the file's song, cleaned
// up as every new song is, drawing the chords' notes where a bar has none of its own.
Song importedSong(const QString& file)
{
    const QString path = QDir(qEnvironmentVariable("VARNEL_TEST_DATA_DIR")).filePath(QStringLiteral("lead_sheets/") + file);
    const Song song = MusicXmlImport::decode(musicXmlTextLesen(path));
    return song_normalize::normalizeSong(song.copyWith({.autoChordNotesMode = AutoChordNotesMode::triad}));
}

// Multi-bar rests with the signs real charts put at their ends: four bars' rest that a repeat end
// closes with no repeat start before it, three bars' rest that a repeat start opens, two bars' rest
// that a double barline closes and one that ends the song.
Song restsWithSignsSong()
{
    const std::set<int> rests = {1, 2, 3, 4, 6, 7, 8, 11, 12, 14, 15};
    return plainSong(0, 0, {4, 4}, 16, [&rests](int i, Bar& bar) {
        if (rests.count(i)) {
            bar.chordBars.clear();
            bar.notes.clear();
        }
        if (i == 1)
            bar.multiRestCount = 4;
        if (i == 6)
            bar.multiRestCount = 3;
        if (i == 11 || i == 14)
            bar.multiRestCount = 2;
        if (i == 4)
            bar.endBarline = Barline::repeatEnd;
        if (i == 5)
            bar.endBarline = Barline::repeatStart;
        if (i == 12)
            bar.endBarline = Barline::doubleBarline;
        if (i == 15)
            bar.endBarline = Barline::finalDouble;
    });
}

// The small real-style lead sheets the audits import (tests/data/lead_sheets).
constexpr const char* kLeadSheetFiles[] = {"jazz_chart", "pop_song", "tuplets", "long_song", "around_the_staff"};

// Endings at repeat signs in four keys, metres and note styles.
std::vector<SongCase> endingsSongs()
{
    return {
        {"endings, C, 4/4, Sebastian", endingsSong(0, 0, {4, 4}, 1), NoteStyle::sebastian},
        {"endings, 3 flats, 3/4, Bravura", endingsSong(0, 3, {3, 4}, 2), NoteStyle::bravura},
        {"endings, 4 sharps, 6/8, Petaluma", endingsSong(4, 0, {6, 8}, 3), NoteStyle::petaluma},
        {"endings, 6 flats, 12/8, ovals", endingsSong(0, 6, {12, 8}, 4), NoteStyle::ovals},
    };
}

// A page ends between two printed lines, where neither line's ink reaches (PageElement::lineInks):
// the ink of any item that reaches into that room would be cut by a page's end, or printed on the
// wrong page.
std::vector<const Item*> itemsAcrossPageCuts(const PageElement& page, const std::vector<Item>& items)
{
    // What a line's lowest or highest ink lies on is its own: more than a hair beyond it counts.
    constexpr double kHair = 0.25;
    std::vector<const Item*> out;
    const std::vector<PageElement::InkSpan> lines = page.lineInks();
    for (const Item& item : items) {
        bool across = false;
        for (size_t l = 1; l < lines.size() && !across; ++l)
            for (const QRectF& r : item.ink)
                if (r.top() < lines[l].top - kHair && r.bottom() > lines[l - 1].bottom + kHair) {
                    across = true;
                    break;
                }
        if (across)
            out.push_back(&item);
    }
    return out;
}

// The page laid out for a song in a setting, and what it draws item by item.
struct LaidOut {
    std::unique_ptr<PageElement> page;
    std::vector<Item> items;
};

LaidOut laidOut(const Song& song, const Setting& s, NoteStyle style, const TextMetrics& metrics)
{
    Song shown = song;
    shown.barsPerLine = s.barsPerLine;
    LaidOut out{std::make_unique<PageElement>(metrics), {}};
    PageElement::Update u;
    u.song = std::make_shared<const Song>(std::move(shown));
    u.settings = AppSettings::defaults();
    u.settings.globalModus = s.mode;
    u.settings.showNotationInModeA = s.notesInModeA;
    u.settings.noteStyle = style;
    u.print = s.print;
    out.page->update(u);
    out.items = inventoryOf(*out.page, metrics, style);
    return out;
}

// ---- Time signatures ----

// The slash over a time signature's digits keeps clear of them by the least room asked of signs that
// do not touch, wherever a time signature stands: inside a line on the staff and in a chart bar, at
// the head of the first printed line, and in the head bar on screen; in the metres of lead sheets,
// each laid out in another note style (the signature's face is its own, whatever the notes are
// drawn in).
TEST_F(InkAudit, TimeSignatureSlashesClearOfTheirDigits)
{
    const Metre metres[] = {{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {2, 2}, {3, 8}, {6, 8}, {9, 8}, {12, 8}, {7, 8}};
    const NoteStyle styles[] = {NoteStyle::sebastian, NoteStyle::bravura, NoteStyle::petaluma, NoteStyle::ovals};
    // The song begins in 4/4 (3/4 where the metre asked is 4/4) and changes to the metre at bar 4.
    const auto firstOf = [](Metre m) { return m.num == 4 && m.den == 4 ? Metre{3, 4} : Metre{4, 4}; };
    const auto changeAt3 = [&](Metre m) {
        return [m, first = firstOf(m)](int i, Bar& bar) {
            const Metre here = i >= 3 ? m : first;
            bar.chordBars = {chord(0.0, beatsOf(here), "Cmaj7")};
            bar.notes = {note(0.0, beatsOf(here), 67)};
            if (i == 3) {
                bar.timeSigNum = m.num;
                bar.timeSigDen = m.den;
            }
        };
    };
    struct Place {
        Setting setting;
        bool inLine;  // else the song's own signature at the sheet's head
        Kind slash;
        Kind digits;
    };
    const Place places[] = {
        {{"mode B", SongModus::modeB, true, true, 8}, true, Kind::timeSigSlash, Kind::timeSigDigits},
        {{"mode B", SongModus::modeB, true, false, 8}, true, Kind::timeSigSlash, Kind::timeSigDigits},
        {{"mode A with notes", SongModus::modeA, true, true, 8}, true, Kind::timeSigSlash, Kind::timeSigDigits},
        {{"mode A with notes", SongModus::modeA, true, false, 8}, true, Kind::timeSigSlash, Kind::timeSigDigits},
        {{"mode A", SongModus::modeA, false, true, 8}, true, Kind::timeSigSlash, Kind::timeSigDigits},
        {{"mode A", SongModus::modeA, false, false, 8}, true, Kind::timeSigSlash, Kind::timeSigDigits},
        {{"mode B", SongModus::modeB, true, true, 8}, false, Kind::headerTimeSigSlash, Kind::headerTimeSigDigits},
        {{"mode A", SongModus::modeA, false, true, 8}, false, Kind::headerTimeSigSlash, Kind::headerTimeSigDigits},
        {{"mode B", SongModus::modeB, true, false, 8}, false, Kind::headBarSlash, Kind::headBar},
        {{"mode A", SongModus::modeA, false, false, 8}, false, Kind::headBarSlash, Kind::headBar},
    };
    for (size_t k = 0; k < std::size(metres); ++k) {
        const Metre m = metres[k];
        const NoteStyle style = styles[k % std::size(styles)];
        const Song inLine = plainSong(0, 0, firstOf(m), 8, changeAt3(m));
        const Song atHead = plainSong(2, 0, m, 8, [](int, Bar&) {});
        for (const Place& place : places) {
            SCOPED_TRACE(std::to_string(m.num) + "/" + std::to_string(m.den) + ", " + settingName(place.setting) +
                         (place.inLine ? ", inside a line" : ", at the sheet's head"));
            const LaidOut l = laidOut(place.inLine ? inLine : atHead, place.setting, style, metrics_);
            const std::optional<double> gap = leastGap(l.items, place.slash, place.digits);
            ASSERT_TRUE(gap) << "no " << nameOf(place.slash) << " or no " << nameOf(place.digits);
            EXPECT_GE(*gap, 1.0) << nameOf(place.slash) << " and " << nameOf(place.digits);
        }
    }
}

// Every signature the steps of the signature dialogs reach (numerators 1 to 32 over 1 to 16) and a
// file may bring (over 32), at each size the sheet draws one: its slash clear of its digits.
TEST_F(InkAudit, EverySignatureKeepsItsSlashClearOfItsDigits)
{
    const std::pair<const char*, double> sizes[] = {
        {"on screen", timeSigDigitSize(1.0)},
        {"on paper", timeSigDigitSize(1.5)},
        {"in a printed chart bar", ChartBarLayout::kTimeSigSize},
        {"at a printed line's head", PrintHeaderLayout::kTimeSigSize},
        {"in the head bar", HeadBarLayout::kTimeSigSize},
    };
    for (const auto& [where, size] : sizes) {
        std::ostringstream tight;
        int count = 0;
        for (const int den : {1, 2, 4, 8, 16, 32})
            for (int num = 1; num <= 32; ++num) {
                ink_boxes::InkPieces device;
                Inventory inv(device);
                SmuflTimeSignatureLook look;
                look.numerator = num;
                look.denominator = den;
                look.size = size;
                inv.add(Kind::timeSigDigits, 0, -1, [&](QPainter& p) { look.paint(p, QPointF(10.0, 10.0)); },
                        Kind::timeSigSlash);
                const std::optional<double> gap = leastGap(inv.finish(), Kind::timeSigSlash, Kind::timeSigDigits);
                ASSERT_TRUE(gap) << num << "/" << den << " drew no slash or no digits";
                if (*gap < 1.0) {
                    ++count;
                    tight << " " << num << "/" << den << " (" << std::round(*gap * 100.0) / 100.0 << ")";
                }
            }
        EXPECT_EQ(count, 0) << where << ", size " << size << ": slashes nearer their digits than 1:" << tight.str();
    }
}

// Endings at repeat signs in four keys, metres and note styles, the lead sheets imported and
// multi-bar rests with signs at their ends, in every display mode and density, on paper and on screen: nothing drawn on anything else but for the
// pairs the list above allows, and on paper nothing where a page may end between two lines.
TEST_F(InkAudit, EndingsAtRepeatsAndImportedLeadSheetsOnEveryPage)
{
    std::vector<SongCase> songs = endingsSongs();
    for (const char* file : kLeadSheetFiles)
        songs.push_back({file, importedSong(QString::fromLatin1(file) + QStringLiteral(".musicxml"))});
    songs.push_back({"multi-bar rests with signs at their ends", restsWithSignsSong()});
    for (const SongCase& c : songs)
        ASSERT_GE(c.song.bars.size(), 12u) << c.name;
    // Tuplets the import had to move onto the grid: triplets inside fifteen sixteenths in the time of
    // four quarters, and a final bar.
    songs.push_back({"nested tuplets", importedSong(QStringLiteral("../musicxml/nested_tuplets.musicxml"))});
    const std::vector<Setting> settings = everySetting();
    Findings findings;
    int multiPage = 0;
    for (const SongCase& c : songs) {
        for (const Setting& s : settings) {
            const LaidOut l = laidOut(c.song, s, c.style, metrics_);
            findings.take(c.name, s, *l.page, l.items);
            if (!s.print)
                continue;
            // A page holds some 1790 units of the sheet.
            multiPage += l.page->rect().height() > 1800.0 ? 1 : 0;
            for (const Item* item : itemsAcrossPageCuts(*l.page, l.items))
                findings.takeAcrossPageEnd(c.name, s, *item);
        }
    }
    // Prints of several pages are among them (the long song's at every density).
    EXPECT_GE(multiPage, 12);
    std::string report;
    const size_t total = findings.report("endings and imported lead sheets, " + std::to_string(songs.size()) +
                                             " songs x " + std::to_string(settings.size()) + " settings (" +
                                             std::to_string(multiPage) + " prints of several pages) = ",
                                         "INK_AUDIT_DUMP", report, std::ios::app);
    EXPECT_EQ(total, 0u) << findings.layouts << " layouts; overlaps by kind:" << report;
    findings.expectExcusedWithinCeiling();
}

// What the widened audit found, each as a row asking the least room between the two kinds' ink.
TEST_F(InkAudit, EndingsAndImportedCasesAreClear)
{
    const Setting printChart4{"mode A", SongModus::modeA, false, true, 4};
    const Setting printChart8{"mode A", SongModus::modeA, false, true, 8};
    const Setting printChart6{"mode A", SongModus::modeA, false, true, 6};
    const Song endings = endingsSong(0, 0, {4, 4}, 1);
    const Song endingsIn34 = endingsSong(0, 3, {3, 4}, 2);
    const Setting screenB4{"mode B", SongModus::modeB, true, false, 4};
    const Setting screenChart4{"mode A", SongModus::modeA, false, false, 4};
    const Setting printB8{"mode B", SongModus::modeB, true, true, 8};
    const Setting printA8{"mode A with notes", SongModus::modeA, true, true, 8};
    const Setting screenB8{"mode B", SongModus::modeB, true, false, 8};
    // From the fourth bar on another metre, its note on the staff's lowest line, level with the
    // denominator.
    const auto metreFrom3 = [](Metre m) {
        return [m](int i, Bar& bar) {
            if (i == 3) {
                bar.timeSigNum = m.num;
                bar.timeSigDen = m.den;
            }
            if (i >= 3) {
                bar.chordBars = {chord(0.0, beatsOf(m), "Cmaj7")};
                bar.notes = {note(0.0, beatsOf(m), 64)};
            }
        };
    };
    const Setting screenA8{"mode A with notes", SongModus::modeA, true, false, 8};
    const Setting printB4{"mode B", SongModus::modeB, true, true, 4};
    const Song tuplets = importedSong(QStringLiteral("tuplets.musicxml"));
    const Song longSong = importedSong(QStringLiteral("long_song.musicxml"));
    const Song popSong = importedSong(QStringLiteral("pop_song.musicxml"));
    const Song endingsIn128 = endingsSong(0, 6, {12, 8}, 4);
    // In 12/8 a dotted half and two dotted quarters, the last tied to the next bar's dotted quarter
    // of the same pitch: on the middle line its dot stands in the space above, in a space beside it.
    const auto tiedDotted = [](int pitch) {
        return plainSong(0, 0, {12, 8}, 8, [pitch](int, Bar& bar) {
            bar.notes = {note(0.0, 3.0, pitch), note(3.0, 1.5, pitch), note(4.5, 1.5, pitch)};
            bar.notes.back().bowToNext = BowToNext::tie;
        });
    };
    // Bars of notes without chords: the chord row shows its empty slots' outlines.
    const Song unnamed = plainSong(0, 0, {4, 4}, 8, [](int, Bar& bar) { bar.chordBars.clear(); });
    const std::vector<ClearCase> cases = {
        {"mode A, 4 a line: endings closing at repeat ends and back-to-back repeats, and opening after them, clear "
         "of the repeat signs' flags",
         endings, printChart4, Kind::volta, Kind::repeatFlag, 1.5},
        {"mode A, 8 a line: the same", endings, printChart8, Kind::volta, Kind::repeatFlag, 1.5},
        {"mode A, 6 a line, in 3/4: the same", endingsIn34, printChart6, Kind::volta, Kind::repeatFlag, 1.5,
         NoteStyle::bravura},
        {"mode B on screen: the own-notes hint clear of an empty chord slot's outline", unnamed, screenB4,
         Kind::notesHint, Kind::chordName, 1.0},
        {"mode A on screen: the same", unnamed, screenChart4, Kind::notesHint, Kind::chordName, 1.0},
        {"mode B, 3/16 inside a line: the first note clear of the denominator, wider than the numerator",
         plainSong(0, 0, {4, 4}, 8, metreFrom3({3, 16})), printB8, Kind::timeSig, Kind::head, 2.0},
        {"mode A with notes, 5/16 inside a line: the same", plainSong(0, 0, {4, 4}, 8, metreFrom3({5, 16})), printA8,
         Kind::timeSig, Kind::head, 2.0},
        {"mode B on screen, 3/16 inside a line: the same", plainSong(0, 0, {4, 4}, 8, metreFrom3({3, 16})), screenB8,
         Kind::timeSig, Kind::head, 2.0},
        {"mode A with notes on screen, 8 a line: a triplet's lone eighth, its stem short under the chord beam, its "
         "flag clear of the next note's head",
         tuplets, screenA8, Kind::head, Kind::flag, 1.0},
        {"mode B, 4 a line: a triplet of high notes, its stems down, its 3 clear of the printed chord names above",
         tuplets, printB4, Kind::tupletNumeral, Kind::chordName, 0.5},
        {"mode B, the same: its bracket clear of them", tuplets, printB4, Kind::tupletBracket, Kind::chordName, 1.0},
        {"mode B on screen, 8 a line: its 3 clear of the chord beam", tuplets, screenB8, Kind::tupletNumeral,
         Kind::chordName, 1.0},
        {"mode A with notes, 8 a line: the first line's chord names with raised flats clear of the title above",
         tuplets, printA8, Kind::chordName, Kind::title, 2.0},
        {"mode A with notes, 2 a line, in 3/4: the same", endingsIn34,
         Setting{"mode A with notes", SongModus::modeA, true, true, 2}, Kind::chordName, Kind::title, 2.0,
         NoteStyle::bravura},
        {"mode B, 4 a line: a dotted quarter written as a quarter tied to an eighth beamed with stems down: the tie "
         "under the heads clear of the eighth's stem",
         longSong, printB4, Kind::stem, Kind::tie, 1.0},
        {"mode B on screen, 8 a line: the same", longSong, screenB8, Kind::stem, Kind::tie, 1.0},
        {"mode B, 4 a line: a note tied over the barline to one whose stem points down: the tie clear of that stem",
         popSong, printB4, Kind::stem, Kind::crossTie, 1.0},
        {"mode B, 4 a line, in 12/8 with oval heads: the same", endingsIn128, printB4, Kind::stem, Kind::crossTie, 1.0,
         NoteStyle::ovals},
        {"mode B, 8 a line, in 12/8 with oval heads, a line too narrow for its notes: the ledger line under a chord "
         "is the chord's, not that of the flagged note set over the chord, so its own notes keep clear of it",
         endingsIn128, printB8, Kind::ledger, Kind::flag, 0.5, NoteStyle::ovals, true},
        {"mode B, 4 a line, in 12/8 with oval heads: a dotted quarter on the middle line tied over the barline, the "
         "tie clear of its dot",
         tiedDotted(71), printB4, Kind::dot, Kind::crossTie, 1.0, NoteStyle::ovals},
        {"the same in a space", tiedDotted(72), printB4, Kind::dot, Kind::crossTie, 1.0, NoteStyle::ovals},
        {"the same under the middle line", tiedDotted(69), printB4, Kind::dot, Kind::crossTie, 1.0, NoteStyle::ovals},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LaidOut l = laidOut(c.song, c.setting, c.style, metrics_);
        const Crowding crowding = crowdedBars(*l.page, l.items);
        const std::optional<double> gap = leastGap(l.items, c.a, c.b, c.ofOneNote, &crowding);
        ASSERT_TRUE(gap) << "no " << nameOf(c.a) << " or no " << nameOf(c.b);
        EXPECT_GE(*gap, c.gap) << nameOf(c.a) << " and " << nameOf(c.b);
    }

    // An ending's hooks come down onto the barline beside them, their ink on its ink, or stand a
    // visible gap clear of it (of a repeat sign's): a hook a hair beside its barline reads as a jog in
    // the corner. Endings inside lines, at a line's start after a repeat end, and after repeat signs,
    // on paper, where the chart's barlines reach up to the endings.
    const Song jazz = importedSong(QStringLiteral("jazz_chart.musicxml"));
    for (const auto& [song, setting] : {std::pair{&endings, printChart4}, std::pair{&endings, printChart8},
                                        std::pair{&jazz, printChart4}, std::pair{&jazz, printChart8}}) {
        SCOPED_TRACE(settingName(setting));
        const LaidOut l = laidOut(*song, setting, NoteStyle::sebastian, metrics_);
        int hooks = 0;
        for (const Item& volta : l.items) {
            if (volta.kind != Kind::volta)
                continue;
            for (const QRectF& hook : volta.ink) {
                if (hook.height() < 3.0 * hook.width())
                    continue;
                // The nearest barline's ink level with the hook and within reach of it.
                std::optional<double> apart;
                for (const Item& line : l.items)
                    if (oneOf(line.kind, Kind::barline, Kind::frame))
                        for (const QRectF& r : line.ink) {
                            const double dx = std::max(hook.left() - r.right(), r.left() - hook.right());
                            const double dy = std::max(hook.top() - r.bottom(), r.top() - hook.bottom());
                            if (dy < 0.5 && dx < 4.0)
                                apart = apart ? std::min(*apart, dx) : dx;
                        }
                if (!apart)
                    continue;
                ++hooks;
                EXPECT_TRUE(*apart <= -0.25 || *apart >= 1.0)
                    << "a hook " << *apart << " beside its barline at " << ink_boxes::boxText(hook);
            }
        }
        EXPECT_GE(hooks, 4) << "endings' hooks beside barlines";
    }
}

// A printed bar of a single note under a long name and a short one after it, among bars of quarters
// at eight bars a line: the room the bar holds is the one the first name needs before the second
// name's place, so the long name prints at its size, in mode B and in mode A with notes.
TEST_F(InkAudit, APrintedBarHoldsTheRoomItsFirstNameNeedsBeforeTheNext)
{
    const struct {
        const char* name;
        SongModus mode;
        std::vector<ChordBar> chords;
    } cases[] = {
        {"mode B, a long name on the first beat, a short one on the second", SongModus::modeB,
         {chord(0.0, 1.0, "Ebmaj7(#11)/G"), chord(1.0, 3.0, "C")}},
        {"mode A with notes, a long name for two beats, a short one for two", SongModus::modeA,
         {chord(0.0, 2.0, "Bb7(#9,b13)"), chord(2.0, 2.0, "F")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Song song = plainSong(0, 0, {4, 4}, 8, [&](int i, Bar& bar) {
            if (i == 3) {
                bar.chordBars = c.chords;
                return;
            }
            bar.notes.clear();
            for (int k = 0; k < 4; ++k)
                bar.notes.push_back(note(k, 1.0, 64 + k));
        });
        const LaidOut l = laidOut(song, Setting{"print", c.mode, true, true, 8}, NoteStyle::sebastian, metrics_);
        ASSERT_FALSE(l.page->line(0)->geometry().notesCrowded);
        const std::optional<ChordRowView>& row = l.page->line(0)->bars()[3]->chordRow();
        ASSERT_TRUE(row);
        ASSERT_FALSE(row->segments.empty());
        EXPECT_EQ(row->segments.front().nameScale, 1.0);
        EXPECT_GE(row->segments.front().nameSqueeze, 0.5);
    }
}


// ---- Chord notes of real lead sheets ----

// The lead sheets as they are read: imported (File › Import keeps each bar's melody and draws the
// chords' notes where a bar has none) with their melodies, and in the chord-notes look, which shows
// every bar's chords as notes instead; and the songs of endings at repeat signs without their melody,
// which show their chords' notes as they stand.
struct RealChordNotesCase {
    SongCase song;
    bool chordNotesLook;
};

// The song with every bar's melody taken out: the bars draw their chords' notes.
Song withoutMelody(const Song& song)
{
    BarList bars;
    for (const BarPtr& bar : song.bars)
        bars.push_back(bar->copyShared({.notes = std::vector<Note>{}}));
    return song.copyWith({.bars = std::move(bars), .autoChordNotesMode = AutoChordNotesMode::triad});
}

std::vector<RealChordNotesCase> realChordNotesSongs()
{
    std::vector<RealChordNotesCase> out;
    for (const char* file : kLeadSheetFiles) {
        const Song song = importedSong(QString::fromLatin1(file) + QStringLiteral(".musicxml"));
        out.push_back({{std::string(file) + ", as imported", song}, false});
        out.push_back({{std::string(file) + ", chord-notes look", song}, true});
    }
    for (const SongCase& c : endingsSongs())
        out.push_back({{"endings without notes" + c.name.substr(std::string("endings").size()), withoutMelody(c.song),
                        c.style},
                       false});
    return out;
}

// Modes A with notes and B, at 4 and 8 bars a line, on paper and on screen, each chord voiced
// smoothly, in blocks and richly: nothing drawn on anything else but for the pairs the list above
// allows, and on paper nothing where a page may end between two lines.
TEST_F(InkAudit, ChordNotesOfRealLeadSheetsOnEveryPage)
{
    const std::vector<Setting> settings = settingsOf({"mode A with notes", "mode B"}, {4, 8});
    const std::pair<ChordVoicingStyle, const char*> voicings[] = {{ChordVoicingStyle::smooth, "smooth"},
                                                                  {ChordVoicingStyle::block, "block"},
                                                                  {ChordVoicingStyle::rich, "rich"}};
    Findings findings;
    for (const RealChordNotesCase& c : realChordNotesSongs())
        for (const auto& [voicing, voicingName] : voicings)
            for (const Setting& s : settings) {
                Song song = c.song.song;
                song.barsPerLine = s.barsPerLine;
                PageElement page(metrics_);
                showChordNotes(page, song, s, c.song.style, voicing, c.chordNotesLook);
                const std::string name = c.song.name + ", " + voicingName + " voicing";
                const std::vector<Item> items = inventoryOf(page, metrics_, c.song.style);
                findings.take(name, s, page, items);
                if (s.print)
                    for (const Item* item : itemsAcrossPageCuts(page, items))
                        findings.takeAcrossPageEnd(name, s, *item);
            }
    std::string report;
    const size_t total =
        findings.report("chord notes of real lead sheets: ", "REAL_CHORD_NOTES_AUDIT_DUMP", report);
    EXPECT_EQ(total, 0u) << findings.layouts << " layouts of chord notes; overlaps by kind:" << report;
    findings.expectExcusedWithinCeiling();
}

// What the chord notes of the real lead sheets ran into, each as a row asking the least room between
// the two kinds' ink, or for heads that no two of one chord lie on each other.
TEST_F(InkAudit, ChordNotesOfRealLeadSheetsCasesAreClear)
{
    const Setting printB4{"mode B", SongModus::modeB, true, true, 4};
    const Setting printB8{"mode B", SongModus::modeB, true, true, 8};
    const Setting screenB8{"mode B", SongModus::modeB, true, false, 8};
    const Setting printA4{"mode A with notes", SongModus::modeA, true, true, 4};
    const auto imported = [](const char* file) { return importedSong(QString::fromLatin1(file) + ".musicxml"); };
    const Song jazz = imported("jazz_chart");
    const Song pop = imported("pop_song");
    const Song tuplets = imported("tuplets");
    const Song longSong = imported("long_song");
    const Song endingsInC = withoutMelody(endingsSong(0, 0, {4, 4}, 1));
    const Song endingsIn68 = withoutMelody(endingsSong(4, 0, {6, 8}, 3));
    const Song endingsIn128 = withoutMelody(endingsSong(0, 6, {12, 8}, 4));
    const auto rich = ChordVoicingStyle::rich;
    const auto block = ChordVoicingStyle::block;
    const auto smooth = ChordVoicingStyle::smooth;
    const NoteStyle sebastian = NoteStyle::sebastian;
    const std::vector<ChordNotesRow> rows = {
        // The chord-notes look hides the melody: the bars are laid out as they are drawn, with their
        // chords' notes, so the rows under them begin below those notes' lowest ink.
        {"the look, long song: the lyrics clear of the chord notes' heads", longSong, printB4, Kind::lyric, Kind::head,
         2.0, sebastian, false, rich},
        {"the same: clear of their ledger lines", longSong, printB4, Kind::lyric, Kind::ledger, 2.0, sebastian, false,
         rich},
        {"the same: clear of their stems", longSong, printB4, Kind::lyric, Kind::stem, 2.0, sebastian, false, block},
        {"the same: clear of their ties", longSong, printB4, Kind::lyric, Kind::tie, 2.0, sebastian, false, smooth},
        {"the same: clear of their signs", longSong, printB4, Kind::lyric, Kind::accidental, 2.0, sebastian, false,
         rich},
        {"the look, pop song: the lyrics clear of the chord notes' heads", pop, printB4, Kind::lyric, Kind::head, 2.0,
         sebastian, false, rich},
        {"the look, jazz chart: a jump text clear of the chord notes' stems", jazz, printB8, Kind::jumpText,
         Kind::stem, 2.0, sebastian, false, block},
        {"the look, long song: a section label of the line below clear of the chord notes' heads", longSong, printB8,
         Kind::sectionLabel, Kind::head, 2.0, sebastian, false, rich},
        {"the look, tuplets: the chord names of the line below clear of the chord notes' heads", tuplets, printB4,
         Kind::chordName, Kind::head, 2.0, sebastian, false, rich},
        {"the look, jazz chart: a chord's heads at a bar's end clear of its barline", jazz, printB8, Kind::head,
         Kind::barline, 1.0, sebastian, false, smooth},
        {"the look, tuplets: a dotted chord's dots clear of its barline", tuplets, printB8, Kind::dot, Kind::barline,
         1.0, sebastian, false, smooth},
        {"the look, tuplets: two chords' ledger lines apart", tuplets, printB8, Kind::ledger, Kind::ledger, 0.5,
         sebastian, false, smooth},
        // Chords voiced below middle C reach lower than a stack from there: the jump text below them
        // on screen keeps clear of them too.
        {"the look on screen, jazz chart, chords voiced richly: a jump text clear of their heads", jazz, screenB8,
         Kind::jumpText, Kind::head, 2.0, sebastian, false, rich},
        // 13(♯11) with its eleventh holds D♭ and D between C and E♭: two columns cannot hold them apart.
        {"the look, jazz chart, 13(♯11) with its eleventh: no two heads of a chord on each other", jazz, printB4,
         Kind::head, Kind::head, 0.0, sebastian, true, block},
        {"the same on screen, voiced smoothly", jazz, screenB8, Kind::head, Kind::head, 0.0, sebastian, true, smooth},
        // A ledger line carries a head moved aside a little past it: the next chord's signs, and its
        // ledger lines, keep clear of that.
        {"chords without a melody, voiced richly: a ledger line past a head moved aside clear of the next chord's "
         "signs",
         endingsInC, printB8, Kind::ledger, Kind::accidental, 1.0, sebastian, false, rich, false},
        {"the same in 6/8 with four sharps, in Petaluma, 4 a line", endingsIn68, printB4, Kind::ledger,
         Kind::accidental, 1.0, NoteStyle::petaluma, false, rich, false},
        {"the look, jazz chart, voiced richly: the next chord's ledger line clear of that one", jazz, printB8,
         Kind::ledger, Kind::ledger, 0.5, sebastian, false, rich},
        // A line of 12/8 with six flats, its chords in blocks and some of them tied to themselves: the
        // line is too narrow for their ties' least length as well, which gives way before any ink
        // meets.
        {"chords without a melody in 12/8 with oval heads, 8 a line, in blocks: a dotted chord's dots clear of the "
         "next chord's signs",
         endingsIn128, printB8, Kind::dot, Kind::accidental, 0.5, NoteStyle::ovals, false, block, false},
        {"the same: clear of their bar's barlines", endingsIn128, printB8, Kind::dot, Kind::barline, 0.5,
         NoteStyle::ovals, false, block, false},
        {"the same: clear of a repeat sign's flags", endingsIn128, printB8, Kind::dot, Kind::repeatFlag, 0.5,
         NoteStyle::ovals, false, block, false},
    };
    DrawnPages pages(metrics_);
    for (const ChordNotesRow& c : rows) {
        SCOPED_TRACE(c.name);
        expectClear(c, pages.of(c));
    }

    // The melody the look hides draws no tie over a barline either (the jazz chart ties an A♭ over
    // the barline of bars 2 and 3).
    for (const Setting& s : {printB4, printA4, screenB8}) {
        SCOPED_TRACE(settingName(s));
        Song song = jazz;
        song.barsPerLine = s.barsPerLine;
        PageElement melody(metrics_);
        showChordNotes(melody, song, s, sebastian, smooth, false);
        const std::vector<Item> withMelody = inventoryOf(melody, metrics_, sebastian);
        ASSERT_GT(std::count_if(withMelody.begin(), withMelody.end(), [](const Item& i) { return i.kind == Kind::crossTie; }),
                  0);
        PageElement look(metrics_);
        showChordNotes(look, song, s, sebastian, smooth, true);
        const std::vector<Item> items = inventoryOf(look, metrics_, sebastian);
        EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const Item& i) { return i.kind == Kind::crossTie; }), 0);
    }
}

// ---- Triplets around the staff, and ties between chords ----

// A head that stands on a ledger line's height beside one (within a few heads of it) stands on that
// line, from its ink's left to its right: a line that stops short leaves the head floating beside it.
// The number of heads left so.
int headsOffTheirLedgerLines(const std::vector<Item>& items)
{
    int off = 0;
    for (const Item& head : items) {
        if (head.kind != Kind::head)
            continue;
        const double y = head.box.center().y();
        std::vector<std::pair<double, double>> lines;
        for (const Item& line : items)
            if (line.kind == Kind::ledger && line.bar == head.bar)
                for (const QRectF& r : line.ink)
                    if (r.top() - 0.5 <= y && y <= r.bottom() + 0.5 && r.right() > head.box.left() - 30.0 &&
                        r.left() < head.box.right() + 30.0)
                        lines.emplace_back(r.left(), r.right());
        if (lines.empty())
            continue;
        std::sort(lines.begin(), lines.end());
        // The lines at that height, end to end, from the head's left edge on.
        double reached = head.box.left();
        for (const auto& [from, to] : lines)
            if (from <= reached + 0.25)
                reached = std::max(reached, to);
        off += reached < head.box.right() - 0.25 ? 1 : 0;
    }
    return off;
}

// How far the end of a tie lies from the ink of the notes it joins, at most: the nearest head, stem,
// dot or sign beside that end of its bar (or, for a tie over a barline, of the bar after), as high as
// the end (within a staff space) or reaching there. An end beside no note (at a line's end) counts
// nothing.
double farthestTieEnd(const std::vector<Item>& items, double staffSpace, Kind kind = Kind::tie)
{
    double farthest = 0.0;
    for (const Item& tie : items) {
        if (tie.kind != kind)
            continue;
        // The strips at its two ends.
        const auto ends = std::minmax_element(tie.ink.begin(), tie.ink.end(),
                                              [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
        for (const bool leftEnd : {true, false}) {
            const QRectF& end = leftEnd ? *ends.first : *ends.second;
            const double x = leftEnd ? end.left() : end.right();
            std::optional<double> nearest;
            for (const Item& note : items) {
                if ((note.bar != tie.bar && (kind != Kind::crossTie || note.bar != tie.bar + 1)) ||
                    !oneOf(note.kind, Kind::head, Kind::stem, Kind::dot, Kind::accidental, Kind::flag))
                    continue;
                for (const QRectF& r : note.ink) {
                    if (r.bottom() < end.top() - staffSpace || r.top() > end.bottom() + staffSpace)
                        continue;
                    const double apart = leftEnd ? x - r.right() : r.left() - x;
                    if (leftEnd ? r.left() <= x : r.right() >= x)
                        nearest = std::min(nearest.value_or(apart), std::max(0.0, apart));
                }
            }
            farthest = std::max(farthest, nearest.value_or(0.0));
        }
    }
    return farthest;
}

// The ties over a barline that run over a head at their height: one that begins left of its own head.
int crossTiesOverHeads(const std::vector<Item>& items)
{
    int over = 0;
    for (const Item& tie : items) {
        if (tie.kind != Kind::crossTie)
            continue;
        for (const Item& head : items)
            if (head.kind == Kind::head && head.box.center().x() > tie.box.left() + 1.0 &&
                head.box.center().x() < tie.box.right() - 0.5 && head.box.bottom() > tie.box.top() &&
                head.box.top() < tie.box.bottom()) {
                ++over;
                break;
            }
    }
    return over;
}

// Triplets over, on and under the staff, beamed and not, their stems up and down, and chords sounding
// on from off the beat, their notes tied to notes of other values, as real lead sheets hold them.
TEST_F(InkAudit, TripletsAndTiedChordsAroundTheStaffAreClear)
{
    const Setting printB4{"mode B", SongModus::modeB, true, true, 4};
    const Setting printB8{"mode B", SongModus::modeB, true, true, 8};
    const Setting screenB8{"mode B", SongModus::modeB, true, false, 8};
    const Song around = importedSong(QStringLiteral("around_the_staff.musicxml"));
    // The brackets stand over the staff, clear of its lines (and so of what the notes draw in it).
    const std::vector<ClearCase> cases = {
        {"triplets over, on and under the staff: each bracket clear of the staff's top line", around, printB4,
         Kind::tupletBracket, Kind::staffLine, 1.0},
        {"the same: its 3 clear of it", around, printB4, Kind::tupletNumeral, Kind::staffLine, 1.0},
        {"the same on screen, 8 a line", around, screenB8, Kind::tupletBracket, Kind::staffLine, 1.0},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LaidOut l = laidOut(c.song, c.setting, c.style, metrics_);
        const Crowding crowding = crowdedBars(*l.page, l.items);
        const std::optional<double> gap = leastGap(l.items, c.a, c.b, c.ofOneNote, &crowding);
        ASSERT_TRUE(gap) << "no " << nameOf(c.a) << " or no " << nameOf(c.b);
        EXPECT_GE(*gap, c.gap) << nameOf(c.a) << " and " << nameOf(c.b);
    }

    // Ties of a chord whose seconds' heads are set aside begin and end at the chord's ink: in the
    // chord-notes look, a chord on a beat after the first sounding on in pieces of other values tied;
    // and a chord held from the middle of a bar over the barline into the next, in half notes.
    const Song heldOver = chordNotesInMetres(
        0, {4, 4}, {{{4, 4}, {chord(0, 2, "Cmaj7"), chord(2, 4, "Dadd9")}}, {{4, 4}, {chord(2, 2, "G")}}});
    struct TiedChords {
        const char* name;
        const Song* song;
        Kind ties;
        long least;  // more ties of that kind than this, so the bound is not met by none
    };
    for (const TiedChords& t : {TiedChords{"chord-notes look", &around, Kind::tie, 3},
                                TiedChords{"a chord held over a barline", &heldOver, Kind::crossTie, 2}})
        for (const Setting& s : {printB4, screenB8}) {
            SCOPED_TRACE(std::string(t.name) + ", " + settingName(s));
            Song song = *t.song;
            song.barsPerLine = s.barsPerLine;
            PageElement page(metrics_);
            showChordNotes(page, song, s, NoteStyle::sebastian, ChordVoicingStyle::smooth);
            const std::vector<Item> items = inventoryOf(page, metrics_, NoteStyle::sebastian);
            ASSERT_GT(std::count_if(items.begin(), items.end(), [&](const Item& i) { return i.kind == t.ties; }), t.least);
            EXPECT_LE(farthestTieEnd(items, 2.0 * kStaffStepPx * (s.print ? 1.5 : 1.0), t.ties), 2.0);
        }

    // A second under the staff with its stem up, B and C (the C set right of the stem, on its ledger
    // line), as a quarter chord and a half: the line carries the head set aside.
    const Song second = plainSong(0, 0, {4, 4}, 8, [](int, Bar& bar) {
        bar.notes = {note(0.0, 1.0, 59), note(0.0, 1.0, 60), note(1.0, 1.0, 64), note(2.0, 2.0, 59), note(2.0, 2.0, 60)};
    });
    for (const Setting& s : {printB4, screenB8}) {
        SCOPED_TRACE("a second under the staff, " + settingName(s));
        EXPECT_EQ(headsOffTheirLedgerLines(laidOut(second, s, NoteStyle::sebastian, metrics_).items), 0);
    }
    // A whole note's head on a ledger line, in a line too narrow for its notes (the audit's song in
    // three flats, bar 13, on screen at eight bars a line): the line reaches past its wide head too.
    EXPECT_EQ(headsOffTheirLedgerLines(laidOut(songOf(0, 3, {3, 4}, 4), screenB8, NoteStyle::sebastian, metrics_).items),
              0)
        << "a whole note on its ledger line";

    // Bars of 12/8 in sixteenths, each ending on a dotted eighth in a space tied over the barline, eight
    // to a line: too narrow for the tie to begin right of the dot, it begins no further left than its
    // head.
    const Song squeezed = plainSong(0, 0, {12, 8}, 8, [](int, Bar& bar) {
        bar.notes.clear();
        for (int k = 0; k < 21; ++k)
            bar.notes.push_back(note(k * 0.25, 0.25, k == 0 ? 72 : 64 + k % 5));
        bar.notes.push_back(note(5.25, 0.75, 72, BowToNext::tie));
    });
    const LaidOut l = laidOut(squeezed, printB8, NoteStyle::sebastian, metrics_);
    ASSERT_TRUE(l.page->line(0)->geometry().notesCrowded);
    ASSERT_GT(std::count_if(l.items.begin(), l.items.end(), [](const Item& i) { return i.kind == Kind::crossTie; }), 0);
    EXPECT_EQ(crossTiesOverHeads(l.items), 0) << "ties over barlines in a squeezed line";
}

// A triplet over notes high above the staff, its stems down, its bracket close over the heads: the
// staff stands low enough under the chord names that the bracket and its 3 keep clear of them, in
// quarters and beamed eighths, from two ledger lines up to the highest the entry reaches and past it,
// and a triplet leaping up from under the staff, its stems up and its bracket over the high note. The
// staff standing lower, the ties over its barlines still join their heads, and in print the staff
// of the line's header stays the bars' own.
TEST_F(InkAudit, TripletsOverHighNotesKeepClearOfTheChordNames)
{
    const Setting printB4{"mode B", SongModus::modeB, true, true, 4};
    const Setting printB8{"mode B", SongModus::modeB, true, true, 8};
    const Setting screenB8{"mode B", SongModus::modeB, true, false, 8};
    const Setting screenA8{"mode A with notes", SongModus::modeA, true, false, 8};
    const Setting printA4{"mode A with notes", SongModus::modeA, true, true, 4};
    // Quarter triplets over the first two beats, an eighth triplet on the third.
    const auto high = [](int low, int top, bool bass) {
        Song song = plainSong(0, 0, {4, 4}, 8, [low, top](int, Bar& bar) {
            bar.notes.clear();
            for (int k = 0; k < 3; ++k)
                bar.notes.push_back(triplet(note(k * 2.0 / 3.0, 2.0 / 3.0, k == 1 ? low : top), k));
            for (int k = 0; k < 3; ++k)
                bar.notes.push_back(triplet(note(2.0 + k / 3.0, 1.0 / 3.0, k == 0 ? low : top), k));
            bar.notes.push_back(note(3.0, 1.0, top, BowToNext::tie));
        });
        song.clef = bass ? Clef::bass : Clef::violin;
        return song;
    };
    struct Pitches {
        const char* name;
        int low;
        int top;
        bool bass = false;
    };
    for (const Pitches& p : {Pitches{"C#6", 85, 85}, Pitches{"D6", 86, 86}, Pitches{"E6", 88, 88},
                             Pitches{"G6, the highest the entry reaches", 91, 91}, Pitches{"A6", 93, 93},
                             Pitches{"from A3 up to C6, stems up", 57, 84},
                             Pitches{"F4 in the bass clef, where the treble has D6", 65, 65, true}}) {
        const Song song = high(p.low, p.top, p.bass);
        // B5 in the treble clef, D4 in the bass: as high as notes stand with the staff in its place.
        const Song b5 = high(p.bass ? 62 : 83, p.bass ? 62 : 83, p.bass);
        for (const auto& [setting, numeral, bracket] :
             {std::tuple{printB4, 0.5, 1.0}, std::tuple{printB8, 0.5, 1.0}, std::tuple{screenB8, 1.0, 1.0},
              std::tuple{printA4, 0.5, 1.0}, std::tuple{screenA8, 1.0, 1.0}}) {
            SCOPED_TRACE(std::string(p.name) + ", " + settingName(setting));
            const LaidOut l = laidOut(song, setting, NoteStyle::sebastian, metrics_);
            const Crowding crowding = crowdedBars(*l.page, l.items);
            for (const auto& [kind, least] : {std::pair{Kind::tupletNumeral, numeral}, std::pair{Kind::tupletBracket, bracket},
                                              std::pair{Kind::head, 1.0}, std::pair{Kind::ledger, 1.0}}) {
                const std::optional<double> gap = leastGap(l.items, kind, Kind::chordName, false, &crowding);
                // Mode A draws its notes on one line: no ledger lines there.
                ASSERT_TRUE(gap || kind == Kind::ledger) << "no " << nameOf(kind);
                if (gap)
                    EXPECT_GE(*gap, least) << nameOf(kind) << " and the chord names";
            }
            if (setting.mode != SongModus::modeB)
                continue;
            // The ties over the barlines lie by their heads as they do over B5, where the staff keeps its place.
            const double space = 2.0 * kStaffStepPx * (setting.print ? 1.5 : 1.0);
            ASSERT_GT(std::count_if(l.items.begin(), l.items.end(), [](const Item& i) { return i.kind == Kind::crossTie; }), 0);
            EXPECT_LE(farthestTieEnd(l.items, space, Kind::crossTie),
                      farthestTieEnd(laidOut(b5, setting, NoteStyle::sebastian, metrics_).items, space,
                                     Kind::crossTie) + 0.01);
            if (setting.print) {
                // The line's number stands beside its staff's top line as over B5.
                const auto numberOverStaff = [](const std::vector<Item>& items) {
                    std::optional<double> number;
                    std::optional<double> staff;
                    for (const Item& i : items)
                        for (const QRectF& r : i.ink) {
                            if (i.kind == Kind::barNumber && !number)
                                number = r.bottom();
                            if (i.kind == Kind::headerStaff)
                                staff = std::min(staff.value_or(r.top()), r.top());
                        }
                    return number && staff ? std::optional(*staff - *number) : std::nullopt;
                };
                const std::optional<double> numbered = numberOverStaff(l.items);
                ASSERT_TRUE(numbered) << "no bar number or no header staff";
                EXPECT_NEAR(*numbered, *numberOverStaff(laidOut(b5, setting, NoteStyle::sebastian, metrics_).items),
                            0.01);
                std::set<long> header;
                std::set<long> lines;
                for (const Item& i : l.items)
                    if (i.kind == Kind::headerStaff || (i.kind == Kind::staffLine && i.bar == 0))
                        for (const QRectF& r : i.ink)
                            (i.kind == Kind::headerStaff ? header : lines).insert(std::lround(r.center().y() * 10.0));
                EXPECT_EQ(header, lines) << "the header's staff lines and the first bar's";
            }
        }
    }
}

}  // namespace

}  // namespace ink_audit_test
