/*
 * Checks a song's form for signs that contradict each other or have no effect, and turns its
 * playback order into the segments that are really played. checkArrangement runs the whole path:
 * it collects the bars of each sign, reports missing partners, expands the order once, derives
 * further findings from it, adds the form rules' flaws and sorts the result. Hidden bars are taken
 * out of the order only after that, because the findings need the full expansion. The segments are
 * stored as counted groups with checkpoints, so a form that loops stays small and a single segment
 * can still be found by its index.
 */
#include "model/arrangement_check.h"

#include "model/enum_names.h"
#include "model/form_rules.h"
#include "model/playback_order.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace en = enum_names;

namespace {

// True when the bar carries one of the given instructions; a bar without an instruction matches
// none of them.
bool hasJump(const Bar& bar, std::initializer_list<JumpInstruction> kinds)
{
    return bar.jumpInstruction && std::find(kinds.begin(), kinds.end(), *bar.jumpInstruction) != kinds.end();
}

// Every finding made here takes its severity from severityOf, so a kind cannot appear with two
// severities. A missing bar means that the finding concerns the whole form; moreBars holds further
// bars that share one finding.
ArrangementIssue issue(ArrangementIssueKind kind, std::optional<int> bar, std::vector<int> moreBars = {})
{
    return {kind, severityOf(kind), bar, std::move(moreBars)};
}

ArrangementLink linkFor(PlaybackJump jump)
{
    switch (jump) {
    case PlaybackJump::wiederholung:
        return ArrangementLink::wiederholung;
    case PlaybackJump::daCapo:
        return ArrangementLink::daCapo;
    case PlaybackJump::dalSegno:
        return ArrangementLink::dalSegno;
    case PlaybackJump::zurCoda:
        return ArrangementLink::zurCoda;
    }
    // A jump that the switch does not name is shown as a skip, the same link the segment builder
    // uses where no jump is recorded.
    return ArrangementLink::uebersprungen;
}

void addVoltaFindings(const Song& song, std::vector<ArrangementIssue>& issues)
{
    const int n = static_cast<int>(song.bars.size());
    // For every bar, the first repeat end at or after it (n when there is none): each pair then asks
    // in constant time, however far its endings reach.
    std::vector<int> nextRepeatEnd(static_cast<size_t>(n) + 1, n);
    // Filled from the back, since each entry needs the one after it. With six bars and a repeat
    // end at bar 3 the table is 3, 3, 3, 3, 6, 6, 6; the extra last entry lets bar n - 1 look
    // ahead without a special case.
    for (int b = n - 1; b >= 0; --b) {
        nextRepeatEnd[static_cast<size_t>(b)] =
            isRepeatEnd(*song.bars[static_cast<size_t>(b)]) ? b : nextRepeatEnd[static_cast<size_t>(b) + 1];
    }
    // The first repeat end among the bars from `first` to `last`, both within the song.
    const auto firstRepeatEnd = [&nextRepeatEnd, n](int first, int last) -> std::optional<int> {
        // Brackets may reach outside the song, so the range is cut to existing bars first. A range
        // wholly outside, or one that runs backwards, becomes empty and has no repeat end.
        const int lo = std::max(first, 0);
        const int hi = std::min(last, n - 1);
        if (lo > hi) {
            return std::nullopt;
        }
        const int found = nextRepeatEnd[static_cast<size_t>(lo)];
        // In the six-bar example, bars 1 to 2 find 3, which lies past the range, so the answer is
        // none; bars 2 to 4 find 3. The value n is above any cut range and needs no test of its
        // own.
        return found <= hi ? std::optional<int>(found) : std::nullopt;
    };
    for (const VoltaPair& pair : song.voltaPairs) {
        if (pair.endings.empty()) {
            continue;
        }
        const VoltaEnding& first = pair.endings.front();
        const VoltaEnding& last = pair.endings.back();
        // An ending can have a second last bar; when it is set, it decides how far the bracket
        // reaches.
        const int lastEnd = last.lastBar2 ? *last.lastBar2 : last.lastBar;
        // The first question covers the bars from the first ending to the end of the last, the
        // second one the last ending alone. For a pair with a single ending both ranges are equal,
        // so exactly one of the two findings is made.
        if (!firstRepeatEnd(first.firstBar, lastEnd)) {
            issues.push_back(issue(ArrangementIssueKind::voltaOhneWiederholung, first.firstBar));
        }
        if (const std::optional<int> b = firstRepeatEnd(last.firstBar, lastEnd)) {
            issues.push_back(issue(ArrangementIssueKind::letzteVoltaMitWiederholung, *b));
        }
    }
}

// Playback plays the expanded order without its hidden bars: the played form is that order. A jump
// that lands on a hidden bar reaches the first bar that sounds after it.
DetailedPlaybackOrder withoutHiddenBars(const Song& song, DetailedPlaybackOrder expansion)
{
    const auto hidden = [&song](int b) { return song.bars[static_cast<size_t>(b)]->hidden; };
    // The usual song without hidden bars in its order goes back unchanged, without a copy being
    // built.
    if (std::none_of(expansion.order.begin(), expansion.order.end(), hidden)) {
        return expansion;
    }
    DetailedPlaybackOrder played;
    played.abgebrochen = expansion.abgebrochen;
    // One more than the number of entries, because a jump may also be recorded at the position
    // after the last bar.
    played.jumps.reserve(expansion.order.size() + 1);
    std::optional<PlaybackJump> pending;
    for (size_t k = 0; k < expansion.order.size(); ++k) {
        // The first jump met is held until a bar sounds; a jump at a hidden bar in between does
        // not replace it. For the order 0, 1, 4, 5 with bar 4 hidden and a jump at position 2, the
        // jump is held past bar 4 and recorded at position 2 of the played order 0, 1, 5.
        if (!pending) {
            pending = expansion.jumpAt(static_cast<int>(k));
        }
        if (hidden(expansion.order[k])) {
            continue;
        }
        // A jump needs a played bar to start from. If only hidden bars came before, it is dropped
        // and the next bar is simply the beginning.
        if (pending && !played.order.empty()) {
            played.jumps.add(static_cast<int>(played.order.size()), *pending);
        }
        pending.reset();
        played.order.push_back(expansion.order[k]);
    }
    // The loop does not ask about the position after the last entry. A jump recorded there, or one
    // still held because only hidden bars followed it, is kept at the end of the played order.
    if (!pending) {
        pending = expansion.jumpAt(static_cast<int>(expansion.order.size()));
    }
    if (pending && !played.order.empty()) {
        played.jumps.add(static_cast<int>(played.order.size()), *pending);
    }
    return played;
}

ArrangementIssueKind issueKindOf(FormFault fault)
{
    switch (fault) {
    case FormFault::closingBarlineBeforeTheEnd: return ArrangementIssueKind::closingBarlineBeforeTheEnd;
    case FormFault::repeatStartUnclosed: return ArrangementIssueKind::repeatStartUnclosed;
    case FormFault::voltaOutsideTheSong: return ArrangementIssueKind::voltaOutsideTheSong;
    case FormFault::voltaWithoutRepeatEnd: return ArrangementIssueKind::voltaWithoutRepeatEnd;
    case FormFault::multiRestPastItsBars: return ArrangementIssueKind::multiRestPastItsBars;
    case FormFault::multiRestOverContent: return ArrangementIssueKind::multiRestOverContent;
    case FormFault::hiddenBarWithContent: return ArrangementIssueKind::hiddenBarWithContent;
    case FormFault::labelInsideRest: return ArrangementIssueKind::labelInsideRest;
    case FormFault::hiddenBarWithSign: return ArrangementIssueKind::hiddenBarWithSign;
    case FormFault::signInsideRest: return ArrangementIssueKind::signInsideRest;
    }
    return ArrangementIssueKind::signInsideRest;
}

// The bar a finding on the flaw points at: a start sign after the last bar stands on the last bar.
int issueBarOf(const FormFlaw& flaw, const Song& song)
{
    // With eight bars a flaw at 8 is moved to 7. The inner maximum keeps the upper bound at 0 for
    // an empty song, since clamp needs bounds that are in order.
    return std::clamp(flaw.bar, 0, std::max(static_cast<int>(song.bars.size()) - 1, 0));
}

}  // namespace

