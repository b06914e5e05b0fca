#include "page_sheet_fixture.h"

#include "model/arrangement_check.h"
#include "model/playback_order.h"
#include "model/song_lines.h"
#include "model/vrn_file.h"
#include "shell/volta_mode_controller.h"
#include "sheet/state/sheet_dialog_port.h"

#include <algorithm>
#include <random>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace bar_form_property_test {

// Random edit sequences on random songs: after every step the song must survive its file, the
// playback order and the arrangement check, and undoing every step must give the first song back.

namespace {

using namespace sheet_test;

class BarFormProperty : public PageSheetFixture {
protected:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(int percent) { return pick(1, 100) <= percent; }
    int barCount() const { return static_cast<int>(page->song().bars.size()); }
    int anyBar() { return pick(0, std::max(0, barCount() - 1)); }

    Song randomSong()
    {
        Song song;
        const int n = pick(3, 14);
        const QStringList names = {"C", "Dm7", "G7", "F", "Am", "N.C.", "Bb"};
        int beats = 4;  // of the signature in force
        for (int i = 0; i < n; ++i) {
            Bar b;
            const int chords = pick(0, 2);
            for (int k = 0; k < chords; ++k)
                b.chordBars.push_back(ChordBar{.startBeat = 2.0 * k, .lengthBeats = chance(15) ? 3.0 : 2.0,
                                               .chord = names[pick(0, int(names.size()) - 1)]});
            if (chance(30))
                b.notes.push_back(Note{.startBeat = double(pick(0, 3)), .lengthBeats = 1.0, .pitchMidi = pick(55, 79)});
            if (chance(25))
                b.endBarline = static_cast<Barline>(pick(0, 6));
            b.repeatCount = pick(2, 4);
            b.segnoMarker = chance(8);
            b.codaMarker = chance(8);
            b.fineMarker = chance(6);
            if (chance(10))
                b.jumpInstruction = static_cast<JumpInstruction>(pick(0, 6));
            if (chance(10))
                b.sectionLabel = QStringLiteral("Part %1").arg(i);
            if (chance(10)) {
                const int sig = pick(0, 2);
                b.timeSigNum = sig == 0 ? 3 : sig == 1 ? 6 : 4;
                b.timeSigDen = sig == 1 ? 8 : 4;
                beats = *b.timeSigNum * 4 / *b.timeSigDen;
            }
            // The note inside its bar, as the program places one.
            for (Note& note : b.notes)
                note.startBeat = std::min(note.startBeat, double(beats - 1));
            b.breakAfter = chance(10);
            b.lyrics = chance(20) ? QStringLiteral("la") : QString();
            b.hidden = b.isBlank() && chance(8);
            song.bars.push_back(std::make_shared<const Bar>(std::move(b)));
        }
        song.barsPerLine = pick(2, 5);
        song.manualLineBreaks = chance(25);
        if (n >= 6 && chance(60)) {
            const int a = pick(0, n - 5);
            song.voltaPairs.emplace_back(a, a + 1, a + 2, a + 3);
        }
        const int head = pick(0, n - 2);
        if (!multiRestBlockReason(song, head, 2))
            song.bars.set(size_t(head), song.bars[size_t(head)]->copyShared({.multiRestCount = 2}));
        // The song as its file gives it back, so that the start is a song the program can hold.
        return VrnFile::decode(VrnFile::encode(song, {}));
    }

    std::set<int> someBars(int most)
    {
        std::set<int> out;
        const int k = pick(1, most);
        for (int i = 0; i < k; ++i)
            out.insert(anyBar());
        return out;
    }

    void answerDialogs()
    {
        for (auto& a : dialogs.cutAnswers) {
            const bool agree = chance(70);
            if (a.complete(agree) && agree)
                ++agreedCuts;
        }
        for (auto& a : dialogs.timeSigAnswers)
            a.complete(TimeSig{pick(1, 7), 4});
    }

