/*
 * Builds the whole chord menu as one fixed list of rows: the clipboard actions, the chord's text
 * block and own-notes entries, then the bar display modes. The number and order of the rows stay
 * the same whatever the facts say. The facts only switch entries on or off and choose the label
 * and icon of the own-notes toggle.
 */
#include "sheet/state/chord_menu.h"

std::vector<ChordMenuRow> chordMenuRows(const QvStrings& s, ChordMenuFacts facts)
{
    using K = ChordMenuRow::Kind;
    // The empty braces for the icon give ChordMenuIcon::none, its first enumerator. A header
    // carries no action and is not enabled, so it cannot be chosen.
    const auto header = [](QString label) { return ChordMenuRow{K::header, std::nullopt, std::move(label), {}, {}, false}; };
    const auto divider = [] { return ChordMenuRow{K::divider, std::nullopt, {}, {}, ChordMenuIcon::none, false}; };
    // Takes the shortcut as an optional, so an entry without a key passes std::nullopt and not an
    // empty string.
    const auto entry = [](ChordAction a, QString label, std::optional<QString> shortcut, ChordMenuIcon icon,
                          bool enabled) { return ChordMenuRow{K::entry, a, std::move(label), std::move(shortcut), icon, enabled}; };
    // On an empty stretch cut, copy, delete and the text block entry are off, while paste depends
    // on the clipboard alone and so can stay on there.
    return {
        header(s.rmkHeaderBeamActions()),
        entry(ChordAction::cut, s.chordCut(), s.kbd(QStringLiteral("X")), ChordMenuIcon::scissors, !facts.leererSlot),
        entry(ChordAction::copy, s.chordCopy(), s.kbd(QStringLiteral("C")), ChordMenuIcon::copy, !facts.leererSlot),
        entry(ChordAction::paste, s.chordPaste(), s.kbd(QStringLiteral("V")), ChordMenuIcon::paste, facts.canPaste),
        entry(ChordAction::delete_, s.chordDelete(), QStringLiteral("\u232B"), ChordMenuIcon::bin, !facts.leererSlot),
        divider(),
        entry(ChordAction::hideAndMakeTextblock, s.chordHideAsTextblock(), std::nullopt, ChordMenuIcon::chordBox,
              !facts.leererSlot && !facts.hatCtBox),
        entry(ChordAction::toggleOwnNotes, facts.chordNotesMode ? s.chordShowOwnNotes() : s.chordHideOwnNotes(),
              QStringLiteral("M"), facts.chordNotesMode ? ChordMenuIcon::eyeOpen : ChordMenuIcon::eyeCrossed, true),
        divider(),
        header(s.rmkHeaderBarDisplay()),
        entry(ChordAction::setModeAWithoutNotes, s.modeBarSetAWithoutNotes(), std::nullopt, ChordMenuIcon::chordBar, true),
        entry(ChordAction::setModeAWithNotes, s.modeBarSetAWithNotes(), std::nullopt, ChordMenuIcon::noteFilled, true),
        entry(ChordAction::setModeBWithoutNotes, s.modeBarSetBWithoutNotes(), std::nullopt, ChordMenuIcon::staff, true),
        entry(ChordAction::setModeBWithNotes, s.modeBarSetBWithNotes(), std::nullopt, ChordMenuIcon::noteFilled, true),
        entry(ChordAction::setModeBWithTriad, s.modeBarSetBWithTriad(), std::nullopt, ChordMenuIcon::triadHollow, true),
        entry(ChordAction::setModeBWithSlashes, s.modeBarSetBWithSlashes(), std::nullopt, ChordMenuIcon::slash, true),
        divider(),
        entry(ChordAction::resetModeToGlobal, s.modeBarResetGlobal(), std::nullopt, ChordMenuIcon::restore, true),
    };
}
