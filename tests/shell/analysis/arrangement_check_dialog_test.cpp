/*
 * Checks the arrangement dialog's contents as plain data, without opening a window. The tests
 * write a song form as a short string of bar tokens, let formSong build the Song and construct an
 * ArrangementDialogModel from it. They then read back three things: the findings with their texts
 * and target bars, the summary sentences, and the rows of the flow, which are the stretches in the
 * order they are played. Further tests cover bar widths and the colours of repeated stretches.
 * Language is an argument of each text call, so one model can be read in English and German.
 */
#include "shell/analysis/arrangement_check_dialog.h"

#include "support/qstring_printer.h"
#include "support/song_form_builder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace arrangement_check_dialog_test {

using namespace song_form_test;
using K = ArrangementIssueKind;

// Shared by the helper and the tests; where German is expected, a QvStrings for it is made on the
// spot.
const QvStrings en(AppLanguage::en);

// The finding of the kind in the dialog's list; the test fails when there is none.
std::optional<BefundZeile> findingOf(const ArrangementDialogModel& model, K kind)
{
    // The first match wins, so in a song with several findings of one kind only the earliest in
    // the list is compared.
    for (const BefundZeile& row : model.findingRows()) {
        if (row.finding.kind == kind)
            return row;
    }
    return std::nullopt;
}

// One row per case: a minimal form that provokes the finding, and what the dialog must say about
// it. Only the finding of the row's kind is looked at, since a form may raise others too: ". .
// DSC" serves three rows because it raises three errors at once.
TEST(ArrangementDialogFindings, EveryKindsTextBarAndTarget)
{
    struct Row {
        K kind;
        const char* bars;
        // The bar numbers in ending() are zero-based and inclusive, followed by the passes it is
        // played on: ending(1, 4, {5}) spans bars 2 to 5 and sounds on the fifth pass only.
        std::vector<VoltaPair> voltas;
        bool error;
        // Counted from one, as the user reads it, while target below holds zero-based indices:
        // "Bar 3" goes with {2}. A finding that belongs to no bar has an empty text and no
        // targets.
        const char* barText;
        std::vector<int> target;
        const char* text;
    };
    const Row rows[] = {
        {K::dsOhneSegno, ". . DSC", {}, true, "Bar 3", {2},
         "D.S. needs a segno, but there is none. Playback ignores the jump."},
        {K::alCodaOhneCoda, ". . DSC", {}, true, "Bar 3", {2},
         "al Coda needs a coda sign, but there is none. The move to the coda never happens."},
        {K::alCodaOhneToCoda, ". . DSC", {}, true, "Bar 3", {2},
         "al Coda needs a „To Coda\" mark: the point where playback moves to the coda after the jump. It is "
         "missing."},
        {K::alFineOhneFine, ". DCF", {}, true, "Bar 2", {1},
         "al Fine needs a fine mark, but there is none. The piece ends at the last bar instead of the intended "
         "close."},
        {K::segnoOhneDs, ". S S", {}, false, "Bar 2", {1},
         "A segno is set, but no D.S. jumps to it. The sign does nothing."},
        {K::codaOhneAlCoda, ". C C", {}, false, "Bar 2", {1}, "A coda sign is set, but no „al Coda\" leads to it."},
        {K::fineOhneAlFine, "F .", {}, false, "Bar 1", {0},
         "A fine mark is set, but no „al Fine\" ends there. Without the jump, playback passes it by."},
        {K::toCodaOhneAlCoda, "TC TC .", {}, false, "Bar 1", {0},
         "A „To Coda\" is set, but no „al Coda\" leads there. On the first pass it is ignored anyway."},
        {K::zweitesSegno, "S S DS", {}, false, "Bar 2", {1},
         "A second segno. Only the first one counts during playback."},
        {K::zweiteCoda, ". C C", {}, false, "Bar 3", {2},
         "A second coda sign. Only the first one counts during playback."},
        {K::voltaOhneWiederholung, ". . .", {pairOf({ending(1, 1, {1}), ending(2, 2, {2})})}, false, "Bar 2", {1},
         "A volta bracket without a repeat sign. Without a repeat there is only one pass, so the brackets "
         "distinguish nothing."},
        {K::letzteVoltaMitWiederholung, "|: :| . :| .", {pairOf({ending(1, 1, {1}), ending(2, 3, {2})})}, false,
         "Bar 4", {3},
         "The last volta bracket carries a repeat sign of its own, so it jumps back once more instead of ending "
         "the pass."},
        // Bars 2, 3 and 5 never sound (bar 4 is hidden): one finding that names all three.
        {K::taktKlingtNie, ". . . H . .", {pairOf({ending(1, 4, {5})})}, true, "Bar 2", {1, 2, 4},
         "This bar never sounds in any pass (and 2 more)."},
        {K::taktKlingtNie, ". . .", {pairOf({ending(1, 1, {1}), ending(2, 2, {2})})}, true, "Bar 3", {2},
         "This bar never sounds in any pass."},
        {K::wiederholungGreiftNie, ". :| DC", {pairOf({ending(1, 1, {2})})}, true, "Bar 2", {1},
         "The repeat sign at this bar never takes effect: playback does not jump back here. Usually it sits in a "
         "volta bracket that the last pass skips."},
        {K::ablaufDrehtSich, ":|300 DS", {}, true, "", {},
         "The flow goes in circles: playback stops at a safety limit. Usually two jumps point at each other."},
    };
    for (const Row& r : rows) {
        // Names the kind and the form in a failure message, which would otherwise not tell which
        // row of the table broke.
        SCOPED_TRACE(debugText(r.kind).toStdString() + " in " + r.bars);
        const ArrangementDialogModel model(formSong(r.bars, r.voltas));
        const std::optional<BefundZeile> row = findingOf(model, r.kind);
        // Guards the dereferences below. ASSERT leaves the whole test, so a missing finding also
        // keeps the later rows from running, whereas a wrong text lets them go on.
        ASSERT_TRUE(row);
        EXPECT_EQ(row->fehler(), r.error);
        // The expected texts hold characters outside ASCII, such as the low opening quote, so they
        // are decoded as UTF-8 before the comparison.
        EXPECT_EQ(row->barRangeText(en), QString::fromUtf8(r.barText));
        EXPECT_EQ(row->targetBars(), r.target);
        EXPECT_EQ(row->text(en), QString::fromUtf8(r.text));
    }
}