// Tells whether a finding already says what the flaw says, so that checkArrangement does not
// report it twice. The bars must agree after the flaw's bar has been moved into the song; a
// finding without a bar therefore never matches.
bool namesFormFlaw(const ArrangementIssue& issue, const FormFlaw& flaw, const Song& song)
{
    if (issue.bar != issueBarOf(flaw, song))
        return false;
    // The volta check has its own kind for a bracket without a repeat end, so that kind counts as
    // naming this flaw too.
    return issue.kind == issueKindOf(flaw.fault) || (flaw.fault == FormFault::voltaWithoutRepeatEnd &&
                                                      issue.kind == ArrangementIssueKind::voltaOhneWiederholung);
}

// Makes the segments of the played form in one walk over the order: a segment starts at position i
// and runs as long as each entry is the previous entry + 1.
class ArrangementSegmentsBuilder {
public:
    // Expects an order whose hidden bars are already removed, with jump positions that fit that
    // order. Labels are gathered once for the whole song and looked up per segment later.
    static ArrangementSegments build(const Song& song, const DetailedPlaybackOrder& expansion)
    {
        ArrangementSegments list;
        auto labels = std::make_shared<std::vector<std::pair<int, QString>>>();
        for (size_t b = 0; b < song.bars.size(); ++b) {
            if (const std::optional<QString>& label = song.bars[b]->sectionLabel) {
                QString trimmed = label->trimmed();
                if (!trimmed.isEmpty()) {
                    // Blank labels are left out. The entries end up in ascending bar order, which
                    // the binary search in segmentAt relies on.
                    labels->emplace_back(static_cast<int>(b), std::move(trimmed));
                }
            }
        }
        list.labels_ = std::move(labels);

        const std::vector<int>& order = expansion.order;
        std::unordered_set<std::uint64_t> runsSeen;  // first and last bar of every run met so far
        std::vector<ArrangementSegments::Group>& groups = list.groups_;
        size_t i = 0;
        while (i < order.size()) {
            const int firstBar = order[i];
            size_t end = i + 1;
            // Only the bar numbers end a run: a jump that lands on the very next bar does not
            // split it, and its link is then not shown.
            while (end < order.size() && order[end] == order[end - 1] + 1) {
                ++end;
            }
            const int lastBar = order[end - 1];

            // The same run as the segment before was seen for sure; a looping form repeats one run
            // millions of times.
            const bool sameAsBefore =
                !groups.empty() && groups.back().firstBar == firstBar && groups.back().lastBar == lastBar;
            // Both bars are packed into one key, the first in the upper 32 bits and the last in
            // the lower. The casts to unsigned keep a sign from spreading into the other half.
            const std::uint64_t run = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(firstBar)) << 32) |
                                      static_cast<std::uint32_t>(lastBar);
            const bool repeated = sameAsBefore || !runsSeen.insert(run).second;

