#include "model/arrangement_check.h"

#include "model/playback_order.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace {

constexpr std::array<std::string_view, 2> kSeverityNames{"fehler", "hinweis"};
constexpr std::array<std::string_view, 15> kIssueKindNames{
    "dsOhneSegno",    "alCodaOhneCoda",        "alCodaOhneToCoda",           "alFineOhneFine",
    "segnoOhneDs",    "codaOhneAlCoda",        "fineOhneAlFine",             "toCodaOhneAlCoda",
    "zweitesSegno",   "zweiteCoda",            "voltaOhneWiederholung",      "letzteVoltaMitWiederholung",
    "taktKlingtNie",  "wiederholungGreiftNie", "ablaufDrehtSich"};
constexpr std::array<std::string_view, 6> kLinkNames{"anfang",  "wiederholung", "daCapo",
                                                     "dalSegno", "zurCoda",      "uebersprungen"};

template <size_t N, typename E>
QString nameIn(const std::array<std::string_view, N>& names, E value)
{
    const auto index = static_cast<size_t>(value);
    if (index >= N) {
        return QStringLiteral("?");
    }
    return QString::fromLatin1(names[index].data(), static_cast<qsizetype>(names[index].size()));
}

bool isRepeatEnd(const Bar& bar)
{
    return bar.endBarline == Barline::repeatEnd || bar.endBarline == Barline::repeatBoth;
}

bool hasJump(const Bar& bar, std::initializer_list<JumpInstruction> kinds)
{
    return bar.jumpInstruction && std::find(kinds.begin(), kinds.end(), *bar.jumpInstruction) != kinds.end();
}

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
    return ArrangementLink::uebersprungen;
}

void addVoltaFindings(const Song& song, std::vector<ArrangementIssue>& issues)
{
    const int n = static_cast<int>(song.bars.size());
    const auto repeatEndAt = [&song, n](int b) {
        return b >= 0 && b < n && isRepeatEnd(*song.bars[static_cast<size_t>(b)]);
    };
    for (const VoltaPair& pair : song.voltaPairs) {
        if (pair.endings.empty()) {
            continue;
        }
        const VoltaEnding& first = pair.endings.front();
        const VoltaEnding& last = pair.endings.back();
        const int lastEnd = last.lastBar2 ? *last.lastBar2 : last.lastBar;

        bool anyRepeatEnd = false;
        for (int b = std::max(first.firstBar, 0); b <= lastEnd && b < n; ++b) {
            if (repeatEndAt(b)) {
                anyRepeatEnd = true;
                break;
            }
        }
        if (!anyRepeatEnd) {
            issues.push_back(issue(ArrangementIssueKind::voltaOhneWiederholung, first.firstBar));
        }

        for (int b = std::max(last.firstBar, 0); b <= lastEnd && b < n; ++b) {
            if (repeatEndAt(b)) {
                issues.push_back(issue(ArrangementIssueKind::letzteVoltaMitWiederholung, b));
                break;
            }
        }
    }
}

std::vector<ArrangementSegment> playedSegments(const Song& song, const DetailedPlaybackOrder& expansion)
{
    const std::vector<int>& order = expansion.order;
    const int n = static_cast<int>(song.bars.size());
    std::vector<ArrangementSegment> segments;
    std::unordered_set<std::uint64_t> runsSeen;  // first and last bar of every run met so far
    std::optional<int> previousLast;
    size_t i = 0;
    while (i < order.size()) {
        ArrangementSegment segment;
        segment.firstBar = order[i];
        size_t end = i + 1;
        while (end < order.size() && order[end] == order[end - 1] + 1) {
            ++end;
        }
        segment.lastBar = order[end - 1];

        const std::uint64_t run = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(segment.firstBar)) << 32) |
                                  static_cast<std::uint32_t>(segment.lastBar);
        segment.repeated = !runsSeen.insert(run).second;

        if (i == 0) {
            segment.link = ArrangementLink::anfang;
        } else if (const std::optional<PlaybackJump> jump = expansion.jumpAt(static_cast<int>(i))) {
            segment.link = linkFor(*jump);
        } else {
            segment.link = ArrangementLink::uebersprungen;
        }

        for (int b = std::max(segment.firstBar, 0); b <= segment.lastBar && b < n; ++b) {
            const std::optional<QString>& label = song.bars[static_cast<size_t>(b)]->sectionLabel;
            if (label) {
                const QString trimmed = label->trimmed();
                if (!trimmed.isEmpty()) {
                    segment.sections.push_back(trimmed);
                }
            }
        }

        if (previousLast && *previousLast + 1 < segment.firstBar) {
            for (int b = *previousLast + 1; b < segment.firstBar; ++b) {
                segment.skippedBars.push_back(b);
            }
        }
        previousLast = segment.lastBar;

        segments.push_back(std::move(segment));
        i = end;
    }
    return segments;
}

}  // namespace

QString valueName(ArrangementSeverity value) { return nameIn(kSeverityNames, value); }
QString valueName(ArrangementIssueKind value) { return nameIn(kIssueKindNames, value); }
QString valueName(ArrangementLink value) { return nameIn(kLinkNames, value); }

QString debugText(ArrangementSeverity value)
{
    return QLatin1StringView("ArrangementSeverity.") + valueName(value);
}

QString debugText(ArrangementIssueKind value)
{
    return QLatin1StringView("ArrangementIssueKind.") + valueName(value);
}

QString debugText(ArrangementLink value)
{
    return QLatin1StringView("ArrangementLink.") + valueName(value);
}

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
        return ArrangementSeverity::fehler;
    case ArrangementIssueKind::segnoOhneDs:
    case ArrangementIssueKind::codaOhneAlCoda:
    case ArrangementIssueKind::fineOhneAlFine:
    case ArrangementIssueKind::toCodaOhneAlCoda:
    case ArrangementIssueKind::zweitesSegno:
    case ArrangementIssueKind::zweiteCoda:
    case ArrangementIssueKind::voltaOhneWiederholung:
    case ArrangementIssueKind::letzteVoltaMitWiederholung:
        return ArrangementSeverity::hinweis;
    }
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
        issues.push_back(issue(ArrangementIssueKind::ablaufDrehtSich, std::nullopt));
    }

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
        const int first = silent.front();
        silent.erase(silent.begin());
        issues.push_back(issue(ArrangementIssueKind::taktKlingtNie, first, std::move(silent)));
    }

    std::vector<char> repeatTaken(static_cast<size_t>(n), 0);
    for (const auto& [position, jump] : expansion.jumps) {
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

    std::stable_sort(issues.begin(), issues.end(), [](const ArrangementIssue& a, const ArrangementIssue& b) {
        if (a.severity != b.severity) {
            return a.severity < b.severity;
        }
        return a.bar.value_or(-1) < b.bar.value_or(-1);
    });

    ArrangementReport report;
    report.issues = std::move(issues);
    report.segments = playedSegments(song, expansion);
    report.order = std::move(expansion.order);
    return report;
}
