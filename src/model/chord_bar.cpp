/*
 * Gives the chord and selection enums their text through the shared enum_names tables, and
 * ChordBar its patched copies, equality, hash and diagnostic text. Equality and hash read the same
 * fields, so a field added to one belongs in the other, and copyWith needs a matching entry in
 * Patch.
 */
#include "model/chord_bar.h"

#include "model/enum_names.h"
#include "model/real_format_p.h"

#include <QHashFunctions>

QString valueName(BowToNext value)
{
    return enum_names::qNameOf(enum_names::kBowToNext, value);
}

QString debugText(BowToNext value)
{
    return enum_names::qDebugTextOf(enum_names::kBowToNext, value);
}

// Looks the name up in the table that valueName reads, so the two stay in step. The result is
// optional, and callers must handle its absence.
std::optional<BowToNext> bowToNextFromName(const QString& name)
{
    return enum_names::fromQName<BowToNext>(enum_names::kBowToNext, name);
}

QString valueName(ChordAction value)
{
    return enum_names::qNameOf(enum_names::kChordAction, value);
}

QString debugText(ChordAction value)
{
    return enum_names::qDebugTextOf(enum_names::kChordAction, value);
}

QString valueName(SelectionMode value)
{
    return enum_names::qNameOf(enum_names::kSelectionMode, value);
}

QString debugText(SelectionMode value)
{
    return enum_names::qDebugTextOf(enum_names::kSelectionMode, value);
}

ChordBar ChordBar::copyWith(const Patch& patch) const
{
    ChordBar result = *this;
    // Presence decides, not the value: a patch with a start of 0.0 or an empty chord text still
    // overwrites.
    if (patch.startBeat) {
        result.startBeat = *patch.startBeat;
    }
    if (patch.lengthBeats) {
        result.lengthBeats = *patch.lengthBeats;
    }
    if (patch.chord) {
        result.chord = *patch.chord;
    }
    if (patch.preExtension) {
        result.preExtension = *patch.preExtension;
    }
    if (patch.hideInPrintMode) {
        result.hideInPrintMode = *patch.hideInPrintMode;
    }
    if (patch.bowToNext) {
        result.bowToNext = *patch.bowToNext;
    }
    // An absent ctId in the patch means "keep", so removing the id needs a flag of its own.
    if (patch.clearCtId) {
        result.ctId.reset();
    } else if (patch.ctId) {
        result.ctId = patch.ctId;
    }
    return result;
}

// The text is not trimmed: "n.c." matches, but the same text with a leading blank does not.
bool ChordBar::isNoChord() const
{
    // Asked for every chord while chords are voiced and bars are drawn: compared without a copy.
    return chord.compare(QLatin1StringView("N.C."), Qt::CaseInsensitive) == 0;
}

bool ChordBar::isSlash() const
{
    return chord == QLatin1StringView("/");
}

QString ChordBar::toString() const
{
    QString text = QStringLiteral("ChordBar(start: ") + shortestRealText(startBeat) + QStringLiteral(", len: ")
                   + shortestRealText(lengthBeats) + QStringLiteral(", chord: \"") + chord + QLatin1Char('"');
    // From here on, fields are written only when they differ from the plain case, which keeps the
    // text of an ordinary chord short.
    if (preExtension > 0) {
        text += QStringLiteral(", pre: ") + shortestRealText(preExtension);
    }
    if (hideInPrintMode) {
        text += QStringLiteral(", hidden");
    }
    if (bowToNext != BowToNext::none) {
        text += QStringLiteral(", ") + valueName(bowToNext);
    }
    if (ctId) {
        text += QStringLiteral(", ct: ") + *ctId;
    }
    text += QLatin1Char(')');
    return text;
}

bool operator==(const ChordBar& a, const ChordBar& b)
{
    // Beats are compared exactly, without kEps. Chords that same() puts at one position can
    // therefore be unequal, but equality stays transitive and in step with the hash.
    return a.startBeat == b.startBeat && a.lengthBeats == b.lengthBeats && a.chord == b.chord
           && a.preExtension == b.preExtension && a.hideInPrintMode == b.hideInPrintMode
           && a.bowToNext == b.bowToNext && a.ctId == b.ctId;
}

size_t qHash(const ChordBar& chord, size_t seed) noexcept
{
    // Each step feeds the previous seed on, so the order of the fields is part of the result.
    QtPrivate::QHashCombine combine;
    seed = combine(seed, chord.startBeat);
    seed = combine(seed, chord.lengthBeats);
    seed = combine(seed, chord.chord);
    seed = combine(seed, chord.preExtension);
    seed = combine(seed, chord.hideInPrintMode);
    seed = combine(seed, static_cast<int>(chord.bowToNext));
    // Hashing the presence first gives an absent id and an empty one different input, as equality
    // tells them apart too.
    seed = combine(seed, chord.ctId.has_value());
    if (chord.ctId) {
        seed = combine(seed, *chord.ctId);
    }
    return seed;
}