            // Stays in force when the order breaks off without a recorded jump, for example where
            // hidden bars were taken out.
            ArrangementLink link = ArrangementLink::uebersprungen;
            if (i == 0) {
                link = ArrangementLink::anfang;
            } else if (const std::optional<PlaybackJump> jump = expansion.jumpAt(static_cast<int>(i))) {
                link = linkFor(*jump);
            }

            // A run played over and over is kept once, with its count.
            const std::uint32_t kind = (static_cast<std::uint32_t>(link) << 27) | (repeated ? 1u << 31 : 0u);
            // Link and repeat flag must match as well as the bars. For bars 0 to 1 played three
            // times through a repeat, the first pass is a group of its own (beginning, not yet
            // repeated) and the other two share a second group with count 2. The limit on the
            // count keeps the increment from running over into the link's bits.
            if (!groups.empty() && groups.back().firstBar == firstBar && groups.back().lastBar == lastBar &&
                (groups.back().bits & ~ArrangementSegments::Group::kMaxCount) == kind &&
                groups.back().count() < ArrangementSegments::Group::kMaxCount) {
                ++groups.back().bits;
            } else {
                // Before every 64th group is added, the number of segments so far is noted, which
                // is the index of that group's first segment. The 64 here and in operator[] must
                // stay the same.
                if (groups.size() % 64 == 0) {
                    list.checkpoints_.push_back(list.size_);
                }
                groups.push_back({firstBar, lastBar, kind | 1u});
            }
            ++list.size_;
            i = end;
        }
        return list;
    }
};

