// One MusicXML measure read as a lead-sheet bar: voice 1 of the melody staff (the top note of a chord),
// chord symbols on a sixteenth grid, lyrics, barline, endings and the marks of directions.

#include "io/musicxml_harmony.h"
#include "io/musicxml_import.h"
#include "io/musicxml_reading.h"
#include "io/musicxml_scan.h"
#include "io/musicxml_spelling.h"
#include "model/chord_bar.h"
#include "model/chord_tones.h"
#include "model/note.h"
#include "model/staff_spelling.h"
#include "model/value_ranges.h"

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace rd = musicxml_read;

constexpr double kGrid = 0.25;
constexpr double kShortestNote = 0.2499;
// A triplet note keeps its exact place, and it and a chord keep their lengths down to the shortest a
// song holds (a 64th triplet), as a song file is read: what is shorter is no note and no chord.
constexpr double kShortestTripletNote = VrnValueRanges::kShortestLength;
constexpr double kShortestChord = VrnValueRanges::kShortestLength;
// Two notes closer than this follow each other: what sums of a file's durations leave over.
constexpr double kTouch = 1e-9;
constexpr int kVerses = 4;

double snapTo(double x, double barLength)
{
    return std::clamp(std::round(x / kGrid) * kGrid, 0.0, barLength);
}

// Whether a triplet note can keep its exact place: its triplet starts on the sixteenth grid and it is
// written as a note value from a sixty-fourth to a whole, as the sheet writes a song's triplets. A
// triplet inside another tuplet is neither, and moves onto the grid with the plain notes around it
// (kept exact, it would stand over them).
bool keepsTripletPlace(const Note& n)
{
    constexpr double kOff = 1e-6;
    const double groupStart = n.startBeat - n.tupletIndex.value_or(0) * n.lengthBeats;
    const double sixteenths = groupStart / kGrid;
    if (groupStart < -kOff || std::abs(sixteenths - std::round(sixteenths)) > kOff)
        return false;
    // The written value in sixty-fourths (a sixteenth of a beat): 1, 2, 4 … 64.
    const double written = n.lengthBeats * 1.5 * 16.0;
    const double whole = std::round(written);
    return std::abs(written - whole) < kOff && whole >= 1.0 && whole <= 64.0 &&
           (static_cast<int>(whole) & (static_cast<int>(whole) - 1)) == 0;
}

// Duration units of the element in beats; a negative duration, which no file may hold, counts as 0.
double durBeats(const pugi::xml_node& element, int divisions)
{
    const int units = rd::integerValue(element.child("duration")).value_or(0);
    return std::max(units, 0) / static_cast<double>(divisions);
}

bool inMidiRange(int pitch) { return pitch >= VrnValueRanges::kLowestPitch && pitch <= VrnValueRanges::kHighestPitch; }

double unitsInBeats(const pugi::xml_node& duration, int divisions)
{
    const int units = rd::integerValue(duration).value_or(0);
    return std::max(units, 0) / static_cast<double>(divisions);
}

// Whether `tie` or one of the "tie" siblings after it is of that type (of any type for none).
bool hasTieFrom(pugi::xml_node tie, const char* type)
{
    for (; rd::isNode(tie); tie = tie.next_sibling("tie")) {
        if (!type || rd::attributeIs(tie, "type", type))
            return true;
    }
    return false;
}

bool hasTieOfType(const pugi::xml_node& note, const char* type) { return hasTieFrom(note.child("tie"), type); }

// Whether the element's text (as musicxml_read::text gives it) is `expected`.
bool textEquals(const pugi::xml_node& element, const QString& expected)
{
    if (const std::optional<std::string_view> v = rd::asciiText(element))
        return expected == QLatin1String(v->data(), static_cast<qsizetype>(v->size()));
    return rd::text(element) == expected;
}

// The step's one letter, upper case; 0 for an absent step and any other text.
char16_t stepLetter(const pugi::xml_node& stepElement)
{
    if (const std::optional<std::string_view> step = rd::asciiText(stepElement)) {
        if (step->size() == 1)
            return static_cast<char16_t>(step->front() >= 'a' && step->front() <= 'z' ? step->front() - 'a' + 'A'
                                                                                      : step->front());
        return 0;
    }
    const QString text = rd::text(stepElement);
    return text.size() == 1 ? text[0].toUpper().unicode() : char16_t(0);
}

