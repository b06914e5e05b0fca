#pragma once

// Random sequences of the sheet's own bar and chord commands on generated songs, each step checked as a
// musician would check it: the song's form stays whole, undo gives back exactly the song before the
// step and redo the song after it, and the song saved and opened again is the same song. And the
// song's four readers agree on its form: every repeat sign, volta bracket and closing barline that
// playback follows is drawn on a bar the sheet shows, on screen and on paper, and nothing is drawn
// that playback does not follow; what the bars carry (the time signatures in force, section labels,
// double barlines, line breaks, jumps and marks, multi-bar rests, the number at each line's start) is
// drawn where they carry it, on both; the arrangement check reports every flaw the form's rules find;
// the last bar ends with the same barline on screen and on paper. The steps put time signatures,
// section labels, endings (on rests too, which stay whole) and marks, and hide bars next to each of
// them. The choices come from any source: a seeded generator in the tests, the fuzzer's bytes in fuzz/.

#include "drawn_form.h"
#include "page_sheet_rig.h"

#include "base/fake_text_metrics.h"
#include "model/arrangement_check.h"
#include "model/bar_timing.h"
#include "model/form_rules.h"
#include "model/playback_order.h"
#include "model/song_lines.h"
#include "model/vrn_file.h"
#include "shell/bar_mutation_bus.h"
#include "shell/volta_mode_controller.h"
#include "sheet/state/bar_edit_ops.h"
#include "sheet/state/chord_note_ops.h"
#include "sheet/state/sheet_dialog_port.h"
#include "sheet/paint/page_element.h"
#include "sheet/state/song_form_ops.h"
#include "support/song_dump.h"
#include "support/song_form_builder.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sheet_test {

// Where a sequence's choices come from.
class EditChoices {
public:
    virtual ~EditChoices() = default;
    // A number in lo … hi (lo when hi < lo).
    virtual int pick(int lo, int hi) = 0;
    bool chance(int percent) { return pick(1, 100) <= percent; }
};

// How often the sequence reached the edits that need a lucky draw, so that a test can tell its sample
// reached them.
struct EditsReached {
    int restsCombined = 0;
    int groupsPlaced = 0;
    int repeatsPlaced = 0;
    int cutsAgreed = 0;
    int barsDeleted = 0;
    int chordsPasted = 0;
    int marksOnRests = 0;
    int voltasOnRests = 0;
};

class EditSequence {
public:
    explicit EditSequence(EditChoices& choices) : c_(choices) {}

    // A generated song, opened as a file is opened. Empty when the song as opened is whole; else why not
    // (a fault of the generator).
    std::string start()
    {
        const Song written = generatedSong();
        // The bars as chord rows on paper, on a single line with their notes, or on a staff.
        switch (c_.pick(0, 2)) {
        case 0: main_.settings.setShowNotationInModeA(false); break;
        case 1: break;
        default: main_.settings.setGlobalModus(SongModus::modeB); break;
        }
        main_.start();
        main_.page->setGeometry(&main_.geometry);
        main_.page->replaceSong(VrnFile::decode(VrnFile::encode(written, {})), std::nullopt);
        main_.page->songForm().setDialogs(&dialogs_);
        main_.scheduler.flush();
        reopened_.start();
        steps_.clear();
        stepEnds_ = {main_.page->songPtr()};
        return check(std::nullopt, true);
    }

    // One step of a musician, then its checks: empty when they hold, else what broke.
    std::string step()
    {
        PageSheetState& page = *main_.page;
        const SongPtr before = page.songPtr();
        const std::string beforeText = song_dump::dump(page.song());
        fault_.clear();
        const QString name = runStep();
        main_.scheduler.flush();
        steps_ << name;
        if (!fault_.empty())
            return fault_;
        const bool travel = name == QLatin1String("undo") || name == QLatin1String("redo");
        if (!travel)
            stepEnds_.insert(page.songPtr());
        const std::string broken = travel ? checkTravel(name == QLatin1String("undo"), beforeText)
                                          : check(Before{before, beforeText}, true);
        if (broken.empty())
            return broken;
        // The form before and after the step, for the reader of the failure.
        return broken + "\n  form before: " + song_form_test::endingsInWords(*before).toStdString() +
               "\n  form after:  " + song_form_test::endingsInWords(page.song()).toStdString();
    }

    const QStringList& steps() const { return steps_; }
    const EditsReached& reached() const { return reached_; }
    const Song& song() const { return main_.page->song(); }

private:
    struct Before {
        SongPtr song;
        std::string text;
    };

    // ---------------------------------------------------------------- songs