// Rebuilds one segment from its group; offset tells which of the group's equal passes is meant.
ArrangementSegment ArrangementSegments::segmentAt(size_t group, size_t offset) const
{
    const Group& g = groups_[group];
    ArrangementSegment segment;
    segment.firstBar = g.firstBar;
    segment.lastBar = g.lastBar;
    segment.link = g.link();
    segment.repeated = g.repeated();

    // Inside a group the segment before is another pass of the same run and ends at lastBar, so
    // nothing was skipped. Only the first pass looks at the group before it, and the very first
    // segment has no predecessor at all.
    std::optional<int> previousLast;
    if (offset > 0) {
        previousLast = g.lastBar;
    } else if (group > 0) {
        previousLast = groups_[group - 1].lastBar;
    }
    // Only a move forward skips bars: after a segment ending at bar 3, one starting at bar 6 lists
    // 4 and 5, while a jump back lists none.
    if (previousLast && *previousLast + 1 < g.firstBar) {
        segment.skippedBars.reserve(static_cast<size_t>(g.firstBar - *previousLast - 1));
        for (int b = *previousLast + 1; b < g.firstBar; ++b) {
            segment.skippedBars.push_back(b);
        }
    }

    if (labels_) {
        const auto byBar = [](const std::pair<int, QString>& label, int bar) { return label.first < bar; };
        for (auto it = std::lower_bound(labels_->begin(), labels_->end(), g.firstBar, byBar);
             it != labels_->end() && it->first <= g.lastBar; ++it) {
            segment.sections.push_back(it->second);
        }
    }
    return segment;
}

// The index must be below size(); at() is the checked way in. The last checkpoint not above the
// index gives the group to start from, and at most 63 groups are then walked. With checkpoints 0
// and 70, index 72 starts at group 64 and looks for offset 2 from there.
ArrangementSegment ArrangementSegments::operator[](size_t index) const
{
    const auto checkpoint = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), index) - 1;
    auto group = static_cast<size_t>(checkpoint - checkpoints_.begin()) * 64;
    size_t start = *checkpoint;
    while (index >= start + groups_[group].count()) {
        start += groups_[group].count();
        ++group;
    }
    return segmentAt(group, index - start);
}

ArrangementSegment ArrangementSegments::at(size_t index) const
{
    if (index >= size()) {
        throw std::out_of_range("ArrangementSegments::at");
    }
    return (*this)[index];
}

// Unfolds the counted groups into one entry per segment, so the result of a looping form can be
// far larger than what is stored.
std::vector<ArrangementSegment> ArrangementSegments::toVector() const
{
    return std::vector<ArrangementSegment>(begin(), end());
}

bool operator==(const ArrangementSegments& a, const std::vector<ArrangementSegment>& b)
{
    // The sizes are compared first because equal is given no end for the second sequence.
    return a.size() == b.size() && std::equal(b.begin(), b.end(), a.begin());
}