// A pitch's alteration in whole semitones, and whether the file wrote it so. A file may write any
// decimal ("1.0" for a sharp, "0.5" for a quarter tone); a key holds whole semitones only, so a
// fraction goes to the nearest one, a half towards the letter written. Absent or no number: 0.
struct Alteration {
    int semitones = 0;
    bool whole = true;
};

Alteration alterationOf(const pugi::xml_node& alter)
{
    if (const std::optional<int> plain = rd::integerValue(alter))
        return {*plain, true};
    const std::optional<double> written = rd::realValue(alter);
    if (!written || !std::isfinite(*written))
        return {};
    // Far past any key: the pitch is held to MIDI's keys afterwards all the same.
    const double held = std::clamp(*written, -1000.0, 1000.0);
    const double semitones = std::ceil(std::abs(held) - 0.5);
    return {static_cast<int>(held < 0 ? -semitones : semitones), held == std::trunc(held)};
}

// How the file spells a pitch: its step and alter elements; a step that is no letter of the scale
// counts as C, as it does for the pitch.
FileSpelling spellingOfFile(const pugi::xml_node& step, const pugi::xml_node& alter)
{
    char16_t letter = stepLetter(step);
    if (letter < u'A' || letter > u'G')
        letter = u'C';
    return FileSpelling{static_cast<char>(letter), alterationOf(alter).semitones};
}

}  // namespace

int MusicXmlImport::pitchToMidi(const pugi::xml_node& pitch)
{
    const auto [step, alter, octave] = rd::children(pitch, std::array<const char*, 3>{"step", "alter", "octave"});
    return pitchToMidi(step, alter, octave);
}

int MusicXmlImport::pitchToMidi(const pugi::xml_node& stepElement, const pugi::xml_node& alterElement,
                                const pugi::xml_node& octaveElement)
{
    const char16_t letter = stepLetter(stepElement);
    int semitone = 0;
    switch (letter) {
    case u'D': semitone = 2; break;
    case u'E': semitone = 4; break;
    case u'F': semitone = 5; break;
    case u'G': semitone = 7; break;
    case u'A': semitone = 9; break;
    case u'B': semitone = 11; break;
    default: break;
    }
    const long long alter = alterationOf(alterElement).semitones;
    const long long octave = rd::integerValue(octaveElement).value_or(4);
    // In 64 bits: an octave of two billion gives a number far outside MIDI, not an overflow.
    const long long midi = (octave + 1) * 12 + semitone + alter;
    return static_cast<int>(std::clamp<long long>(midi, std::numeric_limits<int>::min() / 2,
                                                  std::numeric_limits<int>::max() / 2));
}

bool MusicXmlImport::istAkkordAusschrift(const std::vector<int>& midi, const std::optional<QString>& chord)
{
    if (!chord || midi.size() < 3)
        return false;
    const std::optional<std::vector<int>> tones = ChordTones::tones(*chord);
    if (!tones || tones->empty())
        return false;
    std::vector<int> classes = *tones;
    if (const std::optional<int> bass = ChordTones::bass(*chord))
        classes.push_back(*bass);
    if (const std::optional<int> root = ChordTones::root(*chord))
        classes.push_back(*root);
    return std::all_of(midi.begin(), midi.end(), [&classes](int m) {
        const int pc = ((m % 12) + 12) % 12;
        return std::find(classes.begin(), classes.end(), pc) != classes.end();
    });
}

std::optional<JumpInstruction> MusicXmlImport::jumpFromLabel(const QString& text)
{
    static const std::array<std::pair<const char*, JumpInstruction>, 7> kJumps{{
        {"D.C.", JumpInstruction::dc},
        {"D.C. al Fine", JumpInstruction::dcAlFine},
        {"D.C. al Coda", JumpInstruction::dcAlCoda},
        {"D.S.", JumpInstruction::ds},
        {"D.S. al Fine", JumpInstruction::dsAlFine},
        {"D.S. al Coda", JumpInstruction::dsAlCoda},
        {"To Coda", JumpInstruction::toCoda},
    }};
    const QString trimmed = text.trimmed();
    for (const auto& [words, jump] : kJumps) {
        if (trimmed == QLatin1String(words))
            return jump;
    }
    return std::nullopt;
}