    // A whole song: plain bars, repeats, repeats with two endings, multi-bar rests and hidden bars one
    // after the other, with chords, notes, lyrics, marks, labels, line breaks and signature changes.
    Song generatedSong()
    {
        Song song;
        song.title = QStringLiteral("Form");
        song.barsPerLine = c_.pick(2, 5);
        song.manualLineBreaks = c_.chance(20);
        std::vector<BarPtr> bars;
        const int wanted = c_.pick(4, 18);
        while (static_cast<int>(bars.size()) < wanted) {
            const int at = static_cast<int>(bars.size());
            const int kind = c_.pick(0, 9);
            if (kind == 0) {
                // A repeat of one to three bars.
                const int length = c_.pick(1, 3);
                for (int k = 0; k < length; ++k)
                    bars.push_back(std::make_shared<const Bar>(contentBar(song, bars)));
                openRepeat(bars, at);
                closeRepeat(bars, at + length - 1);
            } else if (kind == 1) {
                // A repeat whose last bar is its first ending, the bar after it the second.
                const int length = c_.pick(2, 3);
                for (int k = 0; k <= length; ++k)
                    bars.push_back(std::make_shared<const Bar>(contentBar(song, bars)));
                openRepeat(bars, at);
                closeRepeat(bars, at + length - 1);
                BarPtr& second = bars[size_t(at + length)];
                second = second->copyShared({.endBarline = Barline::doubleBarline});
                song.voltaPairs.emplace_back(at + length - 1, at + length - 1, at + length, at + length);
            } else if (kind == 2) {
                // A multi-bar rest: blank bars, a label only over its head, a break only after its end.
                const int length = c_.pick(2, 4);
                for (int k = 0; k < length; ++k) {
                    Bar b;
                    b.lyrics = c_.chance(20) ? QStringLiteral("oh") : QString();
                    bars.push_back(std::make_shared<const Bar>(std::move(b)));
                }
                Bar::Patch head{.multiRestCount = length};
                if (c_.chance(30))
                    head.sectionLabel = QStringLiteral("B");
                bars[size_t(at)] = bars[size_t(at)]->copyShared(head);
                if (c_.chance(20))
                    bars.back() = bars.back()->copyShared({.breakAfter = true});
            } else if (kind == 3) {
                Bar b;
                b.hidden = true;
                b.lyrics = c_.chance(30) ? QStringLiteral("la") : QString();
                bars.push_back(std::make_shared<const Bar>(std::move(b)));
            } else {
                bars.push_back(std::make_shared<const Bar>(contentBar(song, bars)));
            }
        }
        if (bars.back()->endBarline == Barline::normal && !c_.chance(15)) {
            const Barline closing = c_.chance(85) ? Barline::finalDouble : Barline::finalThin;
            // A hidden last bar shows no closing barline: the song ends plain there.
            if (!bars.back()->hidden)
                bars.back() = bars.back()->copyShared({.endBarline = closing});
        }
        song.bars.assign(bars);
        return song;
    }

    Bar contentBar(const Song& song, const std::vector<BarPtr>& before)
    {
        static const char* const names[] = {"C", "Dm7", "G7", "F", "Am", "Bb", "E7", "N.C."};
        Bar b;
        if (c_.chance(10)) {
            const int sig = c_.pick(0, 2);
            b.timeSigNum = sig == 0 ? 3 : sig == 1 ? 6 : 2;
            b.timeSigDen = sig == 1 ? 8 : 4;
        }
        double beats = song.timeSigNumerator * 4.0 / song.timeSigDenominator;
        for (auto it = before.rbegin(); it != before.rend() && !b.hasTimeSigChange(); ++it)
            if ((*it)->hasTimeSigChange()) {
                beats = *(*it)->timeSigNum * 4.0 / *(*it)->timeSigDen;
                break;
            }
        if (b.hasTimeSigChange())
            beats = *b.timeSigNum * 4.0 / *b.timeSigDen;
        const int chords = c_.pick(0, 2);
        for (int k = 0; k < chords; ++k) {
            const double start = k * beats / chords;
            b.chordBars.push_back(ChordBar{.startBeat = start, .lengthBeats = beats / chords,
                                           .chord = QString::fromLatin1(names[c_.pick(0, 7)])});
        }
        if (c_.chance(30))
            b.notes.push_back(Note{.startBeat = double(c_.pick(0, int(beats) - 1)), .lengthBeats = 1.0,
                                   .pitchMidi = c_.pick(55, 79)});
        if (c_.chance(30))
            b.lyrics = QStringLiteral("la");
        if (c_.chance(10))
            b.moreVerses = {QStringLiteral("lo")};
        b.segnoMarker = c_.chance(6);
        b.codaMarker = c_.chance(6);
        b.fineMarker = c_.chance(5);
        if (c_.chance(8))
            b.jumpInstruction = static_cast<JumpInstruction>(c_.pick(0, 6));
        if (c_.chance(8))
            b.sectionLabel = QStringLiteral("A");
        b.breakAfter = c_.chance(10);
        if (b.chordBars.empty() && !before.empty() && !before.back()->chordBars.empty() && c_.chance(10))
            b.repeatPrevBar = true;
        return b;
    }

