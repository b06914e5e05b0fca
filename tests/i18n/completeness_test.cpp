// Every text exists in all four languages: the fixed tables of every group, and each hand-written
// accessor called with sample values.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

#include <functional>
#include <set>
#include <string>

#include "i18n/qv_strings.h"
#include "i18n/text_checks.h"
#include "model/arrangement_check.h"
#include "model/bar.h"
#include "model/bar_timing.h"
#include "model/file_problem.h"
#include "model/note_input_keys.h"
#include "model/song_lines.h"
#include "model/vrn_file.h"
#include "settings/app_settings.h"
#include "model/marker_kind.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace completeness_test {

using namespace Qt::StringLiterals;

namespace {

// Texts whose Spanish and Italian literals are the English one while German has its own: the
// modifier key caps (and the shortcut texts built from them) and the bare jump names.
const std::set<std::string> kSharedWithEnglish{
    "keyCmdName",
    "keyShiftName",
    "cmdPrefix",
    "shiftPrefix",
    "kbd",
    "arrangementLinkDaCapo",
    "arrangementLinkDalSegno",
};

// What is wrong with one language's text, or empty.
std::string flaw(const QString& text)
{
    // Returns at the first fault, so a text with two of them shows only one: "Open... {name}" is
    // reported for its dots and not for the placeholder.
    if (text.isEmpty())
        return "empty";
    if (text.contains(u"..."_s))
        return "three dots instead of the ellipsis";
    // Matches braces around plain ASCII letters, so "{name}" counts as unfilled while "{1}" and
    // "{}" pass. Being static, the expression is compiled once and reused for every later text.
    static const QRegularExpression placeholder(u"\\{[A-Za-z]+\\}"_s);
    if (text.contains(placeholder))
        return "unfilled placeholder";
    // checkFourLanguages reads this empty string as "no fault".
    return {};
}

// Spanish and Italian address the user informally (tú, tu) and keep their own music terms: a polite
// imperative, or a word of the other language (battuta in Spanish, compás in Italian), is a slip.
std::string languageFlaw(AppLanguage lang, const QString& text)
{
    // The match is case-sensitive and takes whole words: "Pulse" is a hit, "pulse" is not.
    // battut[ae] covers both battuta and battute. The Unicode option makes \b count accented
    // letters as part of a word; without it a listed word directly beside an accented letter would
    // look like a word of its own.
    static const QRegularExpression spanish(
        u"\\b(usted|ustedes|Pulse|Haga|Seleccione|Elija|Introduzca|Escriba|Compruebe|Espere|battut[ae]|riga|righe|"
        u"accordo|accordi|stanghetta)\\b"_s,
        QRegularExpression::UseUnicodePropertiesOption);
    // The case matters here: "Lei" is the polite form of address, while "lei" also means "she" and
    // may stand in a good text. The last words of the list are Spanish and are looked for in the
    // Italian texts.
    static const QRegularExpression italian(
        u"\\b(Lei|Prema|Faccia|Selezioni|Scelga|Inserisca|Clicchi|Verifichi|Attenda|compás|compases|acorde|acordes|"
        u"línea|líneas)\\b"_s,
        QRegularExpression::UseUnicodePropertiesOption);
    // German and English have no word list, so the pointer stays null for them and the function
    // returns "no fault" before using it.
    const QRegularExpression* pattern = lang == AppLanguage::es ? &spanish : lang == AppLanguage::it ? &italian : nullptr;
    if (!pattern)
        return {};
    const QRegularExpressionMatch match = pattern->match(text);
    // Group 1 encloses all the alternatives, so the message quotes the very word that was found,
    // and only the first hit is named.
    return match.hasMatch() ? "\"" + match.captured(1).toStdString() + "\" is formal or of the wrong language"
                            : std::string();
}

// English copied into both Spanish and Italian while German has its own wording.
bool looksUntranslated(const QString& de, const QString& en, const QString& es, const QString& it)
{
    // The comparison of German with English lets words pass that are the same everywhere, such as
    // "Zoom". "Umschalt" beside three times "Shift" gives true, which is why names like
    // keyShiftName have to be exempted by the caller. If only one of Spanish and Italian repeats
    // the English, the result is false.
    return de != en && es == en && it == en;
}

// The texts must come in the order of kAllLanguages (German, English, Spanish, Italian), because
// the index picks both the word list and the language named in the message. The parameter is a
// reference to an array of exactly four, so an array of another size does not compile. All checks
// are EXPECT, so one bad text does not hide the others.
void checkFourLanguages(const std::string& name, const QString (&texts)[4])
{
    for (std::size_t i = 0; i < 4; ++i) {
        std::string problem = flaw(texts[i]);
        // The word lists are tried only on a text that passed flaw(), so each language gives at
        // most one such message per text.
        if (problem.empty())
            problem = languageFlaw(kAllLanguages[i], texts[i]);
        EXPECT_TRUE(problem.empty()) << name << " / " << languageName(kAllLanguages[i]) << ": " << problem;
    }
    // The exemption is looked up by the exact name passed in. A name with a suffix, such as
    // "timeSigCutBody 1" or "labelForScheme#0", would need that whole string in
    // kSharedWithEnglish.
    EXPECT_FALSE(looksUntranslated(texts[0], texts[1], texts[2], texts[3]) && !kSharedWithEnglish.count(name))
        << name << ": Spanish and Italian repeat the English text";
}

TEST(Completeness, EveryFixedTextHasFourLanguages)
{
    const auto& all = QvStrings::fixedTexts();
    // With an empty table the loop below would run zero times and the test would pass without
    // having checked anything.
    ASSERT_FALSE(all.empty());
    std::set<std::string> names;
    for (const QvFixedText& t : all) {
        // Has to come before the std::string is built, as constructing one from a null pointer is
        // undefined. ASSERT ends the whole test here, since a row without a name could not be told
        // apart in any message.
        ASSERT_NE(t.accessor, nullptr);
        const std::string name = t.accessor;
        // insert() returns a pair whose second part is false when the name was already in the set,
        // so the later of two equal rows is the one reported.
        EXPECT_TRUE(names.insert(name).second) << name << " listed twice";
        const char16_t* literals[] = {t.de, t.en, t.es, t.it};
        bool present = true;
        // Looks at all four literals before giving up on the row, so a row that lacks two
        // languages yields two failures in one run.
        for (std::size_t i = 0; i < 4; ++i) {
            if (!literals[i]) {
                ADD_FAILURE() << name << " / " << languageName(kAllLanguages[i]) << ": no literal";
                present = false;
            }
        }
        // Skips only this row: its gap has been reported as a missing literal and should not
        // appear again as an empty text, while the rows after it are still checked.
        if (!present)
            continue;
        const QString texts[4] = {QString::fromUtf16(t.de), QString::fromUtf16(t.en), QString::fromUtf16(t.es),
                                  QString::fromUtf16(t.it)};
        checkFourLanguages(name, texts);
    }
}

// The getter and the table hold the same text: the accessor reads its own row.
TEST(Completeness, FixedGettersReturnTheirTableRow)
{
    // Two getters serve as samples. keyShiftName has one text for German, which is index 0, and
    // another for the rest, so a getter that reads the wrong column shows up; topGroupZoom must be
    // the same in all four.
    for (std::size_t i = 0; i < 4; ++i) {
        const QvStrings s(kAllLanguages[i]);
        EXPECT_EQ(s.keyShiftName(), QString::fromUtf16(i == 0 ? u"Umschalt" : u"Shift"));
        EXPECT_EQ(s.topGroupZoom(), u"Zoom"_s);
    }
}

// Every row of the table of counted texts, walked through the table itself so that a new row is
// checked without being named here.
struct CountedRow {
    const char* name;
    // Fixes the signature: a row whose getter is not a const member from int to QString stops the
    // build.
    QString (QvStrings::*get)(int) const;
    // Indexed like kAllLanguages. A null entry is accepted in this array and skipped by the test,
    // whereas a null in the plural array fails it.
    const char16_t* one[4];
    const char16_t* many[4];
};

// The vector is built on the first call and lives until the program ends, so the returned
// reference stays valid for every caller.
const std::vector<CountedRow>& countedRows()
{
// The table gives the forms language by language, singular before plural; the macro regroups them
// by form, so that one[2] and many[2] are both Spanish. #name turns the getter's name into text
// and &QvStrings::name takes its address. The comma at the end lets the expanded rows follow one
// another inside the braces.
#define QV_COUNTED(name, de1, deN, en1, enN, es1, esN, it1, itN) \
    CountedRow{#name, &QvStrings::name, {de1, en1, es1, it1}, {deN, enN, esN, itN}},
    // The include stands inside the initializer, so each QV_COUNTED line of the table becomes one
    // element. The macro must be defined before this point, and it is removed straight after so
    // that it cannot clash with another definition.
    static const std::vector<CountedRow> rows{
#include "i18n/texts/counted.def"
    };
#undef QV_COUNTED
    return rows;
}

TEST(Completeness, EveryCountedTextHasFourLanguagesInBothForms)
{
    ASSERT_FALSE(countedRows().empty());
    std::set<std::string> fixedNames;
    for (const QvFixedText& t : QvStrings::fixedTexts())
        fixedNames.insert(t.accessor);
    for (const CountedRow& row : countedRows()) {
        const std::string name = row.name;
        // The compiler refuses a row listed twice, but not one that overloads a fixed text.
        EXPECT_FALSE(fixedNames.count(name)) << name << " is also a fixed text";
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string where = name + " / " + languageName(kAllLanguages[i]);
            // The plural takes the number exactly once; a singular is whole as it stands.
            ASSERT_NE(row.many[i], nullptr) << where << ": no plural";
            EXPECT_EQ(QString::fromUtf16(row.many[i]).count(u"%n"_s), 1) << where;
            // The percent sign is refused altogether, not just %n, so a singular has to name its
            // one thing in words or with a written 1.
            if (row.one[i]) {
                EXPECT_FALSE(QString::fromUtf16(row.one[i]).contains(u'%')) << where;
            }
        }
        // 1 asks for the singular, 2 for a plural, and 21 is a plural that ends in 1. The number
        // becomes part of the reported name, so "name 21" tells which call went wrong.
        for (int n : {1, 2, 21}) {
            QString texts[4];
            for (std::size_t i = 0; i < 4; ++i) {
                // The brackets around the object and the member pointer are needed, because a call
                // binds more tightly than the .* operator.
                texts[i] = (QvStrings(kAllLanguages[i]).*row.get)(n);
                // flaw() knows only placeholders in braces, so a %n that was left standing has to
                // be looked for here.
                EXPECT_FALSE(texts[i].contains(u"%n"_s)) << name << " / " << languageName(kAllLanguages[i]);
            }
            checkFourLanguages(name + " " + std::to_string(n), texts);
        }
    }
}

using Call = std::function<QString(const QvStrings&)>;

// One accessor with its arguments already chosen. Where several arguments are tried, the case
// belongs in the name, because a failure message shows nothing else to tell the entries apart.
struct Accessor {
    std::string name;
    Call call;
};

// Makes one entry for each value from 0 to last: a last with the value 2 gives name#0, name#1 and
// name#2. This needs enum values that run from 0 without gaps and a last that is the highest of
// them; an enumerator added behind it is not reached until the call names it. Enum is deduced from
// both last and fn, so an accessor for a different enum does not compile.
template <typename Enum>
void addEach(std::vector<Accessor>& out, const std::string& name, Enum last, QString (QvStrings::*fn)(Enum) const)
{
    // The lambda copies v and fn, since it is called long after this loop has ended.
    for (int v = 0; v <= static_cast<int>(last); ++v)
        out.push_back({name + "#" + std::to_string(v), [=](const QvStrings& s) { return (s.*fn)(static_cast<Enum>(v)); }});
}

// Nothing ties this list to the class: a new accessor is checked only once it is entered here,
// with one entry for each branch of its text. harmonyConfidenceWord, for example, is called with
// 0.9, 0.5 and 0.1. The sample values become part of the checked text, so a sample holding three
// dots or "{x}" would itself be reported as a flaw.
std::vector<Accessor> handWritten()
{
    // Copied into the sicherungZeit entry, because the returned list outlives this local.
    const QDateTime time(QDate(2025, 3, 7), QTime(9, 5));
    std::vector<Accessor> a{
        // Core
        {"cmdPrefix", [](const QvStrings& s) { return s.cmdPrefix(); }},
        {"shiftPrefix", [](const QvStrings& s) { return s.shiftPrefix(); }},
        {"kbd", [](const QvStrings& s) { return s.kbd(u"Z"_s, {.shift = true}); }},
        // Files, presets, updates, audio, time
        {"saveError", [](const QvStrings& s) { return s.saveError(u"d"_s); }},
        {"backupSaveError", [](const QvStrings& s) { return s.backupSaveError(u"Song"_s, u"d"_s); }},
        {"savedPrefix", [](const QvStrings& s) { return s.savedPrefix(u"a.vrn"_s); }},
        {"readError", [](const QvStrings& s) { return s.readError(u"d"_s); }},
        {"openedPrefix", [](const QvStrings& s) { return s.openedPrefix(u"a.vrn"_s); }},
        {"fileNotFound", [](const QvStrings& s) { return s.fileNotFound(u"a.vrn"_s); }},
        {"invalidFile", [](const QvStrings& s) { return s.invalidFile(u"d"_s); }},
        {"songFileProblem empty", [](const QvStrings& s) { return s.songFileProblem(u"a.vrn"_s, VrnProblem::empty); }},
        {"songFileProblem notSongFile",
         [](const QvStrings& s) { return s.songFileProblem(u"a.vrn"_s, VrnProblem::notSongFile); }},
        {"songFileProblem endsEarly",
         [](const QvStrings& s) { return s.songFileProblem(u"a.vrn"_s, VrnProblem::endsEarly); }},
        {"songFileProblem damaged", [](const QvStrings& s) { return s.songFileProblem(u"a.vrn"_s, VrnProblem::damaged); }},
        {"songFileProblem newerVersion",
         [](const QvStrings& s) { return s.songFileProblem(u"a.vrn"_s, VrnProblem::newerVersion); }},
        {"songFileProblem tooDeep", [](const QvStrings& s) { return s.songFileProblem(u"a.vrn"_s, VrnProblem::tooDeep); }},
        {"songFileProblem tooManyBars",
         [](const QvStrings& s) { return s.songFileProblem(u"a.vrn"_s, VrnProblem::tooManyBars); }},
        {"songFileProblem tooManyValues",
         [](const QvStrings& s) { return s.songFileProblem(u"a.vrn"_s, VrnProblem::tooManyValues); }},
        {"songFileProblem noteOutsideBar",
         [](const QvStrings& s) { return s.songFileProblem(u"a.vrn"_s, VrnProblem::noteOutsideBar, 2); }},
        {"songFileProblem chordOutsideBar",
         [](const QvStrings& s) { return s.songFileProblem(u"a.vrn"_s, VrnProblem::chordOutsideBar, 2); }},
        {"notAFile folder", [](const QvStrings& s) { return s.notAFile(u"a.vrn"_s, FileProblem::folder); }},
        {"notAFile pipe", [](const QvStrings& s) { return s.notAFile(u"a.vrn"_s, FileProblem::pipe); }},
        {"notAFile device", [](const QvStrings& s) { return s.notAFile(u"a.vrn"_s, FileProblem::device); }},
        {"notAFile socket", [](const QvStrings& s) { return s.notAFile(u"a.vrn"_s, FileProblem::socket); }},
        {"presetSaved", [](const QvStrings& s) { return s.presetSaved(u"P"_s); }},
        {"presetLoaded", [](const QvStrings& s) { return s.presetLoaded(u"P"_s); }},
        {"quitConfirmMessage", [](const QvStrings& s) { return s.quitConfirmMessage(u"T"_s); }},
        {"tabCloseConfirmMessage", [](const QvStrings& s) { return s.tabCloseConfirmMessage(u"T"_s); }},
        {"updateAvailable", [](const QvStrings& s) { return s.updateAvailable(u"2.1"_s); }},
        {"updateDownloading", [](const QvStrings& s) { return s.updateDownloading(u"1"_s, u"9"_s); }},
        {"audioBluetoothHint", [](const QvStrings& s) { return s.audioBluetoothHint(u"H"_s); }},
        {"audioLatencyActiveHint", [](const QvStrings& s) { return s.audioLatencyActiveHint(u"H"_s, 20); }},
        {"settingsAudioLatencyDevice", [](const QvStrings& s) { return s.settingsAudioLatencyDevice(u"H"_s); }},
        {"settingsMidiStatusConnected", [](const QvStrings& s) { return s.settingsMidiStatusConnected(u"K"_s); }},
        {"midiRecordArmedStatus", [](const QvStrings& s) { return s.midiRecordArmedStatus(); }},
        {"sicherungZeit", [=](const QvStrings& s) { return s.sicherungZeit(time); }},
        {"settingsZwischenspeichernMinuten 0", [](const QvStrings& s) { return s.settingsZwischenspeichernMinuten(0); }},
        {"settingsZwischenspeichernMinuten 1", [](const QvStrings& s) { return s.settingsZwischenspeichernMinuten(1); }},
        {"settingsZwischenspeichernMinuten 5", [](const QvStrings& s) { return s.settingsZwischenspeichernMinuten(5); }},
        {"pdfFooterPageOf", [](const QvStrings& s) { return s.pdfFooterPageOf(1, 2); }},
        {"whatsNewTitle", [](const QvStrings& s) { return s.whatsNewTitle(u"2.0.9"_s); }},
        // Labels and tool tips
        {"printDensityTooltip compact", [](const QvStrings& s) { return s.printDensityTooltip(PrintRowDensity::compact); }},
        {"printDensityTooltip expanded",
         [](const QvStrings& s) { return s.printDensityTooltip(PrintRowDensity::expanded); }},
        {"accidentalModeCurrent", [](const QvStrings& s) { return s.accidentalModeCurrent(u"L"_s); }},
        {"tipUndo", [](const QvStrings& s) { return s.tipUndo(); }},
        {"tipRedo", [](const QvStrings& s) { return s.tipRedo(); }},
        {"tipLoop", [](const QvStrings& s) { return s.tipLoop(); }},
        {"tipMidiMode", [](const QvStrings& s) { return s.tipMidiMode(); }},
        {"tipZoom", [](const QvStrings& s) { return s.tipZoom(); }},
        {"noteChangeShortcuts", [](const QvStrings& s) { return s.noteChangeShortcuts(); }},
        {"noteTieShortcut", [](const QvStrings& s) { return s.noteTieShortcut(); }},
        {"scBarMarkClickKey", [](const QvStrings& s) { return s.scBarMarkClickKey(); }},
        {"settingsKeyboardLayoutHint", [](const QvStrings& s) { return s.settingsKeyboardLayoutHint(); }},
        {"tieDiscoveryHint", [](const QvStrings& s) { return s.tieDiscoveryHint(); }},
        {"settingsInvertZoomHint", [](const QvStrings& s) { return s.settingsInvertZoomHint(); }},
        {"keyNameLabel", [](const QvStrings& s) { return s.keyNameLabel(u"Fis-Dur"_s, true); }},
        // Editing, harmony, arrangement
        {"barOpCopyAction", [](const QvStrings& s) { return s.barOpCopyAction(2); }},
        {"barOpDeleteAction", [](const QvStrings& s) { return s.barOpDeleteAction(1); }},
        {"barOpHideAction", [](const QvStrings& s) { return s.barOpHideAction(2); }},
        {"barOpShowAction", [](const QvStrings& s) { return s.barOpShowAction(1); }},
        {"barOpPasteOverwriteAction", [](const QvStrings& s) { return s.barOpPasteOverwriteAction(2); }},
        {"barOpMultiRestAction", [](const QvStrings& s) { return s.barOpMultiRestAction(4); }},
        {"repeatCountLabel", [](const QvStrings& s) { return s.repeatCountLabel(2); }},
        {"voltaFirstEndingPassesLabel", [](const QvStrings& s) { return s.voltaFirstEndingPassesLabel(u"1."_s); }},
        {"voltaV2MustFollowV1", [](const QvStrings& s) { return s.voltaV2MustFollowV1(3); }},
        {"voltaAutoRepeatAdded", [](const QvStrings& s) { return s.voltaAutoRepeatAdded(3); }},
        {"timeSigDialogTitle", [](const QvStrings& s) { return s.timeSigDialogTitle(3); }},
        {"lyricsFlyoutVerse", [](const QvStrings& s) { return s.lyricsFlyoutVerse(1); }},
        {"timeSigCutBody 1", [](const QvStrings& s) { return s.timeSigCutBody(1); }},
        {"timeSigCutBody 2", [](const QvStrings& s) { return s.timeSigCutBody(2); }},
        {"timeSigCutLine", [](const QvStrings& s) { return s.timeSigCutLine(3, 2, 1); }},
        {"timeSigCutMore", [](const QvStrings& s) { return s.timeSigCutMore(2); }},
        {"harmonyBar", [](const QvStrings& s) { return s.harmonyBar(4); }},
        {"harmonyConfidenceWord high", [](const QvStrings& s) { return s.harmonyConfidenceWord(0.9); }},
        {"harmonyConfidenceWord mid", [](const QvStrings& s) { return s.harmonyConfidenceWord(0.5); }},
        {"harmonyConfidenceWord low", [](const QvStrings& s) { return s.harmonyConfidenceWord(0.1); }},
        {"harmonyPartKey", [](const QvStrings& s) { return s.harmonyPartKey(u"A"_s); }},
        {"harmonyPartChords", [](const QvStrings& s) { return s.harmonyPartChords(2); }},
        {"harmonyPartCleared", [](const QvStrings& s) { return s.harmonyPartCleared(1); }},
        {"harmonyWillWrite", [](const QvStrings& s) { return s.harmonyWillWrite(u"x"_s); }},
        {"harmonySkippedBars 1", [](const QvStrings& s) { return s.harmonySkippedBars(1); }},
        {"harmonySkippedBars 2", [](const QvStrings& s) { return s.harmonySkippedBars(2); }},
        {"harmonyDoubtOneTone", [](const QvStrings& s) { return s.harmonyDoubtOneTone(u"C"_s, u"G"_s, u"F#"_s); }},
        {"harmonyDoubtParallel", [](const QvStrings& s) { return s.harmonyDoubtParallel(u"C"_s, u"a"_s); }},
        {"harmonyDisagree", [](const QvStrings& s) { return s.harmonyDisagree(u"C"_s, u"G"_s); }},
        {"arrangementAllGood", [](const QvStrings& s) { return s.arrangementAllGood(8); }},
        {"arrangementSummary", [](const QvStrings& s) { return s.arrangementSummary(1, 2); }},
        {"arrangementFlowHint", [](const QvStrings& s) { return s.arrangementFlowHint(8); }},
        {"arrangementBarsRange", [](const QvStrings& s) { return s.arrangementBarsRange(1, 4); }},
        {"arrangementSkippedBar", [](const QvStrings& s) { return s.arrangementSkippedBar(5); }},
        {"arrangementSkippedBars", [](const QvStrings& s) { return s.arrangementSkippedBars(5, 6); }},
        // Tutorial
        {"tutTransportTitle", [](const QvStrings& s) { return s.tutTransportTitle(); }},
        {"tutHeaderTitle", [](const QvStrings& s) { return s.tutHeaderTitle(); }},
        {"tutWelcomeBody", [](const QvStrings& s) { return s.tutWelcomeBody(); }},
        {"tutMenuToolsBody", [](const QvStrings& s) { return s.tutMenuToolsBody(); }},
        {"tutMenuTransposeBody", [](const QvStrings& s) { return s.tutMenuTransposeBody(); }},
        {"tutPdfBody", [](const QvStrings& s) { return s.tutPdfBody(); }},
        {"tutTransportBody", [](const QvStrings& s) { return s.tutTransportBody(); }},
    };
    addEach(a, "midiInputModeHint", MidiInputMode::record, &QvStrings::midiInputModeHint);
    addEach(a, "labelForNoteStyle", NoteStyle::sebastian, &QvStrings::labelForNoteStyle);
    addEach(a, "labelForChordVoicing", ChordVoicingStyle::rich, &QvStrings::labelForChordVoicing);
    addEach(a, "labelForLyricsFont", LyricsFont::handwritten, &QvStrings::labelForLyricsFont);
    addEach(a, "labelForAccidentalDisplayMode", AccidentalDisplayMode::keyBased,
            &QvStrings::labelForAccidentalDisplayMode);
    addEach(a, "labelForHalfDiminishedStyle", HalfDiminishedStyle::minorSevenFlatFive,
            &QvStrings::labelForHalfDiminishedStyle);
    addEach(a, "labelForScheme", QvSchemeName::hellRuhig, &QvStrings::labelForScheme);
    addEach(a, "labelForChordColorPreset", ChordColorPreset::sageMint, &QvStrings::labelForChordColorPreset);
    addEach(a, "labelForPrintRowDensity", PrintRowDensity::expanded, &QvStrings::labelForPrintRowDensity);
    addEach(a, "labelForMidiInputMode", MidiInputMode::record, &QvStrings::labelForMidiInputMode);
    addEach(a, "noteInputSchemeSummary", NoteInputScheme::dorico, &QvStrings::noteInputSchemeSummary);
    addEach(a, "labelForMultiRestBlock", MultiRestBlock::volta, &QvStrings::labelForMultiRestBlock);
    addEach(a, "labelForBarRepeatBlock", BarRepeatBlock::inMultiRest, &QvStrings::labelForBarRepeatBlock);
    // The accessor takes two arguments, so addEach does not fit and both ranges are crossed by
    // hand: kind 3 with 1 further becomes "arrangementIssueText#3/1". As with addEach,
    // signInsideRest has to stay the highest kind.
    for (int v = 0; v <= static_cast<int>(ArrangementIssueKind::signInsideRest); ++v) {
        for (int further : {0, 1, 2}) {
            a.push_back({"arrangementIssueText#" + std::to_string(v) + "/" + std::to_string(further),
                         [=](const QvStrings& s) {
                             return s.arrangementIssueText(static_cast<ArrangementIssueKind>(v), further);
                         }});
        }
    }
    addEach(a, "deleteMarker", MarkerKind::timeSig, &QvStrings::deleteMarker);
    addEach(a, "deleteBarline", Barline::repeatBoth, &QvStrings::deleteBarline);
    // The argument is a plain int and not an enum, so the programs to try are listed one by one;
    // another program with a name of its own has to be added here.
    for (int program : {0, 4, 5, 16, 19, 6, 11, 48, 24, 128})
        a.push_back({"labelForInstrument#" + std::to_string(program),
                     [=](const QvStrings& s) { return s.labelForInstrument(program); }});
    // Title and body become separate entries, so a failure tells which of the two is at fault. The
    // 11 must match the length of the list in all four languages: at() needs a valid index, and an
    // entry after the eleventh would not be read.
    for (int i = 0; i < 11; ++i) {
        a.push_back({"kompassHelpTexts title#" + std::to_string(i),
                     [=](const QvStrings& s) { return s.kompassHelpTexts().at(i).first; }});
        a.push_back({"kompassHelpTexts body#" + std::to_string(i),
                     [=](const QvStrings& s) { return s.kompassHelpTexts().at(i).second; }});
    }
    // Each version stands with its number of items, so an item added to 2.0.9 is checked only
    // after the 6 is raised. The lambda keeps its own copies of version and i, because both are
    // gone when it is called.
    for (const auto& [version, count] : {std::pair{u"2.0.9"_s, 6}, std::pair{u"2.0.8"_s, 5}}) {
        for (int i = 0; i < count; ++i)
            a.push_back({"whatsNewItems " + version.toStdString() + "#" + std::to_string(i),
                         [=](const QvStrings& s) { return s.whatsNewItems(version).at(i); }});
    }
    return a;
}

TEST(Completeness, EveryHandWrittenAccessorAnswersInFourLanguages)
{
    // The same call runs against one QvStrings per language, written out in the order
    // checkFourLanguages expects. Swapping two of them would test a text against the wrong word
    // list.
    for (const Accessor& accessor : handWritten()) {
        const QString texts[4] = {accessor.call(QvStrings(AppLanguage::de)), accessor.call(QvStrings(AppLanguage::en)),
                                  accessor.call(QvStrings(AppLanguage::es)), accessor.call(QvStrings(AppLanguage::it))};
        checkFourLanguages(accessor.name, texts);
    }
}

} // namespace

}  // namespace completeness_test
#undef QV_COUNTED
