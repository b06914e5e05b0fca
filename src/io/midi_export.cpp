#include "io/midi_export.h"

#include "model/bar_timing.h"
#include "model/chord_tones.h"
#include "model/value_ranges.h"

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
static_assert(std::uint64_t{MidiExport::kMaxTick} + 64 + std::uint64_t{MidiExport::kMaxNoteEvents} * 7 <
              std::uint64_t{0xFFFFFFFF});

// A note event packed into one number whose order is the file's: the tick, then releases before
// strikes, then the order in which the events were made; the channel and the key ride in the low
// bits (the velocity follows from them). Sorting plain numbers needs no buffer beside them.
using PackedEvent = std::uint64_t;
constexpr int kTickShift = 34;
constexpr int kStrikeShift = 33;
constexpr int kSequenceShift = 8;
constexpr int kChannelShift = 7;
static_assert(MidiExport::kMaxTick < (std::uint64_t{1} << (64 - kTickShift)));
static_assert(MidiExport::kMaxNoteEvents < (std::uint64_t{1} << (kStrikeShift - kSequenceShift)));

PackedEvent packEvent(std::uint32_t tick, bool strike, std::size_t sequence, int channel, int key)
{
    return (PackedEvent{tick} << kTickShift) | (PackedEvent{strike} << kStrikeShift) |
           (PackedEvent{sequence} << kSequenceShift) | (PackedEvent(channel & 1) << kChannelShift) |
           PackedEvent(key & 0x7F);
}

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
    std::size_t order = 0;  // place in the song, which keeps notes of equal onset in song order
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

// Tie chains of the same pitch become one note, in place; the notes are sorted by onset.
void mergeTies(std::vector<MelodyNote>& notes)
{
    std::size_t kept = 0;
    std::size_t i = 0;
    while (i < notes.size()) {
        std::size_t last = i;
        while (notes[last].tied && last + 1 < notes.size() && notes[last + 1].pitch == notes[last].pitch &&
               std::abs(notes[last + 1].onBeat - notes[last].offBeat) <= kTieTolerance) {
            ++last;
        }
        notes[kept] = notes[i];
        notes[kept].offBeat = notes[last].offBeat;
        ++kept;
        i = last + 1;
    }
    notes.resize(kept);
}

void addNote(std::vector<PackedEvent>& events, std::uint32_t on, std::uint32_t off, int channel, int key)
{
    events.push_back(packEvent(on, true, events.size(), channel, key));
    events.push_back(packEvent(off, false, events.size(), channel, key));
}

int varLenSize(std::uint32_t value)
{
    int size = 1;
    while (value >>= 7) {
        ++size;
    }
    return size;
}

// Writes into memory sized beforehand, so the bytes are not appended one call at a time.
class ByteWriter {
public:
    explicit ByteWriter(char* at) : at_(at) {}

    char* position() const { return at_; }
    void byte(int value) { *at_++ = static_cast<char>(value); }
    void bytes(const char* data, qsizetype size)
    {
        std::copy(data, data + size, at_);
        at_ += size;
    }
    void u16(std::uint16_t value)
    {
        byte(value >> 8);
        byte(value & 0xFF);
    }
    void u32(std::uint32_t value)
    {
        u16(static_cast<std::uint16_t>(value >> 16));
        u16(static_cast<std::uint16_t>(value & 0xFFFF));
    }
    void varLen(std::uint32_t value)
    {
        for (int group = varLenSize(value) - 1; group > 0; --group) {
            byte(static_cast<int>((value >> (7 * group)) & 0x7F) | 0x80);
        }
        byte(static_cast<int>(value & 0x7F));
    }
    void meta(int type, const char* data, qsizetype size)
    {
        byte(0);  // delta 0
        byte(0xFF);
        byte(type);
        varLen(static_cast<std::uint32_t>(size));
        bytes(data, size);
    }

private:
    char* at_;
};