    // The start sign of a repeat that opens bar `at`: the song's leading repeat, else on the bar before.
    static void openRepeat(std::vector<BarPtr>& bars, int at)
    {
        if (at == 0) {
            bars[0] = bars[0]->copyShared({.leadingRepeat = true});
            return;
        }
        BarPtr& before = bars[size_t(at - 1)];
        before = before->copyShared({.endBarline = isRepeatEnd(*before) ? Barline::repeatBoth : Barline::repeatStart});
    }
    void closeRepeat(std::vector<BarPtr>& bars, int at)
    {
        bars[size_t(at)] =
            bars[size_t(at)]->copyShared({.endBarline = Barline::repeatEnd, .repeatCount = c_.pick(2, 4)});
    }

    // ---------------------------------------------------------------- what the sheet shows

    int barCount() const { return static_cast<int>(main_.page->song().bars.size()); }
    // The bars the sheet shows as slots of their own: neither hidden nor inside a multi-bar rest.
    std::vector<int> slotBars() const
    {
        std::vector<int> out;
        for (std::optional<int> b = nextMarkableBar(song(), -1, 1); b; b = nextMarkableBar(song(), *b, 1))
            out.push_back(*b);
        return out;
    }
    std::optional<int> anySlot()
    {
        const std::vector<int> all = slotBars();
        if (all.empty())
            return std::nullopt;
        return all[size_t(c_.pick(0, int(all.size()) - 1))];
    }
    // Bars marked from one slot to another as Control and Shift clicks mark them: every bar between.
    std::set<int> slotRange(int most)
    {
        const std::vector<int> all = slotBars();
        if (all.empty())
            return {};
        const int first = c_.pick(0, int(all.size()) - 1);
        const int last = std::min(int(all.size()) - 1, first + c_.pick(0, most - 1));
        std::set<int> out;
        for (int b = all[size_t(first)]; b <= all[size_t(last)]; ++b)
            out.insert(b);
        return out;
    }

    BarEditOps& bars() { return main_.page->barEdit(); }
    SongFormOps& form() { return main_.page->songForm(); }

    // ---------------------------------------------------------------- steps

    QString runStep()
    {
        switch (c_.pick(0, 20)) {
        case 0:
        case 1: return insertBars();
        case 2:
        case 3: return deleteBars();
        case 4: return copyAndPasteBars();
        case 5: return insertLines();
        case 6:
        case 7: return chordEdit();
        case 8: return c_.chance(50) ? hideOrShow() : hideNearSigns();
        case 9: return multiRest();
        case 10: return repeatPrevious();
        case 11: return timeSignature();
        case 12: return repeatTool();
        case 13: return voltaTool();
        case 14: return jumpTool();
        case 15: return lines();
        case 16: return transpose();
        case 17: return repeatCounts();
        case 18: return sectionLabels();
        case 19: return travel(true);
        default: return travel(false);
        }
    }

    // Undo (or redo) as often as it takes to come back to where a step ended: a musician takes back
    // both signs of a repeat placed with two clicks.
    QString travel(bool back)
    {
        PageSheetState& page = *main_.page;
        travelled_ = 0;
        do {
            if (!(back ? page.history().canUndo() : page.history().canRedo()))
                break;
            back ? page.undo() : page.redo();
            ++travelled_;
        } while (!stepEnds_.contains(page.songPtr()) && travelled_ < 6);
        return back ? QStringLiteral("undo") : QStringLiteral("redo");
    }

    QString insertBars()
    {
        const std::optional<int> bar = anySlot();
        if (!bar)
            return QStringLiteral("no bar to insert at");
        bars().selectBars(slotRange(2));
        const int count = c_.pick(1, 3);
        switch (c_.pick(0, 3)) {
        case 0:
            bars().runBarOp(*bar, {BarOpKind::insertBefore}, count);
            return QStringLiteral("bar menu: %1 before").arg(count);
        case 1:
            bars().runBarOp(*bar, {BarOpKind::insertAfter}, count);
            return QStringLiteral("bar menu: %1 after").arg(count);
        case 2:
            main_.tab.barMutationBus.request(BarMutationIntent::insertBarBefore);
            return QStringLiteral("Bar: insert before");
        default:
            main_.tab.barMutationBus.request(BarMutationIntent::insertBarAfter);
            return QStringLiteral("Bar: insert after");
        }
    }

    QString deleteBars()
    {
        const std::set<int> range = slotRange(4);
        if (range.empty())
            return QStringLiteral("no bar to delete");
        bars().selectBars(range);
        const int before = barCount();
        QString name;
        switch (c_.pick(0, 2)) {
        case 0:
            main_.tab.barMutationBus.request(BarMutationIntent::deleteSelectedBars);
            name = QStringLiteral("Bar: delete");
            break;
        case 1:
            bars().runBarOp(*range.begin(), {BarOpKind::delete_}, 1);
            name = QStringLiteral("bar menu: delete");
            break;
        default:
            main_.page->runIntent(ClipCutIntent{});
            name = QStringLiteral("cut");
            break;
        }
        reached_.barsDeleted += barCount() < before ? 1 : 0;
        return QStringLiteral("%1 %2-%3").arg(name).arg(*range.begin()).arg(*range.rbegin());
    }