    // One random edit; returns its name for the failure message.
    QString step()
    {
        BarEditOps& ops = page->barEdit();
        SongFormOps& form = page->songForm();
        switch (pick(0, 13)) {
        case 0: {
            const int after = pick(-1, barCount() - 1);
            const int count = pick(1, 3);
            ops.insertBarsAt(after, count);
            return QStringLiteral("insert %1 after %2").arg(count).arg(after);
        }
        case 1:
            ops.selectBars(someBars(3));
            tab.barMutationBus.request(chance(50) ? BarMutationIntent::deleteSelectedBars
                                                  : BarMutationIntent::insertBarAfter);
            return QStringLiteral("delete or insert after the selection");
        case 2:
            ops.selectBars(someBars(2));
            page->runIntent(chance(30) ? SheetIntent{ClipCutIntent{}} : SheetIntent{ClipCopyIntent{}});
            ops.selectBars({anyBar()});
            page->runIntent(ClipPasteIntent{});
            return QStringLiteral("copy or cut, paste");
        case 3: {
            ops.selectBars(someBars(3));
            const int k = pick(0, 4);
            if (k == 0)
                form.applyRepeatStartToSelection();
            else if (k == 1)
                form.applyRepeatBothToSelection();
            else
                form.applyEndBarlineToSelection(k == 2 ? Barline::repeatEnd
                                                : k == 3 ? Barline::doubleBarline
                                                         : Barline::finalDouble);
            return QStringLiteral("barline %1").arg(k);
        }
        case 4: {
            const MarkerKind kind = static_cast<MarkerKind>(pick(0, 14));
            const int bar = anyBar();
            form.placeMarkerAt(bar, kind);
            if (chance(40) && page->selection().lastPlacedMarker) {
                const MarkerRef m = *page->selection().lastPlacedMarker;
                form.removeMarker(m.barIdx, m.kind);
            }
            return QStringLiteral("marker %1 on %2").arg(static_cast<int>(kind)).arg(bar);
        }
        case 5: {
            tab.voltaModeController.activate();
            const int f = anyBar();
            form.voltaPressOnBar(f);
            form.voltaDragToBar(std::min(barCount() - 1, f + pick(0, 2)));
            form.onVoltaPointerUp();
            if (tab.voltaModeController.state() == VoltaModeState::settingVolta2 && chance(80)) {
                const int s = *tab.voltaModeController.volta1LastBar() + pick(0, 2);
                form.voltaPressOnBar(std::min(barCount() - 1, s));
                form.voltaDragToBar(std::min(barCount() - 1, s + pick(0, 2)));
                const size_t before = page->song().voltaPairs.size();
                form.onVoltaPointerUp();
                if (tab.voltaModeController.state() == VoltaModeState::idle)
                    placedGroups += page->song().voltaPairs.size() >= before ? 1 : 0;
            }
            tab.voltaModeController.cancel();
            return QStringLiteral("volta from %1").arg(f);
        }
        case 6: {
            if (page->song().voltaPairs.empty())
                return QStringLiteral("no volta to change");
            const VoltaPair pair = page->song().voltaPairs.front();
            if (chance(40)) {
                form.handleVoltaDelete(pair);
                return QStringLiteral("volta deleted");
            }
            VoltaPair proposed = pair;
            proposed.endings.front().lastBar += pick(-1, 1);
            proposed.endings.back().lastBar += pick(-1, 2);
            form.handleVoltaResizeBegin();
            form.handleVoltaChanged(pair, proposed);
            form.handleVoltaResizeEnd();
            VoltaPassEdit edit{page->song().voltaPairs.empty() ? pair : page->song().voltaPairs.front()};
            form.setVoltaPasses(edit, pick(1, 3));
            return QStringLiteral("volta resized");
        }
        case 7: {
            const int bar = anyBar();
            if (chance(25)) {
                form.applyTimeSigChange(bar, std::nullopt);
            } else {
                const int sig = pick(0, 3);
                form.applyTimeSigChange(bar, sig == 0   ? TimeSig{3, 4}
                                             : sig == 1 ? TimeSig{6, 8}
                                             : sig == 2 ? TimeSig{2, 2}
                                                        : TimeSig{5, 4});
            }
            answerDialogs();
            return QStringLiteral("time signature at %1").arg(bar);
        }
        case 8: {
            const int first = anyBar();
            std::set<int> bars;
            for (int i = first; i <= std::min(barCount() - 1, first + pick(1, 3)); ++i)
                bars.insert(i);
            ops.selectBars(bars);
            form.toggleMultiRestOnSelection();
            multiRests += page->song().bars[size_t(first)]->multiRestCount.has_value() ? 1 : 0;
            return QStringLiteral("multi-bar rest from %1").arg(first);
        }
        case 9: {
            const int line = pick(0, std::max(0, lineCount(page->song()) - 1));
            if (chance(50))
                form.pushBarDownFromLine(line);
            else
                form.pullBarUpToLine(line);
            return QStringLiteral("line break on line %1").arg(line);
        }
        case 10: page->undo(); return QStringLiteral("undo");
        case 11: page->redo(); return QStringLiteral("redo");
        case 12: {
            const int k = pick(0, 3);
            if (k == 0)
                ops.insertLinesAtEnd(pick(1, 2));
            else if (k == 1)
                form.handleBarlineDelete(anyBar());
            else if (k == 2)
                ops.setBarsHidden(someBars(2), chance(70));
            else
                ops.insertLineBeforeBar(anyBar());
            return QStringLiteral("lines, barline delete or hiding (%1)").arg(k);
        }
        default: {
            RepeatCountEdit edit{anyBar()};
            form.setRepeatCount(edit, pick(1, 5));
            page->toggleBarRepeat(anyBar());
            return QStringLiteral("repeat count and bar repeat");
        }
        }
    }

