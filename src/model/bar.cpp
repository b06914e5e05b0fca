#include "model/bar.h"

#include "model/enum_names.h"
#include "model/patch_fields.h"

#include <algorithm>

namespace en = enum_names;

QString valueName(SongModus value) { return en::qNameOf(en::kSongModus, value); }
QString valueName(AutoChordNotesMode value) { return en::qNameOf(en::kAutoChordNotesMode, value); }
QString valueName(BarModus value) { return en::qNameOf(en::kBarModus, value); }
QString valueName(BarShowNotation value) { return en::qNameOf(en::kBarShowNotation, value); }
QString valueName(BarSlashes value) { return en::qNameOf(en::kBarSlashes, value); }
QString valueName(Barline value) { return en::qNameOf(en::kBarline, value); }
QString valueName(JumpInstruction value) { return en::qNameOf(en::kJumpInstruction, value); }
QString valueName(SectionLabelSize value) { return en::qNameOf(en::kSectionLabelSize, value); }

QString debugText(SongModus value) { return en::qDebugTextOf("SongModus", en::kSongModus, value); }
QString debugText(AutoChordNotesMode value)
{
    return en::qDebugTextOf("AutoChordNotesMode", en::kAutoChordNotesMode, value);
}
QString debugText(BarModus value) { return en::qDebugTextOf("BarModus", en::kBarModus, value); }
QString debugText(BarShowNotation value) { return en::qDebugTextOf("BarShowNotation", en::kBarShowNotation, value); }
QString debugText(BarSlashes value) { return en::qDebugTextOf("BarSlashes", en::kBarSlashes, value); }
QString debugText(Barline value) { return en::qDebugTextOf("Barline", en::kBarline, value); }
QString debugText(JumpInstruction value) { return en::qDebugTextOf("JumpInstruction", en::kJumpInstruction, value); }
QString debugText(SectionLabelSize value)
{
    return en::qDebugTextOf("SectionLabelSize", en::kSectionLabelSize, value);
}

std::optional<SongModus> songModusFromName(const QString& name)
{
    return en::fromQName<SongModus>(en::kSongModus, name);
}
std::optional<AutoChordNotesMode> autoChordNotesModeFromName(const QString& name)
{
    return en::fromQName<AutoChordNotesMode>(en::kAutoChordNotesMode, name);
}
std::optional<BarModus> barModusFromName(const QString& name)
{
    return en::fromQName<BarModus>(en::kBarModus, name);
}
std::optional<BarShowNotation> barShowNotationFromName(const QString& name)
{
    return en::fromQName<BarShowNotation>(en::kBarShowNotation, name);
}
std::optional<BarSlashes> barSlashesFromName(const QString& name)
{
    return en::fromQName<BarSlashes>(en::kBarSlashes, name);
}
std::optional<Barline> barlineFromName(const QString& name)
{
    return en::fromQName<Barline>(en::kBarline, name);
}
std::optional<JumpInstruction> jumpInstructionFromName(const QString& name)
{
    return en::fromQName<JumpInstruction>(en::kJumpInstruction, name);
}
std::optional<SectionLabelSize> sectionLabelSizeFromName(const QString& name)
{
    return en::fromQName<SectionLabelSize>(en::kSectionLabelSize, name);
}

QString jumpInstructionLabel(JumpInstruction value)
{
    switch (value) {
    case JumpInstruction::dc:
        return QStringLiteral("D.C.");
    case JumpInstruction::dcAlFine:
        return QStringLiteral("D.C. al Fine");
    case JumpInstruction::dcAlCoda:
        return QStringLiteral("D.C. al Coda");
    case JumpInstruction::ds:
        return QStringLiteral("D.S.");
    case JumpInstruction::dsAlFine:
        return QStringLiteral("D.S. al Fine");
    case JumpInstruction::dsAlCoda:
        return QStringLiteral("D.S. al Coda");
    case JumpInstruction::toCoda:
        return QStringLiteral("To Coda");
    }
    return {};
}

void trimTrailingEmptyVerses(std::vector<QString>& verses)
{
    while (!verses.empty() && verses.back().isEmpty()) {
        verses.pop_back();
    }
}


Bar Bar::copyWith(const Patch& patch) const
{
    Bar result = *this;
    take(result.repeatPrevBar, patch.repeatPrevBar);
    takeOptional(result.multiRestCount, patch.multiRestCount, patch.clearMultiRest);
    takeOptional(result.timeSigNum, patch.timeSigNumerator, patch.clearTimeSig);
    takeOptional(result.timeSigDen, patch.timeSigDenominator, patch.clearTimeSig);
    take(result.chordBars, patch.chordBars);
    take(result.notes, patch.notes);
    take(result.lyrics, patch.lyrics);
    take(result.moreVerses, patch.moreVerses);
    take(result.modus, patch.modus);
    take(result.showNotation, patch.showNotation);
    take(result.slashes, patch.slashes);
    take(result.endBarline, patch.endBarline);
    take(result.leadingRepeat, patch.leadingRepeat);
    take(result.repeatCount, patch.repeatCount);
    take(result.breakAfter, patch.breakAfter);
    take(result.fineMarker, patch.fineMarker);
    take(result.segnoMarker, patch.segnoMarker);
    take(result.codaMarker, patch.codaMarker);
    takeOptional(result.jumpInstruction, patch.jumpInstruction, patch.clearJumpInstruction);
    takeOptional(result.sectionLabel, patch.sectionLabel, patch.clearSectionLabel);
    takeOptional(result.sectionLabelOffset, patch.sectionLabelOffset, patch.clearSectionLabelOffset);
    take(result.sectionLabelSize, patch.sectionLabelSize);
    takeOptional(result.autoChordNotesMode, patch.autoChordNotesMode, patch.clearAutoChordNotesMode);
    takeOptional(result.jumpInstructionOffset, patch.jumpInstructionOffset, false);
    takeOptional(result.segnoOffset, patch.segnoOffset, patch.clearSegnoOffset);
    takeOptional(result.codaOffset, patch.codaOffset, patch.clearCodaOffset);
    takeOptional(result.fineOffset, patch.fineOffset, patch.clearFineOffset);
    take(result.hidden, patch.hidden);
    return result;
}

std::shared_ptr<const Bar> Bar::copyShared(const Patch& patch) const
{
    return std::make_shared<const Bar>(copyWith(patch));
}

std::shared_ptr<const Bar> Bar::withVerse(const std::shared_ptr<const Bar>& bar, int verseIndex, const QString& text)
{
    if (!bar || verseIndex < 0 || verseIndex > 3) {
        return bar;
    }
    if (verseIndex == 0) {
        return bar->copyShared({.lyrics = text});
    }
    std::vector<QString> verses = bar->moreVerses;
    if (verses.size() < static_cast<size_t>(verseIndex)) {
        verses.resize(static_cast<size_t>(verseIndex));
    }
    verses[static_cast<size_t>(verseIndex - 1)] = text;
    trimTrailingEmptyVerses(verses);
    return bar->copyShared({.moreVerses = std::move(verses)});
}

bool Bar::isBlank() const
{
    return notes.empty() && std::all_of(chordBars.begin(), chordBars.end(), [](const ChordBar& chord) {
               return chord.chord.trimmed().isEmpty();
           });
}

bool Bar::isBlankForMultiRest() const
{
    return notes.empty() && chordBars.empty();
}

bool Bar::effectiveSlashes(bool globalValue) const
{
    switch (slashes) {
    case BarSlashes::on:
        return true;
    case BarSlashes::off:
        return false;
    case BarSlashes::inheritFromGlobal:
        break;
    }
    return globalValue;
}