    QString copyAndPasteBars()
    {
        const std::set<int> range = slotRange(3);
        const std::optional<int> target = anySlot();
        if (range.empty() || !target)
            return QStringLiteral("no bar to copy");
        bars().selectBars(range);
        if (c_.chance(50))
            main_.page->runIntent(ClipCopyIntent{});
        else
            bars().runBarOp(*range.begin(), {BarOpKind::copy}, 1);
        bars().selectBars({*target});
        if (c_.chance(50))
            main_.page->runIntent(ClipPasteIntent{});
        else
            bars().runBarOp(*target, {BarOpKind::pasteOverwrite}, 1);
        return QStringLiteral("copy %1-%2, paste on %3").arg(*range.begin()).arg(*range.rbegin()).arg(*target);
    }

    QString insertLines()
    {
        const std::optional<int> bar = anySlot();
        switch (c_.pick(0, 3)) {
        case 0:
            main_.tab.barMutationBus.request(BarMutationIntent::insertLineAtEnd);
            return QStringLiteral("Bar: line at end");
        case 1:
            bars().confirmEndInsert(c_.pick(1, 2));
            return QStringLiteral("end panel: lines");
        case 2:
            bars().runBarOp(bar.value_or(0), {BarOpKind::insertLineBefore}, 1);
            return QStringLiteral("bar menu: line before");
        default:
            bars().runBarOp(bar.value_or(0), {BarOpKind::insertLineAfter}, 1);
            return QStringLiteral("bar menu: line after");
        }
    }

    // Chords selected in the bars the sheet shows; none when those bars have none.
    std::vector<ChordRef> someChords()
    {
        std::vector<ChordRef> out;
        for (int b : slotBars())
            for (int k = 0; k < int(song().bars[size_t(b)]->chordBars.size()); ++k)
                out.push_back({b, k});
        if (out.empty())
            return out;
        const int first = c_.pick(0, int(out.size()) - 1);
        return {out.begin() + first, out.begin() + std::min(int(out.size()), first + c_.pick(1, 3))};
    }
    void selectChords(const std::vector<ChordRef>& chords)
    {
        main_.page->clearSelection();
        for (const ChordRef& ref : chords)
            main_.page->toggleSelection(ref.bar, ref.chord);
    }

    QString chordEdit()
    {
        const std::optional<int> bar = anySlot();
        if (!bar)
            return QStringLiteral("no bar for a chord");
        if (c_.chance(40)) {
            // A chord typed into the bar: the first one renamed, or a new one over the whole bar.
            const BarPtr old = song().bars[size_t(*bar)];
            std::vector<ChordBar> chords = old->chordBars;
            const QString text = c_.chance(50) ? QStringLiteral("Ebmaj7") : QStringLiteral("A7");
            if (chords.empty())
                chords.push_back(
                    ChordBar{.startBeat = 0.0, .lengthBeats = barLengthInBeatsAt(song(), *bar), .chord = text});
            else
                chords.front() = chords.front().copyWith({.chord = text});
            main_.page->updateBar(*bar, old->copyShared({.chordBars = std::move(chords)}));
            return QStringLiteral("chord typed in %1").arg(*bar);
        }
        const std::vector<ChordRef> from = someChords();
        if (from.empty())
            return QStringLiteral("no chord to copy");
        selectChords(from);
        main_.page->runIntent(c_.chance(30) ? SheetIntent{ClipCutIntent{}} : SheetIntent{ClipCopyIntent{}});
        if (!song().bars[size_t(*bar)]->chordBars.empty()) {
            const std::vector<ChordRef> onto = someChords();
            if (onto.empty())
                return QStringLiteral("chords cut, nowhere to paste");
            selectChords(onto);
            main_.page->runIntent(ClipPasteIntent{});
        } else {
            // A bar without chords is one empty slot from where a chord sounding into it ends, which its
            // chord menu pastes into.
            const double length = barLengthInBeatsAt(song(), *bar);
            double start = 0.0;
            for (int b = *bar - 1; b >= 0; --b) {
                const std::vector<ChordBar>& earlier = song().bars[size_t(b)]->chordBars;
                if (earlier.empty())
                    continue;
                double reach = 0.0;
                for (const ChordBar& c : earlier)
                    reach = std::max(reach, c.startBeat + c.lengthBeats);
                start = std::max(0.0, reach - (barStartBeat(song(), *bar) - barStartBeat(song(), b)));
                break;
            }
            if (start >= length)
                return QStringLiteral("no empty slot to paste into");
            main_.page->clearSelection();
            bars().pasteIntoSlot(*bar, start, length - start);
        }
        ++reached_.chordsPasted;
        return QStringLiteral("chords from %1 pasted").arg(from.front().bar);
    }