std::uint32_t tempoMicros(int bpm)
{
    // A song read from a file always has a positive tempo; one built otherwise gets the default, as
    // the song file does. Any other tempo is held to the range every export can express.
    const std::int64_t tempo = bpm > 0 ? heldTempoBpm(bpm) : Song{}.tempoBpm;
    const std::int64_t micros = (2 * std::int64_t{60'000'000} + tempo) / (2 * tempo);
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(micros, 1, kMaxTempoMicros));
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
                              .order = melody.size(),
                              .pitch = *note.pitchMidi,
                              .tied = note.bowToNext == BowToNext::tie});
        }
        barStart += barLength;
    }
    std::sort(melody.begin(), melody.end(), [](const MelodyNote& a, const MelodyNote& b) {
        return a.onBeat != b.onBeat ? a.onBeat < b.onBeat : a.order < b.order;
    });
    mergeTies(melody);
    if (melody.size() > (kMaxNoteEvents - chordEvents) / 2) {
        return std::nullopt;
    }

    std::vector<PackedEvent> events;
    events.reserve(chordEvents + 2 * melody.size());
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
                addNote(events, on, off, kChordChannel, sound.keys[k]);
            }
        }
    }
    for (const MelodyNote& note : melody) {
        const std::uint32_t on = tickAt(note.onBeat);
        const std::uint32_t off = tickAt(note.offBeat);
        if (off > on) {
            addNote(events, on, off, kMelodyChannel, note.pitch);
        }
    }
    // At a shared tick a key is released before it is struck again; otherwise the order is kept.
    std::sort(events.begin(), events.end());

    const QString title = song.title.isEmpty() ? QStringLiteral("Varnel") : song.title;
    // The name is UTF-8, as readers of MIDI files take a track name today. Its length is itself a
    // variable-length quantity: the cap counts its bytes.
    QByteArray name = title.toUtf8();
    if (name.size() > static_cast<qsizetype>(kMaxTick)) {
        name.truncate(kMaxTick);
    }
    const std::uint32_t micros = tempoMicros(song.tempoBpm);
    const std::array<char, 3> tempo{static_cast<char>(micros >> 16), static_cast<char>((micros >> 8) & 0xFF),
                                    static_cast<char>(micros & 0xFF)};
    // A numerator past what one byte holds is written as the largest; a denominator of 0 or less
    // is read as 4, as bar lengths read it.
    const int numerator = std::clamp(song.timeSigNumerator, 1, 255);
    const int denominator = song.timeSigDenominator > 0 ? song.timeSigDenominator : 4;
    const std::array<char, 4> timeSig{static_cast<char>(numerator), static_cast<char>(log2(denominator)), 24, 8};
    static constexpr std::array<char, 6> kPrograms{0, '\xC0', 0, 0, '\xC1', 0};  // program 0 on both channels
    static constexpr std::array<char, 3> kEndOfTrack{'\xFF', 0x2F, 0};

    // The file's size first, so it is written into one block of memory.
    qsizetype trackSize = 3 + varLenSize(static_cast<std::uint32_t>(name.size())) + name.size() + 7 + 8 +
                          qsizetype{kPrograms.size()} + qsizetype{kEndOfTrack.size()};
    std::uint32_t previous = 0;
    for (const PackedEvent event : events) {
        const auto tick = static_cast<std::uint32_t>(event >> kTickShift);
        trackSize += varLenSize(tick - previous) + 3;
        previous = tick;
    }
    // The track lasts as long as the song: bars without a sounding note at its end (a closing N.C.)
    // keep their time. A chord held past the last bar ends it later.
    const std::uint32_t end = std::max(tickAt(barStart), previous);
    trackSize += varLenSize(end - previous);
    QByteArray file(22 + trackSize, Qt::Uninitialized);
    ByteWriter out(file.data());
    out.bytes("MThd", 4);
    out.u32(6);
    out.u16(0);  // format 0
    out.u16(1);  // one track
    out.u16(static_cast<std::uint16_t>(kTicksPerQuarter));
    out.bytes("MTrk", 4);
    out.u32(static_cast<std::uint32_t>(trackSize));
    out.meta(0x03, name.constData(), name.size());
    out.meta(0x51, tempo.data(), tempo.size());
    out.meta(0x58, timeSig.data(), timeSig.size());
    out.bytes(kPrograms.data(), kPrograms.size());
    previous = 0;
    for (const PackedEvent event : events) {
        const auto tick = static_cast<std::uint32_t>(event >> kTickShift);
        const bool strike = ((event >> kStrikeShift) & 1) != 0;
        const int channel = static_cast<int>((event >> kChannelShift) & 1);
        out.varLen(tick - previous);  // sorted and never below 0, so never negative
        previous = tick;
        out.byte((strike ? 0x90 : 0x80) + channel);
        out.byte(static_cast<int>(event & 0x7F));
        out.byte(strike ? (channel == kMelodyChannel ? kMelodyVelocity : kChordVelocity) : 0);
    }
    out.varLen(end - previous);
    out.bytes(kEndOfTrack.data(), kEndOfTrack.size());
    Q_ASSERT(out.position() == file.data() + file.size());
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
    std::array<char, 5> buffer{};  // at most five groups of 7 bits in 32 bits
    ByteWriter writer(buffer.data());
    writer.varLen(value);
    out.append(buffer.data(), writer.position() - buffer.data());
}

void MidiExport::writeU16(QByteArray& out, std::uint16_t value)
{
    std::array<char, 2> buffer{};
    ByteWriter(buffer.data()).u16(value);
    out.append(buffer.data(), buffer.size());
}

void MidiExport::writeU32(QByteArray& out, std::uint32_t value)
{
    std::array<char, 4> buffer{};
    ByteWriter(buffer.data()).u32(value);
    out.append(buffer.data(), buffer.size());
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

