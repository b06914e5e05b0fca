#include "io/midi_export.h"

#include "model/bar_timing.h"
#include "model/chord_tones.h"

#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int kChordChannel = 0;
constexpr int kMelodyChannel = 1;
constexpr int kChordVelocity = 85;
constexpr int kMelodyVelocity = 105;
constexpr int kBassBase = 48;
constexpr int kToneBase = 60;
// Tied melody notes join when the next one starts this close to the end of the one before.
constexpr double kTieTolerance = 1e-6;
constexpr std::uint32_t kMaxTempoMicros = 0xFFFFFF;  // three bytes

// The bass and up to twelve tones.
constexpr std::size_t kMaxChordKeys = 13;

// The track's length field is 32 bits: the longest name, the fixed events and the most note events
// at their longest (a four-byte delta and three bytes) must fit.
static_assert(std::uint64_t{MidiExport::kMaxTick} + 5 + 64 + std::uint64_t{MidiExport::kMaxNoteEvents} * 7 <
              std::uint64_t{0xFFFFFFFF});

struct Ev {
    std::uint32_t tick = 0;
    bool on = false;
    std::uint8_t channel = 0;
    std::uint8_t key = 0;
    std::uint8_t velocity = 0;
};

// One chord of a bar with the keys it sounds; a bar that repeats the previous one shares the list.
struct ChordSound {
    double start = 0.0;
    double length = 0.0;
    std::array<std::uint8_t, kMaxChordKeys> keys{};
    std::size_t keyCount = 0;
};

struct MelodyNote {
    double onBeat = 0.0;
    double offBeat = 0.0;
    int pitch = 0;
    bool tied = false;
};

// Beats from the start of the song to ticks, halves rounded away from zero. A time before the song
// starts it, a time past what a file can say ends at kMaxTick, and a time that is not a number
// starts the song (its note then lasts no tick and is dropped).
std::uint32_t tickAt(double beats)
{
    const double ticks = beats * MidiExport::kTicksPerQuarter;
    if (!(ticks > 0.0)) {
        return 0;
    }
    if (ticks >= static_cast<double>(MidiExport::kMaxTick)) {
        return MidiExport::kMaxTick;
    }
    return static_cast<std::uint32_t>(std::llround(ticks));
}

std::vector<ChordSound> chordSounds(const std::vector<ChordBar>& chords)
{
    std::vector<ChordSound> sounds;
    for (const ChordBar& chord : chords) {
        const std::optional<std::vector<int>> tones = ChordTones::tones(chord.chord);
        if (!tones || tones->empty()) {
            continue;
        }
        ChordSound sound{.start = chord.startBeat, .length = chord.lengthBeats};
        const auto add = [&sound](int key) {
            if (sound.keyCount < kMaxChordKeys) {
                sound.keys[sound.keyCount++] = static_cast<std::uint8_t>(key & 0x7F);
            }
        };
        if (const std::optional<int> bass = ChordTones::bass(chord.chord)) {
            add(*bass + kBassBase);
        }
        for (int tone : *tones) {
            add(tone + kToneBase);
        }
        sounds.push_back(sound);
    }
    return sounds;
}

// Tie chains of the same pitch become one note; the notes are sorted by onset.
std::vector<MelodyNote> mergeTies(const std::vector<MelodyNote>& notes)
{
    std::vector<MelodyNote> merged;
    merged.reserve(notes.size());
    std::size_t i = 0;
    while (i < notes.size()) {
        std::size_t last = i;
        while (notes[last].tied && last + 1 < notes.size() && notes[last + 1].pitch == notes[last].pitch &&
               std::abs(notes[last + 1].onBeat - notes[last].offBeat) <= kTieTolerance) {
            ++last;
        }
        merged.push_back({.onBeat = notes[i].onBeat, .offBeat = notes[last].offBeat, .pitch = notes[i].pitch});
        i = last + 1;
    }
    return merged;
}

void addNote(std::vector<Ev>& events, std::uint32_t on, std::uint32_t off, int channel, std::uint8_t key,
             int velocity)
{
    const auto ch = static_cast<std::uint8_t>(channel);
    const auto strike = static_cast<std::uint8_t>(velocity);
    events.push_back({.tick = on, .on = true, .channel = ch, .key = key, .velocity = strike});
    events.push_back({.tick = off, .on = false, .channel = ch, .key = key, .velocity = 0});
}