    QString hideOrShow()
    {
        const std::set<int> range = slotRange(3);
        if (range.empty())
            return QStringLiteral("no bar to hide");
        bars().selectBars(range);
        switch (c_.pick(0, 2)) {
        case 0:
            main_.tab.barMutationBus.request(BarMutationIntent::toggleBarHidden);
            return QStringLiteral("Bar: hide or show");
        case 1:
            bars().runBarOp(*range.begin(), {BarOpKind::toggleHidden, true}, 1);
            return QStringLiteral("bar menu: hide");
        default:
            // The hidden bars between the marked slots shown again.
            bars().runBarOp(*range.begin(), {BarOpKind::toggleHidden, false}, 1);
            return QStringLiteral("bar menu: show");
        }
    }

    // A bar at or next to a sign (a repeat sign, an end of an ending, a barline, a mark or jump, a time
    // signature, a section label), a multi-bar rest or the song's end, hidden or shown again from the
    // bar menu or the Bar menu, alone or with the bar after it.
    QString hideNearSigns()
    {
        const int n = barCount();
        const auto signAt = [&](int b) {
            return b >= 0 && b < n && (b == n - 1 || carriesFormSign(song(), b) || multiRestHeadOf(song(), b));
        };
        std::vector<int> near;
        for (int b = 0; b < n; ++b)
            if (signAt(b - 1) || signAt(b) || signAt(b + 1))
                near.push_back(b);
        if (near.empty())
            return QStringLiteral("no bar near a sign");
        const int bar = near[size_t(c_.pick(0, int(near.size()) - 1))];
        std::set<int> chosen{bar};
        if (bar + 1 < n && c_.chance(30))
            chosen.insert(bar + 1);
        bars().selectBars(chosen);
        if (c_.chance(50)) {
            main_.tab.barMutationBus.request(BarMutationIntent::toggleBarHidden);
            return QStringLiteral("Bar: hide or show %1 near a sign").arg(bar);
        }
        const bool hide = !song().bars[size_t(bar)]->hidden;
        bars().runBarOp(bar, {BarOpKind::toggleHidden, hide}, 1);
        return QStringLiteral("bar menu: %1 %2 near a sign").arg(hide ? QStringLiteral("hide") : QStringLiteral("show")).arg(bar);
    }

    // A label put on a slot with the section tool, or one taken away.
    QString sectionLabels()
    {
        const std::optional<int> bar = anySlot();
        if (!bar)
            return QStringLiteral("no bar for a label");
        if (song().bars[size_t(*bar)]->sectionLabel && c_.chance(50)) {
            form().handleSectionDelete(*bar);
            return QStringLiteral("label deleted on %1").arg(*bar);
        }
        main_.page->placeSectionLabel(*bar, c_.chance(50) ? QStringLiteral("Chorus") : QStringLiteral("B"));
        return QStringLiteral("label on %1").arg(*bar);
    }

    QString multiRest()
    {
        const std::set<int> range = slotRange(4);
        if (range.empty())
            return QStringLiteral("no bar for a rest");
        bars().selectBars(range);
        if (c_.chance(50))
            main_.page->runIntent(MultiRestIntent{});
        else
            bars().runBarOp(*range.begin(), {BarOpKind::multiRest}, 1);
        reached_.restsCombined += song().bars[size_t(std::min(*range.begin(), barCount() - 1))]->multiRestCount ? 1 : 0;
        return QStringLiteral("rest on or off %1-%2").arg(*range.begin()).arg(*range.rbegin());
    }

    QString repeatPrevious()
    {
        const std::optional<int> bar = anySlot();
        if (!bar)
            return QStringLiteral("no bar to repeat");
        bars().runBarOp(*bar, {BarOpKind::repeatPrev}, 1);
        return QStringLiteral("repeat previous on %1").arg(*bar);
    }

    QString timeSignature()
    {
        const std::optional<int> bar = anySlot();
        if (!bar)
            return QStringLiteral("no bar for a signature");
        const size_t asked = dialogs_.cutAnswers.size();
        if (c_.chance(25)) {
            bars().runBarOp(*bar, {BarOpKind::timeSig, true}, 1);
        } else {
            static const TimeSig sigs[] = {{3, 4}, {6, 8}, {2, 2}, {5, 4}, {4, 4}};
            form().applyTimeSigChange(*bar, sigs[c_.pick(0, 4)]);
        }
        for (size_t k = asked; k < dialogs_.cutAnswers.size(); ++k) {
            const bool agree = c_.chance(70);
            if (dialogs_.cutAnswers[k].complete(agree) && agree)
                ++reached_.cutsAgreed;
        }
        return QStringLiteral("signature at %1").arg(*bar);
    }

    // Where the repeats of the song stand: for each bar, whether a repeat is open before it.
    bool repeatOpenBefore(int bar) const
    {
        bool open = false;
        for (int b = 0; b < bar; ++b) {
            open = open || isRepeatStartAt(song(), b);
            if (isRepeatEnd(*song().bars[size_t(b)]))
                open = false;
        }
        return open;
    }