    // The song encodes, decodes to the same song, and survives the playback order and the check.
    void expectSound(const QString& what)
    {
        const Song& song = page->song();
        const int n = barCount();
        const QString text = VrnFile::encode(song, {});
        const Song back = VrnFile::decode(text);
        ASSERT_EQ(VrnFile::encode(back, {}), text) << what.toStdString();
        for (const VoltaPair& pair : song.voltaPairs) {
            for (const VoltaEnding& e : pair.endings) {
                ASSERT_TRUE(e.firstBar >= 0 && e.firstBar <= e.lastBar && e.lastBar < n) << what.toStdString();
            }
        }
        const DetailedPlaybackOrder order = expandPlaybackOrderDetailed(song);
        for (int b : order.order) {
            ASSERT_TRUE(b >= 0 && b < n) << what.toStdString();
        }
        const ArrangementReport report = checkArrangement(song);
        for (const ArrangementIssue& issue : report.issues) {
            if (issue.bar) {
                ASSERT_TRUE(*issue.bar >= 0 && *issue.bar < n) << what.toStdString();
            }
        }
    }

    std::mt19937 rng;
    FakeSheetDialogs dialogs;
    // How often the sample reached the edits that need a lucky draw.
    int placedGroups = 0;
    int agreedCuts = 0;
    int multiRests = 0;
};

TEST_F(BarFormProperty, RandomEditsKeepTheSongWholeAndUndoToTheStart)
{
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        rng.seed(seed);
        if (page)
            page->dispose();
        dialogs = FakeSheetDialogs{};
        startWith(std::make_shared<const Song>(randomSong()));
        page->songForm().setDialogs(&dialogs);
        const QString start = VrnFile::encode(page->song(), {});
        QStringList steps;
        // Ten steps of at most two undo steps each stay within the twenty the history keeps.
        for (int i = 0; i < 10; ++i) {
            steps << step();
            expectSound(steps.join(QStringLiteral(" / ")));
            if (HasFatalFailure())
                return;
        }
        while (page->history().canUndo())
            page->undo();
        EXPECT_EQ(VrnFile::encode(page->song(), {}), start) << steps.join(QStringLiteral(" / ")).toStdString();
    }
    EXPECT_GT(placedGroups, 0);
    EXPECT_GT(agreedCuts, 0);
    EXPECT_GT(multiRests, 0);
}

}  // namespace

}  // namespace bar_form_property_test
