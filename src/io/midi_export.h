#pragma once

#include "model/song.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// The outcome of writing an exported file: written, or the system's reason why not.
struct ExportWriteResult {
    bool ok = false;
    QString errorMessage{};  // empty when ok
};

// A song as a Standard MIDI File: format 0, one track, 960 ticks per quarter note. The song plays
// once through in its stored bar order (hidden bars keep their time) without count-in, metronome,
// repeats, voltas, jumps or swing: chords as block chords on channel 0 (the bass in the octave from
// MIDI 48, the chord tones in the octave from middle C), the melody on channel 1, both on program 0.
// The track names the song, and carries its tempo and its own time signature; signature changes in
// bars move the bars in time but are not written. The track ends where the song's last bar ends.
class MidiExport {
public:
    MidiExport() = delete;

    static constexpr int kTicksPerQuarter = 960;
    // The largest number a variable-length quantity of a MIDI file may hold (four bytes). Every event
    // is placed at or before it, so no delta in the file can exceed it.
    static constexpr std::uint32_t kMaxTick = 0x0FFFFFFF;
    // More note events than this are refused: no lead sheet comes near it, and a crafted song whose
    // repeat-previous bars multiply a bar full of chords must not exhaust memory or the track's
    // 32-bit length.
    static constexpr std::size_t kMaxNoteEvents = std::size_t{1} << 24;

    // The whole file. None only for a song that would give more than kMaxNoteEvents note events
    // (counted before short notes are dropped). Times are taken from the song as they are, but every
    // event lies between tick 0 and kMaxTick; a note or chord shorter than half a tick there sounds
    // nothing, a melody note outside MIDI's keys 0 … 127 is left out, and the tempo and time
    // signature are held to what their bytes can say.
    static std::optional<QByteArray> encode(const Song& song);

    // Writes the bytes whole or not at all: an existing file at the path is replaced only once the
    // new one is complete.
    static ExportWriteResult save(const QString& path, const QByteArray& bytes);

    // A variable-length quantity: groups of 7 bits, the most significant first, every byte but the
    // last with its top bit set; 0 is the single byte 00.
    static void writeVarLen(QByteArray& out, std::uint32_t value);
    static void writeU16(QByteArray& out, std::uint16_t value);  // big-endian
    static void writeU32(QByteArray& out, std::uint32_t value);  // big-endian
    // How many times the value can be halved while it is above 1 (8 gives 3, 6 gives 2, 1 or less 0).
    static int log2(int value);
};