std::uint32_t tempoMicros(int bpm)
{
    // A song read from a file always has a positive tempo; one built otherwise gets the default, as
    // the song file does.
    const std::int64_t tempo = bpm > 0 ? bpm : Song{}.tempoBpm;
    const std::int64_t micros = (2 * std::int64_t{60'000'000} + tempo) / (2 * tempo);
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(micros, 1, kMaxTempoMicros));
}

void writeMeta(QByteArray& out, std::uint8_t type, const QByteArray& data)
{
    out.append('\0');  // delta 0
    out.append(static_cast<char>(0xFF));
    out.append(static_cast<char>(type));
    MidiExport::writeVarLen(out, static_cast<std::uint32_t>(data.size()));
    out.append(data);
}

}  // namespace

std::optional<QByteArray> MidiExport::encode(const Song& song)
{
    // First the song's time and sound, counting as it goes, so a song that would give too many
    // events is refused before they are made. Bars that repeat the previous one share its chord
    // list, so a long run of them costs no more than their count.
    struct BarSound {
        double start = 0.0;
        std::size_t list = 0;
    };
    std::vector<std::vector<ChordSound>> lists;
    std::vector<std::size_t> listEvents;
    std::vector<BarSound> barSounds;
    barSounds.reserve(song.bars.size());
    std::vector<MelodyNote> melody;
    const std::vector<ChordBar>* listSource = nullptr;
    std::size_t chordEvents = 0;
    double barStart = 0.0;
    double barLength = 0.0;
    for (std::size_t i = 0; i < song.bars.size(); ++i) {
        const int index = static_cast<int>(i);
        const Bar& bar = *song.bars[i];
        // The signature in force changes only where a bar carries one, so bar lengths and starts
        // come out of one forward walk.
        if (i == 0 || bar.hasTimeSigChange()) {
            barLength = barLengthInBeatsAt(song, index);
        }
        // A repeat-previous bar sounds what the bar before it sounds.
        const std::vector<ChordBar>& chords =
            bar.repeatPrevBar && listSource != nullptr ? *listSource : soundingChordsAt(song, index);
        if (&chords != listSource) {
            listSource = &chords;
            lists.push_back(chordSounds(chords));
            std::size_t count = 0;
            for (const ChordSound& sound : lists.back()) {
                count += 2 * sound.keyCount;
            }
            listEvents.push_back(count);
        }
        barSounds.push_back({.start = barStart, .list = lists.size() - 1});
        chordEvents += listEvents.back();
        if (chordEvents > kMaxNoteEvents) {
            return std::nullopt;
        }
        for (const Note& note : bar.notes) {
            if (note.isRest || !note.pitchMidi || *note.pitchMidi < 0 || *note.pitchMidi > 127) {
                continue;
            }
            const double onBeat = barStart + note.startBeat;
            const double offBeat = onBeat + note.lengthBeats;
            if (!std::isfinite(onBeat) || !std::isfinite(offBeat)) {
                continue;
            }
            melody.push_back({.onBeat = onBeat,
                              .offBeat = offBeat,
                              .pitch = *note.pitchMidi,
                              .tied = note.bowToNext == BowToNext::tie});
        }
        barStart += barLength;
    }
    std::stable_sort(melody.begin(), melody.end(),
                     [](const MelodyNote& a, const MelodyNote& b) { return a.onBeat < b.onBeat; });
    const std::vector<MelodyNote> merged = mergeTies(melody);
    if (merged.size() > (kMaxNoteEvents - chordEvents) / 2) {
        return std::nullopt;
    }

    std::vector<Ev> events;
    events.reserve(chordEvents + 2 * merged.size());
    for (const BarSound& barSound : barSounds) {
        for (const ChordSound& sound : lists[barSound.list]) {
            const double onBeat = barSound.start + sound.start;
            const double offBeat = onBeat + sound.length;
            if (!std::isfinite(onBeat) || !std::isfinite(offBeat)) {
                continue;
            }
            const std::uint32_t on = tickAt(onBeat);
            const std::uint32_t off = tickAt(offBeat);
            if (off <= on) {
                continue;  // shorter than half a tick: it would only leave a key hanging
            }
            for (std::size_t k = 0; k < sound.keyCount; ++k) {
                addNote(events, on, off, kChordChannel, sound.keys[k], kChordVelocity);
            }
        }
    }
    for (const MelodyNote& note : merged) {
        const std::uint32_t on = tickAt(note.onBeat);
        const std::uint32_t off = tickAt(note.offBeat);
        if (off > on) {
            addNote(events, on, off, kMelodyChannel, static_cast<std::uint8_t>(note.pitch), kMelodyVelocity);
        }
    }
    // At a shared tick a key is released before it is struck again; otherwise the order is kept.
    std::stable_sort(events.begin(), events.end(),
                     [](const Ev& a, const Ev& b) { return a.tick != b.tick ? a.tick < b.tick : !a.on && b.on; });

    QString title = song.title.isEmpty() ? QStringLiteral("Varnel") : song.title;
    if (title.size() > static_cast<qsizetype>(kMaxTick)) {
        title.truncate(kMaxTick);  // the name's length is itself a variable-length quantity
    }
    QByteArray track;
    track.reserve(title.size() + 64 + static_cast<qsizetype>(events.size()) * 7);
    writeMeta(track, 0x03, latin1(title));
    const std::uint32_t micros = tempoMicros(song.tempoBpm);
    const std::array<char, 3> tempo{static_cast<char>(micros >> 16), static_cast<char>(micros >> 8),
                                    static_cast<char>(micros)};
    writeMeta(track, 0x51, QByteArray(tempo.data(), tempo.size()));
    // A numerator past what one byte holds is written as the largest; a denominator of 0 or less
    // is read as 4, as bar lengths read it.
    const int numerator = std::clamp(song.timeSigNumerator, 1, 255);
    const int denominator = song.timeSigDenominator > 0 ? song.timeSigDenominator : 4;
    const std::array<char, 4> timeSig{static_cast<char>(numerator), static_cast<char>(log2(denominator)), 24, 8};
    writeMeta(track, 0x58, QByteArray(timeSig.data(), timeSig.size()));
    track.append("\x00\xC0\x00\x00\xC1\x00", 6);  // program 0 on both channels

    std::uint32_t previous = 0;
    for (const Ev& ev : events) {
        writeVarLen(track, ev.tick - previous);  // sorted and never below 0, so never negative
        previous = ev.tick;
        track.append(static_cast<char>((ev.on ? 0x90 : 0x80) + ev.channel));
        track.append(static_cast<char>(ev.key & 0x7F));
        track.append(static_cast<char>(ev.on ? ev.velocity & 0x7F : 0));
    }
    track.append("\x00\xFF\x2F\x00", 4);  // end of track

    QByteArray file;
    file.reserve(22 + track.size());
    file.append("MThd");
    writeU32(file, 6);
    writeU16(file, 0);  // format 0
    writeU16(file, 1);  // one track
    writeU16(file, static_cast<std::uint16_t>(kTicksPerQuarter));
    file.append("MTrk");
    writeU32(file, static_cast<std::uint32_t>(track.size()));
    file.append(track);
    return file;
}