    // The repeat key and a click, twice: a new repeat around bars with no repeat sign of their own, or
    // a repeat taken away sign by sign.
    QString repeatTool()
    {
        const std::vector<int> all = slotBars();
        if (all.empty())
            return QStringLiteral("no bar for a repeat");
        const int first = c_.pick(0, int(all.size()) - 1);
        const int start = all[size_t(first)];
        const int end = all[size_t(std::min(int(all.size()) - 1, first + c_.pick(0, 2)))];
        // The repeat's end put on a multi-bar rest stands at the rest's last bar.
        const int closing = slotEndBar(song(), end);
        bool free = !repeatOpenBefore(start);
        for (int b = start; b <= closing && free; ++b)
            free = !isRepeatStartAt(song(), b) && !isRepeatEnd(*song().bars[size_t(b)]);
        if (free && !isRepeatStartSide(song().bars[size_t(closing)]->endBarline)) {
            form().placeMarkerAt(start, MarkerKind::wdhStart);
            form().placeMarkerAt(end, MarkerKind::wdhEnd);
            ++reached_.repeatsPlaced;
            return QStringLiteral("repeat %1-%2 placed").arg(start).arg(end);
        }
        // The first repeat from the start bar on whose signs stand on slots, both toggled away.
        const auto isSlot = [&](int b) { return std::find(all.begin(), all.end(), b) != all.end(); };
        std::optional<int> opened;
        for (int b = start; b < barCount(); ++b) {
            if (isRepeatStartAt(song(), b))
                opened = b;
            if (opened && isRepeatEnd(*song().bars[size_t(b)])) {
                // A repeat end at a multi-bar rest's last bar is taken on the rest's slot.
                const int slot = multiRestHeadOf(song(), b).value_or(b);
                if (!isSlot(*opened) || !isSlot(slot))
                    break;
                form().placeMarkerAt(*opened, MarkerKind::wdhStart);
                form().placeMarkerAt(slot, MarkerKind::wdhEnd);
                return QStringLiteral("repeat %1-%2 taken away").arg(*opened).arg(b);
            }
        }
        return QStringLiteral("no repeat to place or take away");
    }

    // The slots of the multi-bar rests the sheet shows.
    std::vector<int> restSlots() const
    {
        std::vector<int> out;
        for (int b : slotBars())
            if (multiRestLengthIn(song().bars, b))
                out.push_back(b);
        return out;
    }

    QString voltaTool()
    {
        std::optional<int> first = anySlot();
        if (!first)
            return QStringLiteral("no bar for a volta");
        // The rests a bracket may be dragged over stay whole: an ending is refused there.
        std::vector<std::pair<int, int>> rests;
        for (int b : restSlots())
            rests.emplace_back(b, *multiRestLengthIn(song().bars, b));
        const auto restsWhole = [&] {
            for (const auto& [head, count] : rests)
                if (head >= barCount() || multiRestLengthIn(song().bars, head) != count)
                    return false;
            return true;
        };
        if (!rests.empty() && c_.chance(30)) {
            first = rests[size_t(c_.pick(0, int(rests.size()) - 1))].first;
            ++reached_.voltasOnRests;
        }
        const QString name = voltaSteps(*first);
        if (!restsWhole() && barCount() > 0)
            fault_ = "a multi-bar rest did not stay whole: " + name.toStdString();
        return name;
    }

    QString voltaSteps(int bar)
    {
        const std::optional<int> first = bar;
        if (!song().voltaPairs.empty() && c_.chance(40)) {
            const VoltaPair pair = song().voltaPairs[size_t(c_.pick(0, int(song().voltaPairs.size()) - 1))];
            switch (c_.pick(0, 2)) {
            case 0: form().handleVoltaDelete(pair); return QStringLiteral("volta deleted");
            case 1: {
                VoltaPassEdit edit{pair};
                form().setVoltaPasses(edit, c_.pick(1, 3));
                return QStringLiteral("volta passes");
            }
            default: {
                // A bracket's end dragged a bar either way, never before the ending's first bar; the
                // first ending's drag takes the second along.
                VoltaPair proposed = pair;
                const bool firstEnding = pair.endings.size() < 2 || c_.chance(50);
                VoltaEnding& dragged = firstEnding ? proposed.endings.front() : proposed.endings[1];
                const int end = std::max(dragged.firstBar, dragged.lastBar + (c_.chance(50) ? 1 : -1));
                if (firstEnding && pair.endings.size() > 1) {
                    proposed.endings[1].firstBar += end - dragged.lastBar;
                    proposed.endings[1].lastBar += end - dragged.lastBar;
                }
                dragged.lastBar = end;
                form().handleVoltaResizeBegin();
                form().handleVoltaChanged(pair, proposed);
                form().handleVoltaResizeEnd();
                return QStringLiteral("volta resized");
            }
            }
        }
        // Pressed on a slot and dragged over the next one or none, for each ending.
        const std::vector<int> all = slotBars();
        const auto slotAfter = [&](int bar, int steps) {
            auto it = std::upper_bound(all.begin(), all.end(), bar);
            for (; steps > 1 && it != all.end() && std::next(it) != all.end(); --steps)
                ++it;
            return it == all.end() ? all.back() : *it;
        };
        VoltaModeController& tool = main_.tab.voltaModeController;
        tool.activate();
        form().voltaPressOnBar(*first);
        form().voltaDragToBar(c_.chance(50) ? *first : slotAfter(*first, 1));
        form().onVoltaPointerUp();
        if (tool.state() == VoltaModeState::settingVolta2) {
            const int second = slotAfter(*tool.volta1LastBar(), c_.pick(1, 2));
            form().voltaPressOnBar(second);
            form().voltaDragToBar(c_.chance(50) ? second : slotAfter(second, 1));
            const size_t groups = song().voltaPairs.size();
            form().onVoltaPointerUp();
            reached_.groupsPlaced += tool.state() == VoltaModeState::idle && song().voltaPairs.size() >= groups ? 1 : 0;
        }
        tool.cancel();
        return QStringLiteral("volta from %1").arg(*first);
    }