TEST(ArrangementDialogFindings, TheSummaryCountsErrorsAndNotesAndTheFlowEmptySongSaysSo)
{
    // A D.S. al Coda with nothing to go to: three errors on the D.S. bar; a second segno would be a note.
    const ArrangementDialogModel dsAlCoda(formSong(". . DSC"));
    // The three are the missing segno, the missing coda and the missing To Coda mark, all on bar
    // 3.
    EXPECT_EQ(dsAlCoda.errorCount(), 3);
    EXPECT_EQ(dsAlCoda.hintCount(), 0);
    EXPECT_EQ(dsAlCoda.kopfSatz(en),
              QStringLiteral("3 error(s), 0 note(s). An error means playback does something other than the sheet promises."));

    const ArrangementDialogModel secondSegno(formSong("S S DS"));
    EXPECT_EQ(secondSegno.kopfSatz(en),
              QStringLiteral("0 error(s), 1 note(s). An error means playback does something other than the sheet promises."));
    // The same model read in German: the counts stay, and one note takes the singular "Hinweis",
    // where English writes "note(s)" for any number.
    EXPECT_EQ(secondSegno.kopfSatz(QvStrings(AppLanguage::de)),
              QStringLiteral("0 Fehler, 1 Hinweis. Fehler heißt: die Wiedergabe tut etwas anderes, als das Blatt verspricht."));

    // The braces matter: with Song() in parentheses this line would declare a function instead of
    // a model.
    const ArrangementDialogModel empty{Song{}};
    EXPECT_EQ(empty.kopfSatz(en), QStringLiteral("Nothing to report. The song runs for 0 bars, repeats included."));
    EXPECT_EQ(empty.rowCount(), 0u);
    EXPECT_TRUE(empty.findingRows().empty());
    EXPECT_EQ(empty.flowHint(en),
              QStringLiteral("Top to bottom: this is how the song plays. The bar shows the length, the names are your "
                             "sections. 0 bars in total."));

    // The finding without a bar leads the list.
    const ArrangementDialogModel circles(formSong(":|300 DS"));
    // Calling front() on an empty vector is undefined, so the test has to stop here if there are
    // no findings.
    ASSERT_FALSE(circles.findingRows().empty());
    EXPECT_EQ(circles.findingRows().front().finding.kind, K::ablaufDrehtSich);
}

// ---------------------------------------------------------------------------- the flow

// How each row of the flow is reached, and which bars it covers.
void flowOf(const ArrangementDialogModel& model, std::vector<QString>& reasons, std::vector<QString>& ranges)
{
    // Rows are appended without clearing the vectors, so callers must pass empty ones. The index
    // counts from zero and the row's own number from one, which is checked on the way.
    for (size_t i = 0; i < model.rowCount(); ++i) {
        const AblaufZeile z = model.flowRow(i);
        EXPECT_EQ(z.rowNumber, static_cast<int>(i) + 1);
        reasons.push_back(z.grundText(en));
        ranges.push_back(z.rangeText(en));
    }
}