bool operator==(const ArrangementSegments& a, const ArrangementSegments& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

QString valueName(ArrangementSeverity value) { return en::qNameOf(en::kArrangementSeverity, value); }
QString valueName(ArrangementIssueKind value) { return en::qNameOf(en::kArrangementIssueKind, value); }
QString valueName(ArrangementLink value) { return en::qNameOf(en::kArrangementLink, value); }
QString debugText(ArrangementSeverity value) { return en::qDebugTextOf(en::kArrangementSeverity, value); }
QString debugText(ArrangementIssueKind value) { return en::qDebugTextOf(en::kArrangementIssueKind, value); }
QString debugText(ArrangementLink value) { return en::qDebugTextOf(en::kArrangementLink, value); }

ArrangementSeverity severityOf(ArrangementIssueKind kind)
{
    switch (kind) {
    case ArrangementIssueKind::dsOhneSegno:
    case ArrangementIssueKind::alCodaOhneCoda:
    case ArrangementIssueKind::alCodaOhneToCoda:
    case ArrangementIssueKind::alFineOhneFine:
    case ArrangementIssueKind::ablaufDrehtSich:
    case ArrangementIssueKind::taktKlingtNie:
    case ArrangementIssueKind::wiederholungGreiftNie:
    // Playback does something other than the sheet shows: it goes on past a final barline, cannot follow
    // a bracket as drawn, plays bars a rest stands for, or follows a sign the sheet does not draw.
    case ArrangementIssueKind::closingBarlineBeforeTheEnd:
    case ArrangementIssueKind::voltaOutsideTheSong:
    case ArrangementIssueKind::voltaWithoutRepeatEnd:
    case ArrangementIssueKind::multiRestPastItsBars:
    case ArrangementIssueKind::multiRestOverContent:
    case ArrangementIssueKind::hiddenBarWithSign:
    case ArrangementIssueKind::signInsideRest:
        return ArrangementSeverity::fehler;
    case ArrangementIssueKind::segnoOhneDs:
    case ArrangementIssueKind::codaOhneAlCoda:
    case ArrangementIssueKind::fineOhneAlFine:
    case ArrangementIssueKind::toCodaOhneAlCoda:
    case ArrangementIssueKind::zweitesSegno:
    case ArrangementIssueKind::zweiteCoda:
    case ArrangementIssueKind::voltaOhneWiederholung:
    case ArrangementIssueKind::letzteVoltaMitWiederholung:
    // Marks that do nothing: a start nothing repeats to, content and a label the sheet keeps unseen.
    case ArrangementIssueKind::repeatStartUnclosed:
    case ArrangementIssueKind::hiddenBarWithContent:
    case ArrangementIssueKind::labelInsideRest:
        return ArrangementSeverity::hinweis;
    }
    // A value not named above counts as an error rather than being played down to a hint.
    return ArrangementSeverity::fehler;
}

ArrangementReport checkArrangement(const Song& song)
{
    const int n = static_cast<int>(song.bars.size());

    std::vector<int> segnoBars;
    std::vector<int> codaBars;
    std::vector<int> fineBars;
    std::vector<int> toCodaBars;
    std::vector<int> dsBars;
    std::vector<int> alCodaBars;
    std::vector<int> alFineBars;
    for (int b = 0; b < n; ++b) {
        const Bar& bar = *song.bars[static_cast<size_t>(b)];
        if (bar.segnoMarker) {
            segnoBars.push_back(b);
        }
        if (bar.codaMarker) {
            codaBars.push_back(b);
        }
        if (bar.fineMarker) {
            fineBars.push_back(b);
        }
        if (hasJump(bar, {JumpInstruction::toCoda})) {
            toCodaBars.push_back(b);
        }
        // An instruction can fall into several lists: dsAlCoda needs a segno and a coda, so
        // without either it leads to a finding for each.
        if (hasJump(bar, {JumpInstruction::ds, JumpInstruction::dsAlFine, JumpInstruction::dsAlCoda})) {
            dsBars.push_back(b);
        }
        if (hasJump(bar, {JumpInstruction::dcAlCoda, JumpInstruction::dsAlCoda})) {
            alCodaBars.push_back(b);
        }
        if (hasJump(bar, {JumpInstruction::dcAlFine, JumpInstruction::dsAlFine})) {
            alFineBars.push_back(b);
        }
    }

    std::vector<ArrangementIssue> issues;
    const auto eachBar = [&issues](ArrangementIssueKind kind, const std::vector<int>& bars) {
        for (const int b : bars) {
            issues.push_back(issue(kind, b));
        }
    };
    // A jump that lacks its target is reported at every bar that has one. A target that no jump
    // uses is reported once, at its first bar.
    if (!dsBars.empty() && segnoBars.empty()) {
        eachBar(ArrangementIssueKind::dsOhneSegno, dsBars);
    }
    if (!alCodaBars.empty() && codaBars.empty()) {
        eachBar(ArrangementIssueKind::alCodaOhneCoda, alCodaBars);
    }
    if (!alCodaBars.empty() && toCodaBars.empty()) {
        eachBar(ArrangementIssueKind::alCodaOhneToCoda, alCodaBars);
    }
    if (!alFineBars.empty() && fineBars.empty()) {
        eachBar(ArrangementIssueKind::alFineOhneFine, alFineBars);
    }
    if (!segnoBars.empty() && dsBars.empty()) {
        issues.push_back(issue(ArrangementIssueKind::segnoOhneDs, segnoBars.front()));
    }
    if (!codaBars.empty() && alCodaBars.empty()) {
        issues.push_back(issue(ArrangementIssueKind::codaOhneAlCoda, codaBars.front()));
    }
    if (!fineBars.empty() && alFineBars.empty()) {
        issues.push_back(issue(ArrangementIssueKind::fineOhneAlFine, fineBars.front()));
    }
    if (!toCodaBars.empty() && alCodaBars.empty()) {
        issues.push_back(issue(ArrangementIssueKind::toCodaOhneAlCoda, toCodaBars.front()));
    }
    for (size_t k = 1; k < segnoBars.size(); ++k) {
        issues.push_back(issue(ArrangementIssueKind::zweitesSegno, segnoBars[k]));
    }
    for (size_t k = 1; k < codaBars.size(); ++k) {
        issues.push_back(issue(ArrangementIssueKind::zweiteCoda, codaBars[k]));
    }
    addVoltaFindings(song, issues);

    DetailedPlaybackOrder expansion = expandPlaybackOrderDetailed(song);
    if (expansion.abgebrochen) {
        // Looping concerns the form as a whole, so the finding names no bar.
        issues.push_back(issue(ArrangementIssueKind::ablaufDrehtSich, std::nullopt));
    }

    // Uses the order with its hidden bars still in it; hidden bars are excluded when the silent
    // ones are gathered, as they are not meant to be heard.
    std::vector<char> sounds(static_cast<size_t>(n), 0);
    for (const int b : expansion.order) {
        sounds[static_cast<size_t>(b)] = 1;
    }
    std::vector<int> silent;
    for (int b = 0; b < n; ++b) {
        if (!sounds[static_cast<size_t>(b)] && !song.bars[static_cast<size_t>(b)]->hidden) {
            silent.push_back(b);
        }
    }
    if (!silent.empty()) {
        // All silent bars make one finding: with bars 4, 5 and 6 silent it points at 4 and carries
        // 5 and 6 as further bars.
        const int first = silent.front();
        silent.erase(silent.begin());
        issues.push_back(issue(ArrangementIssueKind::taktKlingtNie, first, std::move(silent)));
    }

    std::vector<char> repeatTaken(static_cast<size_t>(n), 0);
    for (const auto& [position, jump] : expansion.jumps) {
        // A jump's position is that of the bar it lands on, so the entry before it is the bar it
        // left. In the order 0, 1, 2, 0, 1, 2 the repeat stands at position 3 and marks bar 2 as
        // taken.
        if (jump == PlaybackJump::wiederholung && position > 0) {
            repeatTaken[static_cast<size_t>(expansion.order[static_cast<size_t>(position) - 1])] = 1;
        }
    }
    for (int b = 0; b < n; ++b) {
        const Bar& bar = *song.bars[static_cast<size_t>(b)];
        if (isRepeatEnd(bar) && !bar.hidden && !repeatTaken[static_cast<size_t>(b)]) {
            issues.push_back(issue(ArrangementIssueKind::wiederholungGreiftNie, b));
        }
    }

    // The form's own rules, heard in the check's words; a flaw said once at its bar is not said again.
    for (const FormFlaw& flaw : formFlaws(song)) {
        const auto named = [&](const ArrangementIssue& i) { return namesFormFlaw(i, flaw, song); };
        // Findings added in this loop are searched too, so two flaws that come to the same kind
        // and bar give one finding.
        if (std::none_of(issues.begin(), issues.end(), named))
            issues.push_back(issue(issueKindOf(flaw.fault), issueBarOf(flaw, song)));
    }

    // Sorted by severity and then by bar; a finding without a bar counts as -1 and comes before
    // bar 0 of its severity. Equal ones keep the order in which the checks above made them.
    std::stable_sort(issues.begin(), issues.end(), [](const ArrangementIssue& a, const ArrangementIssue& b) {
        if (a.severity != b.severity) {
            return a.severity < b.severity;
        }
        return a.bar.value_or(-1) < b.bar.value_or(-1);
    });

    // The expansion is given away here, so everything that reads it has to come before. The
    // segments are built from the played order before that order is moved into the report.
    DetailedPlaybackOrder played = withoutHiddenBars(song, std::move(expansion));
    ArrangementReport report;
    report.issues = std::move(issues);
    report.segments = ArrangementSegmentsBuilder::build(song, played);
    report.order = std::move(played.order);
    return report;
}
