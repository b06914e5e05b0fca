#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

// Tie or slur from a chord or note to the next one.
enum class BowToNext { none, tie, slur };

QString valueName(BowToNext value);
QString debugText(BowToNext value);  // "BowToNext.tie"
std::optional<BowToNext> bowToNextFromName(const QString& name);

// The actions of the chord and bar context menus; the sheet page carries them out.
enum class ChordAction {
    cut,
    copy,
    paste,
    delete_,  // "delete"
    hideAndMakeTextblock,
    toggleOwnNotes,
    clearManualNotes,
    setModeAWithNotes,
    setModeAWithoutNotes,
    setModeBWithNotes,
    setModeBWithoutNotes,
    setModeBWithTriad,
    setModeBWithSlashes,
    resetModeToGlobal,
};

QString valueName(ChordAction value);
QString debugText(ChordAction value);

// How a click on a chord or bar changes the selection.
enum class SelectionMode { single, toggle, extend };

QString valueName(SelectionMode value);
QString debugText(SelectionMode value);

// One chord of a bar. Positions and lengths are in quarter-note beats from the start of the bar.
struct ChordBar {
    double startBeat = 0.0;
    double lengthBeats = 0.0;
    QString chord{};
    // Anticipation before the bar starts, in whole notes of 4 beats (0.125 = half a beat).
    double preExtension = 0.0;
    bool hideInPrintMode = false;
    BowToNext bowToNext = BowToNext::none;
    // Id of the chord text block that stands in for this chord in print.
    std::optional<QString> ctId{};

    struct Patch {
        std::optional<double> startBeat{};
        std::optional<double> lengthBeats{};
        std::optional<QString> chord{};
        std::optional<double> preExtension{};
        std::optional<bool> hideInPrintMode{};
        std::optional<BowToNext> bowToNext{};
        std::optional<QString> ctId{};
        bool clearCtId = false;  // wins over ctId
    };

    ChordBar copyWith(const Patch& patch) const;

    bool isNoChord() const;  // "N.C." in any letter case
    bool isSlash() const;    // exactly "/"

    QString toString() const;  // diagnostics only

    friend bool operator==(const ChordBar& a, const ChordBar& b);
};

size_t qHash(const ChordBar& chord, size_t seed = 0) noexcept;

template <>
struct std::hash<ChordBar> {
    size_t operator()(const ChordBar& chord) const noexcept { return qHash(chord); }
};
