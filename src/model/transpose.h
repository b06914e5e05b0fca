#pragma once

#include "model/key_names.h"
#include "model/song.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

// The transposing instruments a sheet can be written for, in menu order.
enum class TransposePresetId { concert, bFlat, eFlat, f, a };

// One transposing instrument: the value of Song::transpose it stands for, the part appended to a
// file name on "save as" ("_(Bb)") and the header badge. The concert preset's suffix and badge are
// never shown.
struct TransposePreset {
    TransposePresetId id = TransposePresetId::concert;
    int semitones = 0;
    QString suffix;
    QString badgeLabel;

    // Every preset, in menu order.
    static const std::array<TransposePreset, 5>& values();
    static const TransposePreset& of(TransposePresetId id);
    // The first preset whose semitones equal the value, or absent.
    static std::optional<TransposePreset> forSemitones(int semitones);

    QString valueName() const;  // "bFlat"
    QString debugText() const;  // "TransposePreset.bFlat"
};

// A key signature as a named pair; a song uses one of the two counts.
struct KeySignature {
    int flats = 0;
    int sharps = 0;

    friend bool operator==(const KeySignature&, const KeySignature&) = default;
};

// The song moved to carry `target` semitones against the song as entered (Song::transpose set to
// it); the very same song when it already does.
SongPtr transposeSongTo(const SongPtr& song, int target);

// The song shifted by n semitones: chords, pitched notes, key signature and key name move together;
// Song::transpose and everything else stay. A note's forced accidental moves with it, so that the
// staff writes the pitch that sounds: it keeps the note's place against the key, on the letter the
// key's move takes it to, and is given up where that letter would need a double sign. The very same
// song for n = 0. Bars with nothing to move stay the same objects.
SongPtr verschoben(const SongPtr& song, int n);

// The moves of a stepper that shifts a song a semitone a click, and of the instrument parts that
// move it to a transposition, each move an edit of its own. The moves of one run are reckoned from
// the song the run started with, so that each shows that song shifted by the moves' sum in one go: a
// forced accidental that a key on the way could write only with a double sign is given up there
// alone and is back where the moves lead to a key that writes it, and moves there and back give the
// song back as it was. A run goes on while the song moved is one the run gave (an undo or redo back
// to one of them included); any other song, an edit between the moves or another song opened, starts
// a new run from itself.
class TranspositionRun {
public:
    // `current` shifted by n semitones; its transposition stays.
    SongPtr step(const SongPtr& current, int n);
    // `current` moved to carry `target` semitones (Song::transpose set to it); the very same song
    // when it already does.
    SongPtr to(const SongPtr& current, int target);
    // What `to` gives, without the run taking it as one of its songs: a copy written elsewhere.
    SongPtr copyAt(const SongPtr& current, int target) const;

private:
    // The shift from the run's start to `current`: none when the run did not give it.
    std::optional<std::int64_t> shiftOf(const SongPtr& current) const;
    // The run's start shifted by `shift` semitones, carrying `transpose`.
    SongPtr moved(std::int64_t shift, int transpose) const;
    // `current` shifted by n, carrying `transpose`: from the run's start when the run gave `current`,
    // else as the start of a new run.
    SongPtr take(const SongPtr& current, std::int64_t n, int transpose);

    SongPtr start_;
    // The songs the run gave, with the shift from the start that led to each. Held weakly: a song no
    // history keeps can never be moved again.
    std::vector<std::pair<std::weak_ptr<const Song>, std::int64_t>> given_;
};

// Whether shifting by n semitones keeps every pitched note of the song on MIDI's keys (0 to 127),
// where playback, the MIDI file and the song file can hold it; rests and pitchless notes sound no key
// of their own and never stand in the way. The second form asks only of the bars at the given indices
// (those outside the song are passed over). n is wide enough for the difference of any two
// transpositions. verschoben itself shifts whatever it is asked to: whoever shifts at a user's request
// asks this first and refuses the shift as a whole.
bool transposable(const Song& song, std::int64_t n);
bool transposable(const Song& song, std::int64_t n, std::span<const int> bars);

// Root and slash bass of a chord text moved by n semitones and spelt from the flat or sharp list;
// quality and extensions stay as written. Where a one-letter root would run into an alteration
// ("Db#11" up a semitone), the alteration goes into parentheses ("D(#11)"), so the chord sounds the
// same tones moved by n. Texts without a root come back unchanged.
QString transposeChordString(const QString& chord, int n, bool preferFlat);

// The signature of the major key whose tonic is the old key's tonic moved by n semitones. The
// table never gives C sharp, F sharp or C flat major: the tritone lands on G flat.
KeySignature transposeKeySig(int sharps, int flats, int n);

// False when the key has no flats and at least one sharp, else true (C major prefers flats).
bool preferFlatForKeySig(int sharps, int flats);

// Header badge for a transposition: the preset's label, "+n" or "-n"; absent for 0.
std::optional<QString> transposeBadgeLabel(int transpose);
