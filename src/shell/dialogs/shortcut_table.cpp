/*
 * Builds the shortcuts list as plain data, without widgets. shortcutSections calls one builder per
 * section: tools and general fill rows from keys written here, while note entry fills
 * threeColumnRows from the keymap of the chosen scheme. The texts are taken from the strings
 * during the call, so a list already built does not follow a later change of language or scheme.
 * keyCapText stands apart and prepares a single key text for display.
 */
#include "shell/dialogs/shortcut_table.h"

#include "i18n/qv_strings.h"

namespace {

ShortcutRow shortcutPlainRow(const QString& key, const QString& description)
{
    return ShortcutRow{key, description, std::nullopt, false};
}

// The flag is set even without a second key, so the row keeps its place in the three-column layout
// and the cell stays empty, as for the dot.
ShortcutRow shortcutKeyRow(const QString& key, const QString& description, std::optional<QString> second = std::nullopt)
{
    return ShortcutRow{key, description, std::move(second), true};
}

ShortcutSection shortcutToolsSection(const QvStrings& s)
{
    // The command modifier is switched off explicitly, so that the label names Alt alone.
    const auto alt = [&s](const QString& key) { return s.kbd(key, {.cmd = false, .alt = true}); };
    ShortcutSection section;
    section.title = s.shortcutsSectionTools();
    section.hint = s.shortcutsToolsToggleHint();
    // These keys are literals, not read from a keymap, so a changed binding has to be changed here
    // too. The row for extending a bar mark joins two labels into one key text, because rows of
    // this section have no second key.
    section.rows = {
        shortcutPlainRow(QStringLiteral("L"), s.scLyrics()),
        shortcutPlainRow(QStringLiteral("N"), s.scNoten()),
        shortcutPlainRow(QStringLiteral("K"), s.stNoteEdit()),
        shortcutPlainRow(QStringLiteral("R"), s.scWdh()),
        shortcutPlainRow(QStringLiteral("A"), s.scSection()),
        shortcutPlainRow(QStringLiteral("V"), s.scVolta()),
        shortcutPlainRow(QStringLiteral("D"), s.scDaCapo()),
        shortcutPlainRow(QStringLiteral("E"), s.scSegno()),
        shortcutPlainRow(QStringLiteral("O"), s.scCoda()),
        shortcutPlainRow(QStringLiteral("I"), s.scStrich()),
        shortcutPlainRow(QStringLiteral("W"), s.barOpTimeSigAction()),
        shortcutPlainRow(QStringLiteral("C"), s.scScissors()),
        shortcutPlainRow(QStringLiteral("T"), s.scText()),
        shortcutPlainRow(s.kbd(QStringLiteral("A")), s.scPreExtension()),
        shortcutPlainRow(QStringLiteral("M"), s.scChordNotesMode()),
        shortcutPlainRow(QStringLiteral("P"), s.scMultiRest()),
        shortcutPlainRow(QStringLiteral("<  >"), s.scBarMark()),
        shortcutPlainRow(alt(QStringLiteral("<")) + QStringLiteral("  ") + alt(QStringLiteral(">")), s.scBarMarkExtend()),
        shortcutPlainRow(s.scBarMarkClickKey(), s.scBarMarkClick()),
    };
    return section;
}

ShortcutSection shortcutNotesSection(const QvStrings& s, NoteInputScheme scheme)
{
    const NoteInputKeymap& keys = keymap(scheme);
    ShortcutSection section;
    section.title = s.shortcutsSectionNotes();
    section.hint = s.shortcutsNoteInputHint();
    section.columnHeaders = std::make_pair(s.shortcutsColNoteValue(), s.topGroupGrid());
    // Paired with keys.durations by index: the keymap must list its durations from whole to
    // sixteenth and hold no more than these five, or the loop would read past the names.
    const QString values[] = {s.noteWhole(), s.noteHalf(), s.noteQuarter(), s.noteEighth(), s.noteSixteenth()};
    for (size_t i = 0; i < keys.durations.size(); ++i) {
        const QString key = keyLabel(keys.durations[i].key);
        // The second key is the same key with the shift prefix, so both columns follow the scheme
        // together.
        section.threeColumnRows.push_back(shortcutKeyRow(key, values[i], s.shiftPrefix() + key));
    }
    section.threeColumnRows.push_back(shortcutKeyRow(noteKeyLabel(keys.tuplet, s.cmdPrefix()), s.noteTuplet()));
    section.threeColumnRows.push_back(shortcutKeyRow(keyLabel(keys.dot), s.scNoteDot()));
    // The step keys are optional in a keymap; a scheme without one gets no row for it.
    if (keys.stepDown)
        section.threeColumnRows.push_back(shortcutKeyRow(keyLabel(*keys.stepDown), s.scNoteStepShorter()));
    if (keys.stepUp)
        section.threeColumnRows.push_back(shortcutKeyRow(keyLabel(*keys.stepUp), s.scNoteStepLonger()));
    return section;
}

ShortcutSection shortcutGeneralSection(const QvStrings& s)
{
    const auto alt = [&s](const QString& key) { return s.kbd(key, {.cmd = false, .alt = true}); };
    ShortcutSection section;
    section.title = s.settingsTabGeneral();
    // Zoom out is written with the minus sign U+2212, not the ASCII hyphen, so these texts are
    // labels and not key sequences to compare with.
    section.rows = {
        shortcutPlainRow(s.kbd(QStringLiteral("Z")), s.scUndo()),
        shortcutPlainRow(s.kbd(QStringLiteral("Z"), {.shift = true}), s.scRedo()),
        shortcutPlainRow(QStringLiteral("Esc"), s.scEsc()),
        shortcutPlainRow(s.kbd(QStringLiteral(",")), s.scOpenSettings()),
        shortcutPlainRow(QStringLiteral("Backspace"), s.scDeleteSelection()),
        shortcutPlainRow(alt(QStringLiteral("S")), s.scShortcuts()),
        shortcutPlainRow(alt(QStringLiteral("H")), s.scHarmonyAnalysis()),
        shortcutPlainRow(alt(QStringLiteral("A")), s.arrangementTitle()),
        shortcutPlainRow(alt(QStringLiteral("R")), s.scReverb()),
        shortcutPlainRow(s.kbd(QStringLiteral("+")), s.scZoomIn()),
        shortcutPlainRow(s.kbd(QStringLiteral("\u2212")), s.scZoomOut()),
        shortcutPlainRow(s.kbd(QStringLiteral("0")), s.scZoom100()),
        shortcutPlainRow(s.kbd(QStringLiteral("1")), s.zoomFitWidth()),
        shortcutPlainRow(s.kbd(QStringLiteral("Tab")), s.scTabNaechster()),
        shortcutPlainRow(s.kbd(QStringLiteral("Tab"), {.shift = true}), s.scTabVoriger()),
        shortcutPlainRow(s.kbd(QStringLiteral("W")), s.scTabSchliessen()),
        shortcutPlainRow(alt(QStringLiteral("F4")), s.fileQuit()),
    };
    return section;
}

} // namespace

std::vector<ShortcutSection> shortcutSections(const QvStrings& strings, NoteInputScheme scheme)
{
    return {shortcutToolsSection(strings), shortcutNotesSection(strings, scheme), shortcutGeneralSection(strings)};
}

QString keyCapText(const QString& key)
{
    QString out;
    out.reserve(key.size() + 4);
    // Puts a zero-width space after each plus, which permits a line break without showing
    // anything: "Ctrl+Shift+Z" grows from 12 to 14 characters. The result is therefore for display
    // and no longer equals the key passed in. The four extra characters reserved only save
    // reallocation; more pluses still work.
    for (const QChar c : key) {
        out += c;
        if (c == u'+')
            out += QChar(0x200B);
    }
    return out;
}
