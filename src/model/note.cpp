/*
 * Copies, prints, compares and hashes melody notes. Equality and the hash read the same eight
 * fields, so equal notes hash alike, as hash containers need; a field added to one belongs in the
 * other too. Beats are compared exactly, without a tolerance.
 */
#include "model/note.h"

#include "model/real_format_p.h"

#include <QHashFunctions>

Note Note::copyWith(const Patch& patch) const
{
    Note result = *this;
    if (patch.startBeat) {
        result.startBeat = *patch.startBeat;
    }
    if (patch.lengthBeats) {
        result.lengthBeats = *patch.lengthBeats;
    }
    if (patch.pitchMidi) {
        result.pitchMidi = patch.pitchMidi;
    }
    if (patch.bowToNext) {
        result.bowToNext = *patch.bowToNext;
    }
    // An empty forcedAcc in the patch means "leave it as it is", so removing an alteration needs
    // the separate flag.
    if (patch.clearForcedAcc) {
        result.forcedAcc.reset();
    } else if (patch.forcedAcc) {
        result.forcedAcc = patch.forcedAcc;
    }
    return result;
}

// forcedAcc is not printed, so two notes that differ only there give the same text.
QString Note::toString() const
{
    QString text = QStringLiteral("Note(start: ") + shortestRealText(startBeat) + QStringLiteral(", len: ")
                   + shortestRealText(lengthBeats);
    if (isRest) {
        text += QStringLiteral(", rest");
    }
    if (pitchMidi) {
        text += QStringLiteral(", pitch: ") + QString::number(*pitchMidi);
    }
    if (bowToNext != BowToNext::none) {
        text += QStringLiteral(", ") + valueName(bowToNext);
    }
    // Ratio 3 with index 0 prints ", tup3[0]"; without an index it prints ", tup3[null]". An index
    // without a ratio is not shown.
    if (tupletRatio) {
        text += QStringLiteral(", tup") + QString::number(*tupletRatio) + QLatin1Char('[')
                + (tupletIndex ? QString::number(*tupletIndex) : QStringLiteral("null")) + QLatin1Char(']');
    }
    text += QLatin1Char(')');
    return text;
}

bool operator==(const Note& a, const Note& b)
{
    return a.startBeat == b.startBeat && a.lengthBeats == b.lengthBeats && a.isRest == b.isRest
           && a.pitchMidi == b.pitchMidi && a.bowToNext == b.bowToNext && a.tupletRatio == b.tupletRatio
           && a.tupletIndex == b.tupletIndex && a.forcedAcc == b.forcedAcc;
}

namespace {

// Mixes in the presence flag before the value, so that an absent pitch and pitch 0 feed different
// input to the hash.
size_t combineOptional(QtPrivate::QHashCombine& combine, size_t seed, const std::optional<int>& value)
{
    seed = combine(seed, value.has_value());
    return value ? combine(seed, *value) : seed;
}

}  // namespace

size_t qHash(const Note& note, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, note.startBeat);
    seed = combine(seed, note.lengthBeats);
    seed = combine(seed, note.isRest);
    seed = combineOptional(combine, seed, note.pitchMidi);
    seed = combine(seed, static_cast<int>(note.bowToNext));
    seed = combineOptional(combine, seed, note.tupletRatio);
    seed = combineOptional(combine, seed, note.tupletIndex);
    seed = combineOptional(combine, seed, note.forcedAcc);
    return seed;
}
