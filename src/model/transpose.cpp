#include "model/transpose.h"

#include "model/chord_tones.h"
#include "model/enum_names.h"
#include "model/key_names.h"
#include "model/pitch_class.h"
#include "model/vrn_file.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {


// Signature of each major tonic pitch class.
constexpr std::array<int, 12> kSharpsOfTonic = {0, 0, 2, 0, 4, 0, 0, 1, 0, 3, 0, 5};
constexpr std::array<int, 12> kFlatsOfTonic = {0, 5, 0, 3, 0, 1, 6, 0, 4, 0, 2, 0};

int mod12(int64_t v) { return int(((v % 12) + 12) % 12); }

int saturatingAdd(int a, int64_t b)
{
    return int(std::clamp<int64_t>(int64_t(a) + b, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QString noteName(int pitchClass, bool preferFlat)
{
    return QString::fromLatin1((preferFlat ? kFlatNames : kSharpNames)[size_t(mod12(pitchClass))]);
}

// A note name that takes the whole text ("E", "Eb", "F#"), or absent.
std::optional<int> wholeNoteName(QStringView text)
{
    const auto parsed = ChordTones::parseRoot(text);
    if (!parsed || parsed->length != text.size())
        return std::nullopt;
    return parsed->pitchClass;
}

// Length of the alterations ("b" or "#" with 11, 13, 5 or 9) at the start of the text.
qsizetype leadingAlterationsLength(QStringView text)
{
    qsizetype i = 0;
    while (i + 1 < text.size() && (text[i] == u'b' || text[i] == u'#')) {
        const QStringView degree = text.sliced(i + 1);
        if (degree.startsWith(u"11") || degree.startsWith(u"13"))
            i += 3;
        else if (degree.startsWith(u'5') || degree.startsWith(u'9'))
            i += 2;
        else
            break;
    }
    return i;
}

// What follows the new root. A one-letter root would take a "#" or "b" at the start of the old
// tail for its own accidental ("Db#11" up a semitone must not read as a D sharp chord), and "B"
// followed by "B" reads as B flat. Alterations go into a group of their own ("D(#11)"), which sounds
// them; anything else is kept apart by an empty group, which sounds nothing, so that the rest is
// read exactly as it was.
QString tailAfterRoot(QStringView newRoot, QStringView tail)
{
    if (newRoot.size() != 1 || tail.isEmpty())
        return tail.toString();
    const QChar first = tail[0];
    if (first != u'#' && first != u'b' && !(newRoot == u"B" && first == u'B'))
        return tail.toString();
    const qsizetype run = leadingAlterationsLength(tail);
    const QStringView after = tail.sliced(run);
    // A digit right after the group would be read as the chord's extension.
    const bool digitFollows = !after.isEmpty() && after[0].unicode() >= u'0' && after[0].unicode() <= u'9';
    if (run > 0 && !digitFollows)
        return u'(' + tail.first(run).toString() + u')' + after.toString();
    return QStringLiteral("()") + tail.toString();
}

int tonicOfSignature(int sharps, int flats)
{
    if (sharps > 0)
        return mod12(int64_t(sharps) * 7);
    if (flats > 0)
        return mod12(int64_t(flats) * 5);
    return 0;
}

// The letter of the major tonic a signature stands for, C to B as 0 to 6: each sharp moves it up a
// fifth (four letters), each flat down one (three letters up), so six sharps give F sharp's letter
// and six flats G flat's.
int tonicLetterOfSignature(int sharps, int flats)
{
    if (sharps > 0)
        return int((int64_t(keySigCount(sharps)) * 4) % 7);
    if (flats > 0)
        return int((int64_t(keySigCount(flats)) * 3) % 7);
    return 0;
}

// A forced accidental names the white key its note is written on. Moved into the new key the note
// goes to the letter the key's move takes that one to, so that it keeps its place against the key
// (E natural in B flat major, the raised fourth, becomes F sharp in C major and E sharp in B major),
// with the sign that makes up its new pitch. Where that letter would need a double sign, or the
// accidental named no white key to begin with, the note gives it up and is spelled as the new key
// and chord spell it: its pitch is what counts.
std::optional<int> movedForcedAccidental(int pitch, int accidental, int movedPitch, int letterShift)
{
    // Taken as the staff reads it: a flat, a natural or a sharp. Pitch classes keep the sums small
    // whatever number a note holds.
    const int written = letterOfWhiteKey(mod12(pitch) - std::clamp(accidental, -1, 1));
    if (written < 0)
        return std::nullopt;
    const int letter = (written + letterShift) % 7;
    const int alteration = mod12(mod12(movedPitch) - kLetterPitchClasses[size_t(letter)] + 6) - 6;
    if (alteration < -1 || alteration > 1)
        return std::nullopt;
    return alteration;
}

// Whether the bar's pitched notes, shifted by n, are all on MIDI's keys. Rests and pitchless notes
// sound no key of their own, so they are not shifted and never stand in the way.
bool keysStayOnMidi(const Bar* bar, std::int64_t n)
{
    if (!bar)
        return true;
    return std::all_of(bar->notes.begin(), bar->notes.end(), [n](const Note& note) {
        if (note.isRest || !note.pitchMidi)
            return true;
        // Asked of the distances to either end, so no shift however wide can overflow the sum.
        const std::int64_t key = *note.pitchMidi;
        return n >= VrnValueRanges::kLowestPitch - key && n <= VrnValueRanges::kHighestPitch - key;
    });
}

// letterShift: the letters from the old key's tonic up to the new one's (0 to 6).
std::shared_ptr<const Bar> shiftedBar(const std::shared_ptr<const Bar>& bar, int n, bool preferFlat, int letterShift)
{
    if (!bar)
        return bar;
    bool changed = false;
    std::vector<ChordBar> chords = bar->chordBars;
    for (ChordBar& chord : chords) {
        QString moved = transposeChordString(chord.chord, n, preferFlat);
        if (moved != chord.chord) {
            chord.chord = std::move(moved);
            changed = true;
        }
    }
    std::vector<Note> notes = bar->notes;
    for (Note& note : notes) {
        // A rest sounds nothing, whatever pitch a file gave it.
        if (!note.isRest && note.pitchMidi) {
            const int moved = saturatingAdd(*note.pitchMidi, n);
            if (note.forcedAcc)
                note.forcedAcc = movedForcedAccidental(*note.pitchMidi, *note.forcedAcc, moved, letterShift);
            note.pitchMidi = moved;
            changed = true;
        }
    }
    if (!changed)
        return bar;
    Bar::Patch patch;
    patch.chordBars = std::move(chords);
    patch.notes = std::move(notes);
    return bar->copyShared(patch);
}

}  // namespace

const std::array<TransposePreset, 5>& TransposePreset::values()
{
    static const std::array<TransposePreset, 5> presets = {{
        {TransposePresetId::concert, 0, QStringLiteral("C"), QStringLiteral("C")},
        {TransposePresetId::bFlat, 2, QStringLiteral("Bb"), QStringLiteral(u"B\u266D")},
        {TransposePresetId::eFlat, 9, QStringLiteral("Eb"), QStringLiteral(u"E\u266D")},
        {TransposePresetId::f, 7, QStringLiteral("F"), QStringLiteral("F")},
        {TransposePresetId::a, 3, QStringLiteral("A"), QStringLiteral("A")},
    }};
    return presets;
}

const TransposePreset& TransposePreset::of(TransposePresetId id)
{
    for (const TransposePreset& preset : values()) {
        if (preset.id == id)
            return preset;
    }
    return values().front();
}

std::optional<TransposePreset> TransposePreset::forSemitones(int semitones)
{
    for (const TransposePreset& preset : values()) {
        if (preset.semitones == semitones)
            return preset;
    }
    return std::nullopt;
}

QString TransposePreset::valueName() const { return enum_names::qNameOf(enum_names::kTransposePresetId, id); }

QString TransposePreset::debugText() const { return enum_names::qDebugTextOf(enum_names::kTransposePresetId, id); }

SongPtr transposeSongTo(const SongPtr& song, int target)
{
    if (!song || target == song->transpose)
        return song;
    const int64_t delta = int64_t(target) - int64_t(song->transpose);
    const SongPtr shifted = verschoben(song, int(std::clamp<int64_t>(delta, std::numeric_limits<int>::min(),
                                                                      std::numeric_limits<int>::max())));
    Song::Patch patch;
    patch.transpose = target;
    return std::make_shared<const Song>(shifted->copyWith(patch));
}

SongPtr verschoben(const SongPtr& song, int n)
{
    if (!song || n == 0)
        return song;
    // A minor song moves with its relative major, so one table serves both.
    const KeySignature sig = transposeKeySig(song->keySigSharps, song->keySigFlats, n);
    const bool preferFlat = preferFlatForKeySig(sig.sharps, sig.flats);
    const bool minor = song->keyName.toLower().contains(QLatin1StringView("moll"));
    const std::optional<QString> keyName =
        minor ? germanMinorKeyName(sig.sharps, sig.flats) : germanMajorKeyName(sig.sharps, sig.flats);

    std::vector<std::shared_ptr<const Bar>> bars;
    bars.reserve(song->bars.size());
    const int letterShift = (tonicLetterOfSignature(sig.sharps, sig.flats)
                             - tonicLetterOfSignature(song->keySigSharps, song->keySigFlats) + 7) % 7;
    for (const auto& bar : song->bars)
        bars.push_back(shiftedBar(bar, n, preferFlat, letterShift));

    Song::Patch patch;
    patch.bars = std::move(bars);
    patch.keySigSharps = sig.sharps;
    patch.keySigFlats = sig.flats;
    patch.keyName = keyName.value_or(song->keyName);
    return std::make_shared<const Song>(song->copyWith(patch));
}

std::optional<std::int64_t> TranspositionRun::shiftOf(const SongPtr& current) const
{
    if (current == start_)
        return 0;
    const auto found = std::find_if(given_.begin(), given_.end(),
                                    [&current](const auto& given) { return given.first.lock() == current; });
    if (found == given_.end())
        return std::nullopt;
    return found->second;
}

SongPtr TranspositionRun::moved(std::int64_t shift, int transpose) const
{
    const SongPtr shifted = verschoben(start_, int(std::clamp<std::int64_t>(shift, std::numeric_limits<int>::min(),
                                                                             std::numeric_limits<int>::max())));
    if (shifted->transpose == transpose)
        return shifted;
    Song::Patch patch;
    patch.transpose = transpose;
    return std::make_shared<const Song>(shifted->copyWith(patch));
}

SongPtr TranspositionRun::take(const SongPtr& current, std::int64_t n, int transpose)
{
    std::erase_if(given_, [](const auto& given) { return given.first.expired(); });
    std::optional<std::int64_t> shift = shiftOf(current);
    if (!shift) {
        start_ = current;
        given_.clear();
        shift = 0;
    }
    const std::int64_t total = *shift + n;
    const SongPtr song = moved(total, transpose);
    // Back where the run started, the start itself is the song.
    if (song != start_)
        given_.emplace_back(song, total);
    return song;
}

SongPtr TranspositionRun::step(const SongPtr& current, int n)
{
    if (!current)
        return current;
    return take(current, n, current->transpose);
}

SongPtr TranspositionRun::to(const SongPtr& current, int target)
{
    if (!current || target == current->transpose)
        return current;
    return take(current, std::int64_t(target) - current->transpose, target);
}

SongPtr TranspositionRun::copyAt(const SongPtr& current, int target) const
{
    if (!current || target == current->transpose)
        return current;
    const std::optional<std::int64_t> shift = shiftOf(current);
    if (!shift)
        return transposeSongTo(current, target);
    return moved(*shift + std::int64_t(target) - current->transpose, target);
}

bool transposable(const Song& song, std::int64_t n)
{
    if (n == 0)
        return true;
    return std::all_of(song.bars.begin(), song.bars.end(),
                       [n](const std::shared_ptr<const Bar>& bar) { return keysStayOnMidi(bar.get(), n); });
}

bool transposable(const Song& song, std::int64_t n, std::span<const int> bars)
{
    if (n == 0)
        return true;
    return std::all_of(bars.begin(), bars.end(), [&](int b) { return keysStayOnMidi(song.barAt(b).get(), n); });
}

QString transposeChordString(const QString& chord, int n, bool preferFlat)
{
    if (n % 12 == 0)
        return chord;
    const QString trimmed = chord.trimmed();
    if (trimmed.isEmpty() || trimmed == u"N.C." || trimmed == u"NC" || trimmed == u"/" || trimmed == u"%"
        || trimmed == u"Varnel")
        return chord;

    QStringView head(chord);
    std::optional<int> bass;
    if (const qsizetype slash = chord.lastIndexOf(u'/'); slash >= 1) {
        bass = wholeNoteName(QStringView(chord).sliced(slash + 1));
        if (bass)
            head = QStringView(chord).first(slash);
    }
    const auto root = ChordTones::parseRoot(head);
    if (!root)
        return chord;

    QString out = noteName(root->pitchClass + mod12(n), preferFlat);
    out += tailAfterRoot(out, head.sliced(root->length));
    if (bass) {
        out += u'/';
        out += noteName(*bass + mod12(n), preferFlat);
    }
    return out;
}

KeySignature transposeKeySig(int sharps, int flats, int n)
{
    const int tonic = mod12(int64_t(tonicOfSignature(sharps, flats)) + n);
    return KeySignature{kFlatsOfTonic[size_t(tonic)], kSharpsOfTonic[size_t(tonic)]};
}

bool preferFlatForKeySig(int sharps, int flats) { return !(flats == 0 && sharps >= 1); }

std::optional<QString> transposeBadgeLabel(int transpose)
{
    if (transpose == 0)
        return std::nullopt;
    if (const auto preset = TransposePreset::forSemitones(transpose); preset && preset->id != TransposePresetId::concert)
        return preset->badgeLabel;
    return transpose > 0 ? QStringLiteral("+%1").arg(transpose) : QString::number(transpose);
}