    // A mark of the marker tools on a slot, often on a multi-bar rest's slot; now and then Delete takes
    // the mark just placed away again. On a rest the mark goes on the bar of the rest it is read at and
    // the rest stays whole, unless the mark is N.C., which fills the rest with a chord.
    QString jumpTool()
    {
        std::optional<int> bar = anySlot();
        const std::vector<int> rests = restSlots();
        if (!rests.empty() && c_.chance(40))
            bar = rests[size_t(c_.pick(0, int(rests.size()) - 1))];
        if (!bar)
            return QStringLiteral("no bar for a jump");
        static const MarkerKind kinds[] = {MarkerKind::segno,       MarkerKind::coda,         MarkerKind::fine,
                                           MarkerKind::daCapo,      MarkerKind::daCapoFine,   MarkerKind::daCapoCoda,
                                           MarkerKind::dalSegno,    MarkerKind::dalSegnoFine, MarkerKind::dalSegnoCoda,
                                           MarkerKind::toCoda,      MarkerKind::noChord};
        const MarkerKind kind = kinds[c_.pick(0, 10)];
        const std::optional<int> rest = kind == MarkerKind::noChord ? std::nullopt : multiRestLengthIn(song().bars, *bar);
        QString name = QStringLiteral("mark %1 on %2").arg(int(kind)).arg(*bar);
        form().placeMarkerAt(*bar, kind);
        reached_.marksOnRests += rest ? 1 : 0;
        if (c_.chance(25)) {
            form().handleDeleteKey();
            name += QStringLiteral(", deleted");
        }
        if (rest && multiRestLengthIn(song().bars, *bar) != rest)
            fault_ = "the rest of bar " + std::to_string(*bar) + " did not stay whole: " + name.toStdString();
        return name;
    }

    QString lines()
    {
        const int line = c_.pick(0, std::max(0, lineCount(song()) - 1));
        switch (c_.pick(0, 2)) {
        case 0: form().pushBarDownFromLine(line); return QStringLiteral("line %1: -").arg(line);
        case 1: form().pullBarUpToLine(line); return QStringLiteral("line %1: +").arg(line);
        default: {
            const int n = c_.pick(1, 6);
            main_.tab.songInfoBus.requestBarsPerLineUpdate(n);
            return QStringLiteral("%1 bars per line").arg(n);
        }
        }
    }

    QString transpose()
    {
        if (c_.chance(50)) {
            const int to = c_.pick(-5, 6);
            main_.tab.transposeBus.requestTranspose(to);
            return QStringLiteral("transposed to %1").arg(to);
        }
        const int by = c_.chance(50) ? 1 : -1;
        main_.tab.transposeBus.requestTransposeBy(by);
        return QStringLiteral("transposed by %1").arg(by);
    }

    QString repeatCounts()
    {
        for (int b = 0; b < barCount(); ++b)
            if (isRepeatEnd(*song().bars[size_t(b)]) && c_.chance(50)) {
                RepeatCountEdit edit{b};
                form().setRepeatCount(edit, c_.pick(2, 5));
                return QStringLiteral("repeat count at %1").arg(b);
            }
        return QStringLiteral("no repeat count to set");
    }

    // ---------------------------------------------------------------- checks

