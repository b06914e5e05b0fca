#pragma once

// The arrangement check: whether the song form on the sheet does what it seems to promise, and the
// played form as segments (runs of consecutive bars as they sound).

#include "model/song.h"

#include <QString>

#include <optional>
#include <vector>

enum class ArrangementSeverity { fehler, hinweis };

enum class ArrangementIssueKind {
    dsOhneSegno,
    alCodaOhneCoda,
    alCodaOhneToCoda,
    alFineOhneFine,
    segnoOhneDs,
    codaOhneAlCoda,
    fineOhneAlFine,
    toCodaOhneAlCoda,
    zweitesSegno,
    zweiteCoda,
    voltaOhneWiederholung,
    letzteVoltaMitWiederholung,
    taktKlingtNie,
    wiederholungGreiftNie,
    ablaufDrehtSich,
};

// How a segment of the played form is reached.
enum class ArrangementLink { anfang, wiederholung, daCapo, dalSegno, zurCoda, uebersprungen };

QString valueName(ArrangementSeverity value);
QString valueName(ArrangementIssueKind value);
QString valueName(ArrangementLink value);
QString debugText(ArrangementSeverity value);   // "ArrangementSeverity.fehler"
QString debugText(ArrangementIssueKind value);  // "ArrangementIssueKind.dsOhneSegno"
QString debugText(ArrangementLink value);       // "ArrangementLink.anfang"

// The fixed severity of each kind of finding.
ArrangementSeverity severityOf(ArrangementIssueKind kind);

struct ArrangementIssue {
    ArrangementIssueKind kind = ArrangementIssueKind::dsOhneSegno;
    ArrangementSeverity severity = ArrangementSeverity::fehler;
    std::optional<int> bar{};     // absent only for ablaufDrehtSich
    std::vector<int> moreBars{};  // further bars; only taktKlingtNie has any

    friend bool operator==(const ArrangementIssue&, const ArrangementIssue&) = default;
};

struct ArrangementSegment {
    int firstBar = 0;
    int lastBar = 0;
    std::vector<QString> sections{};  // trimmed non-empty section labels of firstBar … lastBar
    std::vector<int> skippedBars{};   // bars passed over between the previous segment and this one
    ArrangementLink link = ArrangementLink::anfang;
    bool repeated = false;  // an earlier segment covered exactly the same bars

    friend bool operator==(const ArrangementSegment&, const ArrangementSegment&) = default;
};

struct ArrangementReport {
    std::vector<ArrangementIssue> issues{};  // errors first, then by bar (a finding without a bar first)
    std::vector<ArrangementSegment> segments{};
    std::vector<int> order{};  // the played bar order

    int gespielteTakte() const { return static_cast<int>(order.size()); }
};

ArrangementReport checkArrangement(const Song& song);