ExportWriteResult MidiExport::save(const QString& path, const QByteArray& bytes)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        return {.ok = false, .errorMessage = out.errorString()};
    }
    if (out.write(bytes) != bytes.size()) {
        const QString message = out.errorString();
        out.cancelWriting();
        return {.ok = false, .errorMessage = message};
    }
    if (!out.commit()) {
        return {.ok = false, .errorMessage = out.errorString()};
    }
    return {.ok = true};
}

void MidiExport::writeVarLen(QByteArray& out, std::uint32_t value)
{
    // At most five groups of 7 bits in 32 bits.
    std::array<char, 5> groups{};
    int count = 0;
    do {
        groups[static_cast<std::size_t>(count++)] = static_cast<char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) {
        out.append(static_cast<char>(groups[static_cast<std::size_t>(--count)] | 0x80));
    }
    out.append(groups[0]);
}

void MidiExport::writeU16(QByteArray& out, std::uint16_t value)
{
    out.append(static_cast<char>(value >> 8));
    out.append(static_cast<char>(value));
}

void MidiExport::writeU32(QByteArray& out, std::uint32_t value)
{
    writeU16(out, static_cast<std::uint16_t>(value >> 16));
    writeU16(out, static_cast<std::uint16_t>(value));
}

int MidiExport::log2(int value)
{
    int halvings = 0;
    while (value > 1) {
        value /= 2;
        ++halvings;
    }
    return halvings;
}

QByteArray MidiExport::latin1(const QString& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        bytes[i] = static_cast<char>(text[i].unicode() & 0xFF);
    }
    return bytes;
}