TEST(ArrangementDialogFlow, RowsSayHowEachStretchIsReached)
{
    struct Case {
        const char* name;
        const char* bars;
        std::vector<VoltaPair> voltas;
        std::vector<QString> reasons;
        std::vector<QString> ranges;
        // Bars played, with repeats counted again, so it equals the lengths of the ranges added
        // up: bars 1–5, 1–4 and 6–8 give 5 + 4 + 3 = 12.
        int played;
    };
    // A new stretch starts wherever playback does not go on to the next bar, be it a jump back, a
    // jump ahead or an ending passed over. In the second case the second pass plays bars 1–4,
    // skips the first ending in bar 5 and goes on at bar 6, which makes a third row.
    const Case cases[] = {
        // The second pass runs on into bar 5 without a break: one stretch.
        {"repeat at the end of bar 4", ". . . :| . . . .", {}, {"start", "repeat"}, {"bars 1–4", "bars 1–8"}, 12},
        {"first and second ending",
         ". . . . :| . . .",
         {pairOf({ending(4, 4, {1}), ending(5, 5, {2})})},
         {"start", "repeat", "on without bar 5"},
         {"bars 1–5", "bars 1–4", "bars 6–8"},
         12},
        {"an ending of two bars passed over",
         "|: . :| . . .",
         {pairOf({ending(1, 2, {1}), ending(3, 3, {2})})},
         {"start", "repeat", "on without bars 2–3"},
         {"bars 1–3", "Bar 1", "bars 4–6"},
         7},
        {"dal segno al coda", ". S TC DSC C .", {}, {"start", "D.S.", "to coda"}, {"bars 1–4", "bars 2–3", "bars 5–6"}, 8},
        {"da capo al fine", ". F . DCF", {}, {"start", "D.C."}, {"bars 1–4", "bars 1–2"}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ArrangementDialogModel model(formSong(c.bars, c.voltas));
        std::vector<QString> reasons;
        std::vector<QString> ranges;
        flowOf(model, reasons, ranges);
        // Comparing whole vectors also catches a missing or surplus row.
        EXPECT_EQ(reasons, c.reasons);
        EXPECT_EQ(ranges, c.ranges);
        EXPECT_EQ(model.report().gespielteTakte(), c.played);
        // This wording appears only for a form without findings, so each case also shows that a
        // well-formed song raises none.
        EXPECT_EQ(model.kopfSatz(en), QStringLiteral("Nothing to report. The song runs for %1 bars, repeats included.")
                                          .arg(c.played));
    }

    // German names the way back in words.
    const ArrangementDialogModel daCapo(formSong(". F . DCF"));
    EXPECT_EQ(daCapo.flowRow(1).grundText(QvStrings(AppLanguage::de)), QStringLiteral("D.C., zurück zum Anfang"));
}

TEST(ArrangementDialogFlow, LengthBarsLabelsAndMarks)
{
    // Bar 1 (Intro) alone is reached again by the D.S.; the longest stretch is bars 1–10.
    Song song = formSong("S+L=Intro L=Verse . . . . . F . DSF");
    const ArrangementDialogModel model(song);
    // Stops the test before flowRow(1) is asked for a row that does not exist.
    ASSERT_EQ(model.rowCount(), 2u);
    // The longest stretch sets the scale for all widths: its 10 bars fill the 190 px, and the 8
    // bars of the way back get their share of that.
    EXPECT_EQ(model.longestSegmentLength(), 10);
    const AblaufZeile all = model.flowRow(0);
    EXPECT_DOUBLE_EQ(all.barWidth(), 190.0);
    EXPECT_EQ(all.labelText(), QStringLiteral("Intro · Verse"));
    // Each mark carries a zero-based bar, so the fine on the eighth bar is 7. The outer
    // parentheses are needed because the preprocessor would split the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ(all.flowMarks, (std::vector<FlowMark>{{Marke::segno, 0}, {Marke::fine, 7}}));
    const AblaufZeile back = model.flowRow(1);
    EXPECT_EQ(back.grundText(en), QStringLiteral("D.S."));
    EXPECT_EQ(back.rangeText(en), QStringLiteral("bars 1–8"));
    EXPECT_DOUBLE_EQ(back.barWidth(), 152.0);  // 190 × 8 / 10

    // Marks come bar by bar, on each bar segno, coda, fine, To Coda.
    const ArrangementDialogModel marks(formSong("TC+C+S . F"));
    // The token names To Coda first and segno last, yet the marks come out the other way round:
    // their order is fixed and does not follow the input.
    EXPECT_EQ(marks.flowRow(0).flowMarks,
              (std::vector<FlowMark>{{Marke::segno, 0}, {Marke::coda, 0}, {Marke::toCoda, 0}, {Marke::fine, 2}}));

    // However long the longest stretch, one bar is at least 14 px; a stretch as long as it is all 190.
    struct Width {
        int length;
        int longest;
        double width;
    };
    // The values sit on both sides of the lower bound: 190 × 7 / 100 = 13.3 is raised to 14, while
    // 190 × 8 / 100 = 15.2 stands.
    const Width widths[] = {{1, 100, 14.0}, {7, 100, 14.0}, {8, 100, 15.2}, {50, 100, 95.0}, {100, 100, 190.0}};
    for (const Width& w : widths) {
        AblaufZeile z;
        // Starting at a bar other than the first shows that the length counts, not the position.
        // lastBar is inclusive, hence the − 1: a length of 8 covers 3 to 10.
        z.segment.firstBar = 3;
        z.segment.lastBar = 3 + w.length - 1;
        z.longestLength = w.longest;
        EXPECT_DOUBLE_EQ(z.barWidth(), w.width) << w.length;
    }
    AblaufZeile none;
    // A longest length of zero must not be divided by; the full width is expected instead.
    none.longestLength = 0;
    EXPECT_DOUBLE_EQ(none.barWidth(), 190.0);
}

TEST(ArrangementDialogFlow, RepeatedStretchesAreLighterAndTheirLabelsReadable)
{
    // The accent at 45 % over the panel: black over white is 0.55 × 255 = 140.25 → 140.
    EXPECT_EQ(balkenGrund(QColor(0, 0, 0), QColor(255, 255, 255), true), QColor(140, 140, 140));
    // Each channel is mixed by itself: red 0.45 × 255 = 114.75 → 115, blue 0.55 × 255 = 140.25 →
    // 140.
    EXPECT_EQ(balkenGrund(QColor(255, 0, 0), QColor(0, 0, 255), true), QColor(115, 0, 140));
    // A stretch heard for the first time keeps the pure accent, and the panel colour plays no
    // part.
    EXPECT_EQ(balkenGrund(QColor(12, 34, 56), QColor(255, 255, 255), false), QColor(12, 34, 56));

    // The contrast ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance, so black and
    // white give 1.05 / 0.05 = 21, the maximum. The order of the arguments makes no difference,
    // and equal colours give 1.
    EXPECT_DOUBLE_EQ(kontrast(Qt::white, Qt::black), 21.0);
    EXPECT_DOUBLE_EQ(kontrast(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(kontrast(QColor(0x33, 0x66, 0x99), QColor(0x33, 0x66, 0x99)), 1.0);
    // Grey 0x7F: white 4.005 against dark 3.94; grey 0x80: white 3.95 against dark 4.00.
    const QColor dark = QColor::fromRgba(0xFF1B2330);
    // The label takes white or the dark tone, whichever contrasts more with the bar. These two
    // neighbouring greys pin the point where the choice flips.
    EXPECT_EQ(schriftAufBalken(QColor(0x7F, 0x7F, 0x7F)), QColor(Qt::white));
    EXPECT_EQ(schriftAufBalken(QColor(0x80, 0x80, 0x80)), dark);
    EXPECT_EQ(schriftAufBalken(QColor(Qt::white)), dark);
    EXPECT_EQ(schriftAufBalken(dark), QColor(Qt::white));
}

TEST(ArrangementDialogFlow, AFormThatLoopsShowsWhatWasExpanded)
{
    // A repeat of three hundred passes runs into the step limit (64 × 2 + 128 = 256 bars played).
    const ArrangementDialogModel model(formSong(":|300 DS"));
    EXPECT_EQ(model.report().gespielteTakte(), 256);
    // Also protects rowCount() - 1 below, which would wrap around to a huge index if there were no
    // rows.
    ASSERT_GT(model.rowCount(), 100u);
    EXPECT_EQ(model.flowRow(0).grundText(en), QStringLiteral("start"));
    EXPECT_EQ(model.flowRow(1).grundText(en), QStringLiteral("repeat"));
    // The limit of 256 falls before the three hundred passes are through, so playback never gets
    // past bar 1 and the D.S. in bar 2 is not reached.
    EXPECT_EQ(model.flowRow(model.rowCount() - 1).rangeText(en), QStringLiteral("Bar 1"));
}

} // namespace arrangement_check_dialog_test