MusicXmlImport::MeasureResult MusicXmlImport::parseMeasure(const pugi::xml_node& measure, int divisions,
                                                           const std::optional<QString>& melodyStaff,
                                                           double barLength, bool preferFlats,
                                                           std::optional<std::span<const Lyric>> lyrics,
                                                           const musicxml_read::MeasureScan* scan,
                                                           MusicXmlHarmony::Known* knownChords,
                                                           const std::optional<TiedNote>& tiedOver, bool pickup)
{
    divisions = std::max(divisions, 1);

    // The measure's children by kind, and each note's children, as the document walk found them or
    // found here.
    std::optional<rd::MeasureScanner> ownScan;
    const rd::MeasureScan scanned = scan ? *scan : ownScan.emplace(rd::MeasureScanner::of(measure)).measure(0);
    const std::span<const rd::MeasureChild> items = scanned.children;
    using Kind = rd::ChildKind;
    // The working lists of one measure live on the stack (more than a usual measure needs; a larger one
    // goes on to the heap): a measure would else cost a few allocations before its bar.
    std::array<std::byte, 4096> scratch;
    std::pmr::monotonic_buffer_resource arena(scratch.data(), scratch.size());

    // Stage 1: chord groups, a note without "chord" followed by the notes that carry one, by the item
    // index of their first note. Only groups of two or more notes are kept, in the order of the items.
    std::vector<std::pair<int, std::vector<pugi::xml_node>>> groups;
    {
        int current = -1;
        for (int k = 0; k < static_cast<int>(items.size()); ++k) {
            const rd::MeasureChild& item = items[static_cast<size_t>(k)];
            if (item.kind != Kind::note)
                continue;
            if (!rd::isNode(scanned.notes[item.index].chord)) {
                current = k;
                continue;
            }
            if (current < 0)
                continue;
            if (groups.empty() || groups.back().first != current)
                groups.push_back({current, {items[static_cast<size_t>(current)].node}});
            groups.back().second.push_back(item.node);
        }
    }
    const auto groupAt = [&groups](int k) {
        const auto at = std::lower_bound(groups.begin(), groups.end(), k,
                                         [](const auto& group, int index) { return group.first < index; });
        return at != groups.end() && at->first == k ? at : groups.end();
    };

    // Stage 2: the walk.
    double position = 0.0;
    std::pmr::vector<Note> notes(&arena);
    notes.reserve(items.size());
    std::pmr::vector<std::optional<FileSpelling>> spellings(&arena);
    spellings.reserve(items.size());
    // Whether each note's alteration was read on the nearest key.
    std::pmr::vector<bool> quarterTones(&arena);
    quarterTones.reserve(items.size());
    MusicXmlLosses losses;
    std::pmr::vector<std::pair<QString, double>> harmonies(&arena);
    harmonies.reserve(scanned.harmonies.size());
    int tripletCounter = 0;
    // How far the measure's notes and forwards reach, in any voice or staff: how long it really is.
    double reached = 0.0;
    for (int k = 0; k < static_cast<int>(items.size()); ++k) {
        reached = std::max(reached, position);
        const rd::MeasureChild& item = items[static_cast<size_t>(k)];
        const pugi::xml_node& c = item.node;
        if (item.kind == Kind::backup) {
            position = std::max(0.0, position - durBeats(c, divisions));
        } else if (item.kind == Kind::forward) {
            position += durBeats(c, divisions);
        } else if (item.kind == Kind::harmony) {
            const MusicXmlHarmony::Parts& parts = scanned.harmonies[item.index];
            std::optional<QString> chord = MusicXmlHarmony::read(parts, knownChords);
            if (!chord || chord->isEmpty())
                continue;
            double at = position;
            if (const std::optional<double> offset = rd::realValue(parts.offset))
                at += *offset / divisions;
            harmonies.emplace_back(std::move(*chord), at);
        } else if (item.kind == Kind::note) {
            const rd::NoteParts& parts = scanned.notes[item.index];
            // A chord member sounds with the note before it and takes no time of its own.
            if (rd::isNode(parts.chord))
                continue;
            const double d = unitsInBeats(parts.duration, divisions);
            const bool rest = rd::isNode(parts.rest);
            const bool unpitched = rd::isNode(parts.unpitched);
            const pugi::xml_node notehead = parts.notehead;
            // What the file prints: a cue note, a rhythm slash and a note it hides are no melody notes.
            const bool visible = !unpitched && !rd::isNode(parts.cue) &&
                                 !(rd::isNode(notehead) && rd::text(notehead).toLower() == QStringLiteral("slash")) &&
                                 !rd::attributeIs(c, "print-object", "no");
            // A grace note takes no time of the bar, and a lead sheet has no place for one: one the file
            // prints with a pitch is lost, also where the melody's voice writes it on another staff.
            const bool graceLost = rd::isNode(parts.grace) && visible && !rest && rd::isNode(parts.pitch);
            const bool melodyVoice = !rd::isNode(parts.voice) || rd::textIs(parts.voice, "1");
            // Another voice or staff is not read, but its notes take their time all the same: a chord
            // symbol written between the notes of the second staff stands where that staff has got to.
            if (!melodyVoice || (melodyStaff && rd::isNode(parts.staff) && !textEquals(parts.staff, *melodyStaff))) {
                if (melodyVoice && graceLost)
                    ++losses.graceNotes;
                position += d;
                continue;
            }
            std::optional<int> pitch;
            // The step and alter elements the pitch was read from: the top note's for a chord.
            pugi::xml_node pitchStep;
            pugi::xml_node pitchAlter;
            if (!rest && !unpitched && rd::isNode(parts.pitch)) {
                pitch = pitchToMidi(parts.step, parts.alter, parts.octave);
                pitchStep = parts.step;
                pitchAlter = parts.alter;
            }

            std::optional<int> tupletRatio;
            std::optional<int> tupletIndex;
            if (rd::isNode(parts.timeModification) && rd::integerValue(parts.timeModification.child("actual-notes")) == 3) {
                const pugi::xml_node notations = parts.notations;
                bool stop = false;
                for (pugi::xml_node t = notations.child("tuplet"); t; t = t.next_sibling("tuplet")) {
                    if (rd::attributeIs(t, "type", "start"))
                        tripletCounter = 0;
                    if (rd::attributeIs(t, "type", "stop"))
                        stop = true;
                }
                tupletRatio = 3;
                tupletIndex = tripletCounter;
                tripletCounter = stop ? 0 : (tripletCounter + 1) % 3;
            }
            bool tie = hasTieFrom(parts.tie, "start");

            bool adds = visible;
            if (rd::isNode(parts.grace)) {
                if (graceLost)
                    ++losses.graceNotes;
                adds = false;
            }
            if (adds) {
                if (const auto group = groupAt(k); group != groups.end()) {
                    std::vector<int> midi;
                    std::optional<int> top;
                    std::optional<pugi::xml_node> topNote;
                    bool tied = false;
                    for (const pugi::xml_node& member : group->second) {
                        tied = tied || hasTieOfType(member, nullptr);
                        if (!member.child("pitch"))
                            continue;
                        const int m = pitchToMidi(member.child("pitch"));
                        // A pitch outside MIDI's keys is no pitch here either.
                        if (!inMidiRange(m))
                            continue;
                        midi.push_back(m);
                        if (!top || m > *top) {
                            top = m;
                            topNote = member;
                        }
                    }
                    const std::optional<QString> before =
                        harmonies.empty() ? std::nullopt : std::optional<QString>(harmonies.back().first);
                    if (midi.empty() || (!tied && istAkkordAusschrift(midi, before))) {
                        adds = false;
                    } else {
                        pitch = top;
                        const pugi::xml_node topPitch = topNote->child("pitch");
                        pitchStep = topPitch.child("step");
                        pitchAlter = topPitch.child("alter");
                        tie = hasTieOfType(*topNote, "start");
                    }
                }
            }
            // A pitch outside MIDI's keys never reaches playback or the staff.
            if (adds && pitch && !inMidiRange(*pitch))
                adds = false;
            if (adds) {
                Note n;
                n.startBeat = position;
                n.lengthBeats = d;
                n.isRest = rest;
                n.pitchMidi = rest ? std::nullopt : pitch;
                n.bowToNext = tie ? BowToNext::tie : BowToNext::none;
                n.tupletRatio = tupletRatio;
                n.tupletIndex = tupletIndex;
                notes.push_back(n);
                spellings.push_back(n.pitchMidi ? std::optional(spellingOfFile(pitchStep, pitchAlter)) : std::nullopt);
                quarterTones.push_back(n.pitchMidi && !alterationOf(pitchAlter).whole);
            }
            position += d;
        }
    }

    reached = std::max(reached, position);

    // A pickup is a bar of its own in the song, whose beats before the pickup stay empty: its notes
    // and chords end where the bar ends, so that they sound and stand before the next downbeat. Any
    // other measure shorter than its time signature is a whole bar of the song as well, whose rests
    // after its notes the file does not have.
    if (!pickup && reached > 0.0 && barLength - reached > kShortestChord)
        ++losses.incompleteBars;
    if (pickup && reached > 0.0 && barLength - reached > kShortestChord) {
        const double rests = barLength - reached;
        for (Note& n : notes)
            n.startBeat += rests;
        for (auto& harmony : harmonies)
            harmony.second += rests;
    }

    // Stage 3: notes to the sixteenth grid; triplets as the sheet writes them keep their exact places
    // inside the bar.
    struct Placed {
        Note note;
        size_t read;  // its index among the notes read
    };
    std::pmr::vector<Placed> placed(&arena);
    placed.reserve(notes.size());
    // A note that sounds and is left out: past the bar's end, or too short for a slot of its own.
    const auto leftOut = [&losses, barLength](const Note& n, double shortest) {
        if (n.isRest || !n.pitchMidi)
            return;
        // A note long enough for a slot is left out only where the bar has no slot left for it.
        if (n.startBeat >= barLength || n.lengthBeats >= shortest)
            ++losses.notesPastBarEnd;
        else
            ++losses.shortNotes;
    };
    // A triplet keeps its places as a whole, its notes each of one value in the slots of one start; any
    // other (a quarter and an eighth, a triplet off the grid or inside another tuplet) moves onto the
    // grid. A triplet's notes follow each other, and the next triplet starts its count again.
    std::pmr::vector<bool> exact(notes.size(), false, &arena);
    for (size_t first = 0; first < notes.size();) {
        size_t last = first + 1;
        if (notes[first].tupletRatio) {
            while (last < notes.size() && notes[last].tupletRatio &&
                   notes[last].tupletIndex.value_or(0) > notes[last - 1].tupletIndex.value_or(0))
                ++last;
            const Note& lead = notes[first];
            const double groupStart = lead.startBeat - lead.tupletIndex.value_or(0) * lead.lengthBeats;
            const bool whole = std::all_of(notes.begin() + first, notes.begin() + last, [&](const Note& n) {
                return keepsTripletPlace(n) && std::abs(n.lengthBeats - lead.lengthBeats) < 1e-6 &&
                       std::abs(n.startBeat - n.tupletIndex.value_or(0) * n.lengthBeats - groupStart) < 1e-6;
            });
            std::fill(exact.begin() + first, exact.begin() + last, whole);
        }
        first = last;
    }
    for (size_t k = 0; k < notes.size(); ++k) {
        Note n = notes[k];
        if (!exact[k]) {
            n.tupletRatio.reset();
            n.tupletIndex.reset();
        }
        if (n.tupletRatio) {
            const double end = std::min(n.startBeat + n.lengthBeats, barLength);
            if (n.startBeat >= barLength || end - n.startBeat < kShortestTripletNote) {
                leftOut(n, kShortestTripletNote);
                continue;
            }
            n.lengthBeats = end - n.startBeat;
        } else {
            const double start = snapTo(n.startBeat, barLength);
            const double end = snapTo(n.startBeat + n.lengthBeats, barLength);
            if (end - start < kShortestNote) {
                leftOut(n, kShortestNote);
                continue;
            }
            n.startBeat = start;
            n.lengthBeats = end - start;
        }
        placed.push_back({n, k});
    }

    // One note at a time: where the voice read writes notes over each other (a second layer after a
    // backup, a triplet off its own place), the note that starts first stays and the others are left
    // out. A rest under a sounding note is silence the note fills, and goes first.
    const auto earlierNote = [](const Placed& a, const Placed& b) { return a.note.startBeat < b.note.startBeat; };
    if (!std::is_sorted(placed.begin(), placed.end(), earlierNote))
        std::stable_sort(placed.begin(), placed.end(), earlierNote);
    const auto endOf = [](const Note& n) { return n.startBeat + n.lengthBeats; };
    {
        std::pmr::vector<bool> silenced(placed.size(), false, &arena);
        // The furthest a sounding note before reaches, and the start of the next sounding note.
        double reach = -1.0;
        for (size_t k = 0; k < placed.size(); ++k) {
            const Note& n = placed[k].note;
            if (n.isRest)
                silenced[k] = reach > n.startBeat + kTouch;
            else
                reach = std::max(reach, endOf(n));
        }
        std::optional<double> nextSounding;
        for (size_t k = placed.size(); k-- > 0;) {
            const Note& n = placed[k].note;
            if (!n.isRest)
                nextSounding = n.startBeat;
            else if (nextSounding && *nextSounding < endOf(n) - kTouch)
                silenced[k] = true;
        }
        size_t to = 0;
        for (size_t k = 0; k < placed.size(); ++k) {
            if (!silenced[k])
                placed[to++] = placed[k];
        }
        placed.resize(to);
    }
    std::vector<Note> kept;
    kept.reserve(std::min(placed.size(), static_cast<size_t>(kMaxNotesPerBar)));
    std::vector<std::optional<FileSpelling>> keptSpellings;
    keptSpellings.reserve(kept.capacity());
    double lastEnd = 0.0;
    for (const Placed& p : placed) {
        if (p.note.startBeat < lastEnd - kTouch) {
            if (!p.note.isRest && p.note.pitchMidi)
                ++losses.notesOverOthers;
            continue;
        }
        if (quarterTones[p.read])
            ++losses.quarterTones;
        if (static_cast<int>(kept.size()) == kMaxNotesPerBar)
            break;
        kept.push_back(p.note);
        keptSpellings.push_back(spellings[p.read]);
        lastEnd = endOf(p.note);
    }

    // Stage 4: chords from one harmony to the next.
    const auto earlier = [](const auto& a, const auto& b) { return a.second < b.second; };
    // In order already nearly always: the sort would only take its buffer for nothing.
    if (!std::is_sorted(harmonies.begin(), harmonies.end(), earlier))
        std::stable_sort(harmonies.begin(), harmonies.end(), earlier);
    std::vector<ChordBar> chords;
    chords.reserve(harmonies.size());
    const auto addChord = [&chords](double start, double length, QString text) {
        ChordBar& chord = chords.emplace_back();
        chord.startBeat = start;
        chord.lengthBeats = length;
        chord.chord = std::move(text);
    };
    for (size_t k = 0; k < harmonies.size();) {
        // The harmonies that land on one sixteenth: a bar holds one chord there, the last one named. A
        // chord named twice in a row there (once on each staff) is one chord; any other name there is
        // left out, as is a chord where the bar has ended.
        const double start = snapTo(harmonies[k].second, barLength);
        size_t next = k + 1;
        while (next < harmonies.size() && snapTo(harmonies[next].second, barLength) == start)
            ++next;
        const double end = next < harmonies.size() ? snapTo(harmonies[next].second, barLength) : barLength;
        for (size_t j = k; j + 1 < next; ++j) {
            if (harmonies[j].first != harmonies[j + 1].first)
                ++losses.crowdedChords;
        }
        if (end - start < kShortestChord)
            ++losses.crowdedChords;
        else
            addChord(start, end - start, std::move(harmonies[next - 1].first));
        k = next;
    }

    // The file's spelling of each note, kept where the sheet would write the note otherwise in this
    // bar: with the bar's chords, in the key-based display, in a key with flats or without (of the
    // key, spelling asks nothing more), and a note tied on over the barline as its start.
    const StaffSpelling spelling{.keyBased = true, .keyFlats = preferFlats ? 1 : 0};
    const std::optional<TiedNote> tiedIn = tiedInto(tiedOver, kept);
    keepFileSpellings(kept, keptSpellings, chords, spelling, tiedIn);

    // Stage 5: barlines and endings.
    MeasureResult result;
    result.tiedOver = noteTiedOver(kept, BarChords(chords), barLength, spelling, tiedIn);
    Barline barline = Barline::normal;
    for (const rd::MeasureChild& item : items) {
        if (item.kind != Kind::barline)
            continue;
        const pugi::xml_node& b = item.node;
        const QString location = rd::attribute(b, "location").value_or(QStringLiteral("right"));
        const pugi::xml_node styleElement = b.child("bar-style");
        const std::optional<QString> style =
            styleElement ? std::optional<QString>(rd::text(styleElement)) : std::nullopt;
        const std::optional<QString> direction = rd::attribute(b.child("repeat"), "direction");
        if (const pugi::xml_node ending = b.child("ending")) {
            result.endings.push_back({rd::attribute(ending, "number").value_or(QString()),
                                      rd::attribute(ending, "type").value_or(QString())});
        }
        if (location == QStringLiteral("left")) {
            if (direction == QStringLiteral("forward"))
                result.forwardRepeat = true;
            continue;
        }
        if (direction == QStringLiteral("backward"))
            barline = Barline::repeatEnd;
        else if (style == QStringLiteral("light-light"))
            barline = Barline::doubleBarline;
        else if (style == QStringLiteral("light-heavy"))
            barline = Barline::finalDouble;
        else if (style == QStringLiteral("regular"))
            barline = Barline::normal;
    }

    // Stage 6: directions.
    bool fine = false;
    bool segno = false;
    bool coda = false;
    std::optional<JumpInstruction> jump;
    std::optional<QString> sectionLabel;
    for (const rd::MeasureChild& item : items) {
        if (item.kind != Kind::direction)
            continue;
        const pugi::xml_node& d = item.node;
        if (const pugi::xml_node type = d.child("direction-type")) {
            if (const QString label = rd::text(type.child("rehearsal")); !label.isEmpty())
                sectionLabel = label;
            segno = segno || static_cast<bool>(type.child("segno"));
            coda = coda || static_cast<bool>(type.child("coda"));
            if (const pugi::xml_node words = type.child("words")) {
                const QString w = rd::text(words);
                if (w.toLower() == QStringLiteral("fine"))
                    fine = true;
                if (!jump)
                    jump = jumpFromLabel(w);
            }
        }
        if (const pugi::xml_node sound = d.child("sound")) {
            if (rd::attribute(sound, "fine") == QStringLiteral("yes"))
                fine = true;
            if (!jump) {
                if (rd::attribute(sound, "dacapo") == QStringLiteral("yes"))
                    jump = JumpInstruction::dc;
                else if (sound.attribute("tocoda"))
                    jump = JumpInstruction::toCoda;
                else if (sound.attribute("dalsegno"))
                    jump = JumpInstruction::ds;
            }
        }
    }

    // Stage 7: lyrics, every syllable of a verse joined with blanks, on the stack until the bar takes them.
    std::array<rd::ShortText, kVerses> verses;
    std::vector<Lyric> ownLyrics;
    if (!lyrics) {
        for (const pugi::xml_node& lyric : rd::descendants(measure, "lyric"))
            ownLyrics.push_back({lyric, lyric.child("text")});
    }
    for (const Lyric& lyric : lyrics ? *lyrics : std::span<const Lyric>(ownLyrics)) {
        // A plain ASCII syllable (nearly every one) is joined from its view, without a text of its own.
        const std::optional<std::string_view> ascii = rd::asciiText(lyric.text);
        const QString syllable = ascii ? QString() : rd::text(lyric.text);
        if (ascii ? ascii->empty() : syllable.isEmpty())
            continue;
        const int verse = rd::integerAttribute(lyric.element, "number").value_or(1);
        if (verse < 1 || verse > kVerses)
            continue;
        rd::ShortText& joined = verses[static_cast<size_t>(verse - 1)];
        if (!joined.isEmpty())
            joined.append(u' ');
        if (ascii)
            joined.append(QLatin1String(ascii->data(), static_cast<qsizetype>(ascii->size())));
        else
            joined.append(QStringView(syllable));
    }

    // Stage 8: the bar.
    const bool hasPitchedNote =
        std::any_of(kept.begin(), kept.end(), [](const Note& n) { return !n.isRest && n.pitchMidi.has_value(); });
    // Filled where it is shared from: a bar is large, and moving it there would cost a copy of it.
    std::shared_ptr<Bar> shared = std::make_shared<Bar>();
    Bar& bar = *shared;
    bar.chordBars = std::move(chords);
    if (hasPitchedNote)
        bar.notes = std::move(kept);
    bar.endBarline = barline;
    bar.fineMarker = fine;
    bar.segnoMarker = segno;
    bar.codaMarker = coda;
    bar.jumpInstruction = jump;
    bar.sectionLabel = sectionLabel;
    // As Bar::withVerse sets verses 1 to 4 in turn: verse 1 the lyrics, the others without trailing
    // empty verses.
    bar.lyrics = verses[0].toString();
    int lastVerse = kVerses - 1;
    while (lastVerse > 0 && verses[static_cast<size_t>(lastVerse)].isEmpty())
        --lastVerse;
    bar.moreVerses.reserve(static_cast<size_t>(lastVerse));
    for (int v = 1; v <= lastVerse; ++v)
        bar.moreVerses.push_back(verses[static_cast<size_t>(v)].toString());
    result.bar = std::move(shared);
    result.losses = losses;
    return result;
}