    // The form is checked where a step ended: a step of two undo steps (a repeat's two signs) passes
    // through a song that an undo may come back to.
    std::string check(const std::optional<Before>& before, bool stepEnded)
    {
        PageSheetState& page = *main_.page;
        const Song& now = page.song();
        const std::vector<FormFlaw> flaws = formFlaws(now);
        if (stepEnded && !flaws.empty())
            return "the form is not whole: " + flawText(flaws.front());
        const int n = barCount();
        for (int b : expandPlaybackOrder(now))
            if (b < 0 || b >= n)
                return "playback plays bar " + std::to_string(b) + " of " + std::to_string(n);
        const ArrangementReport report = checkArrangement(now);
        for (const ArrangementIssue& issue : report.issues)
            if (issue.bar && (*issue.bar < 0 || *issue.bar >= n))
                return "the arrangement check names bar " + std::to_string(*issue.bar);
        // A form left half made between the undo steps of one step (a repeat's first sign) is heard of.
        for (const FormFlaw& f : flaws)
            if (std::none_of(report.issues.begin(), report.issues.end(),
                             [&](const ArrangementIssue& i) { return namesFormFlaw(i, f, now); }))
                return "the arrangement check does not report " + flawText(f);
        if (std::string broken = formViewsDisagree(screen_, paper_, page.songPtr(), main_.settings.settings(), metrics_);
            !broken.empty())
            return "the sheet does not draw the form playback reads: " + broken;
        const std::string after = song_dump::dump(now);
        if (before) {
            // Undo back to the very song before the step (a step may take more than one undo step),
            // then redo to the song after it.
            int undone = 0;
            while (page.songPtr() != before->song && page.history().canUndo() && undone < 6) {
                page.undo();
                ++undone;
            }
            main_.scheduler.flush();
            if (page.songPtr() != before->song || song_dump::dump(page.song()) != before->text)
                return "undo does not give back the song before the step:\n" +
                       firstDifference(before->text, song_dump::dump(page.song()));
            for (int k = 0; k < undone; ++k)
                page.redo();
            main_.scheduler.flush();
            if (song_dump::dump(page.song()) != after)
                return "redo does not give back the song after the step:\n" +
                       firstDifference(after, song_dump::dump(page.song()));
        }
        // Saved and opened again, as the program opens a song file.
        try {
            reopened_.page->replaceSong(VrnFile::decodeDocumentUtf8(VrnFile::encodeUtf8(now, {})).song, std::nullopt);
        } catch (const std::exception& e) {
            return std::string("saved, the song cannot be opened again: ") + e.what();
        }
        const std::string reopenedText = song_dump::dump(reopened_.page->song());
        if (reopenedText != after)
            return "saved and opened again, the song differs:\n" + firstDifference(after, reopenedText);
        return {};
    }

    // Undo (or redo) was the step: redo (or undo) must give back the song before it, and the step again
    // the song after it.
    std::string checkTravel(bool wasUndo, const std::string& beforeText)
    {
        PageSheetState& page = *main_.page;
        const std::string after = song_dump::dump(page.song());
        const bool stepEnded = stepEnds_.contains(page.songPtr());
        if (travelled_ == 0)
            return check(std::nullopt, stepEnded);  // nothing to travel to
        for (int k = 0; k < travelled_; ++k)
            wasUndo ? page.redo() : page.undo();
        if (song_dump::dump(page.song()) != beforeText)
            return std::string(wasUndo ? "redo" : "undo") + " does not give back the song:\n" +
                   firstDifference(beforeText, song_dump::dump(page.song()));
        for (int k = 0; k < travelled_; ++k)
            wasUndo ? page.undo() : page.redo();
        if (song_dump::dump(page.song()) != after)
            return "the history does not travel back and forth:\n" +
                   firstDifference(after, song_dump::dump(page.song()));
        return check(std::nullopt, stepEnded);
    }

    static std::string flawText(const FormFlaw& f)
    {
        return debugText(f.fault).toStdString() + " at bar " + std::to_string(f.bar);
    }

    static std::string firstDifference(const std::string& expected, const std::string& actual)
    {
        size_t a = 0;
        size_t b = 0;
        while (a < expected.size() && b < actual.size()) {
            const size_t ea = expected.find('\n', a);
            const size_t eb = actual.find('\n', b);
            const std::string la = expected.substr(a, ea - a);
            const std::string lb = actual.substr(b, eb - b);
            if (la != lb)
                return "  expected " + la + "\n  actual   " + lb;
            if (ea == std::string::npos || eb == std::string::npos)
                break;
            a = ea + 1;
            b = eb + 1;
        }
        return "  (one is longer)";
    }

    EditChoices& c_;
    // Outlives the pages, which keep it to the end.
    FakeSheetDialogs dialogs_;
    PageSheetRig main_;
    PageSheetRig reopened_;
    // The song as the sheet lays it out and draws it, on screen and on paper.
    FakeTextMetrics metrics_;
    PageElement screen_{metrics_};
    PageElement paper_{metrics_};
    QStringList steps_;
    // The songs where a step ended, and how many undo steps the last undo or redo went.
    std::set<SongPtr> stepEnds_;
    int travelled_ = 0;
    // What a step saw go wrong on its way, beyond the checks every step ends with.
    std::string fault_;
    EditsReached reached_;
};

}  // namespace sheet_test
