#pragma once

// The arrangement check: whether the song form on the sheet does what it seems to promise, and the
// played form as segments (runs of consecutive bars as they sound).

#include "model/form_rules.h"
#include "model/song.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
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
    // What the form's rules (formFlaws) find, each named as its FormFault.
    closingBarlineBeforeTheEnd,
    repeatStartUnclosed,
    voltaOutsideTheSong,
    voltaWithoutRepeatEnd,
    multiRestPastItsBars,
    multiRestOverContent,
    hiddenBarWithContent,
    labelInsideRest,
    hiddenBarWithSign,
    signInsideRest,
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

// The segments of the played form, in play order, as a read-only list. A form cut off at the step limit
// of the playback order may hold millions of segments, mostly the same run over and over; the list
// keeps each stretch of equal segments once, with the section labels of the song beside it, and makes
// a segment's record when it is asked for. Its memory grows with the stretches, not the segments.
class ArrangementSegments {
public:
    using value_type = ArrangementSegment;
    using size_type = size_t;

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ArrangementSegment;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = ArrangementSegment;

        const_iterator() = default;
        ArrangementSegment operator*() const { return list_->segmentAt(group_, offset_); }
        const_iterator& operator++()
        {
            if (++offset_ >= list_->groups_[group_].count()) {
                ++group_;
                offset_ = 0;
            }
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.group_ == b.group_ && a.offset_ == b.offset_;
        }

    private:
        friend class ArrangementSegments;
        const_iterator(const ArrangementSegments* list, size_t group, size_t offset)
            : list_(list), group_(group), offset_(offset)
        {
        }
        const ArrangementSegments* list_ = nullptr;
        size_t group_ = 0;
        size_t offset_ = 0;
    };
    using iterator = const_iterator;

    ArrangementSegments() = default;

    size_t size() const { return size_; }
    bool empty() const { return groups_.empty(); }
    // The segment at the index (not checked; at() throws std::out_of_range outside the list).
    ArrangementSegment operator[](size_t index) const;
    ArrangementSegment at(size_t index) const;
    ArrangementSegment front() const { return (*this)[0]; }
    ArrangementSegment back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, groups_.size(), 0}; }
    std::vector<ArrangementSegment> toVector() const;

    friend bool operator==(const ArrangementSegments& a, const std::vector<ArrangementSegment>& b);
    friend bool operator==(const ArrangementSegments& a, const ArrangementSegments& b);

private:
    friend class ArrangementSegmentsBuilder;

    // Consecutive segments with the same first and last bar, link and repeated flag, in twelve bytes.
    // The bars skipped before a segment follow from the last bar of the segment before it.
    struct Group {
        static constexpr std::uint32_t kMaxCount = (1u << 27) - 1;

        int firstBar = 0;
        int lastBar = 0;
        std::uint32_t bits = 0;  // count (27 bits), link (4 bits), repeated (1 bit)

        size_t count() const { return bits & kMaxCount; }
        ArrangementLink link() const { return static_cast<ArrangementLink>((bits >> 27) & 0xF); }
        bool repeated() const { return (bits >> 31) != 0; }
    };

    ArrangementSegment segmentAt(size_t group, size_t offset) const;

    std::vector<Group> groups_{};
    std::vector<size_t> checkpoints_{};  // the index of the first segment of every 64th group
    size_t size_ = 0;
    // The trimmed non-empty section label of every bar that has one, by bar, ascending.
    std::shared_ptr<const std::vector<std::pair<int, QString>>> labels_{};
};

struct ArrangementReport {
    std::vector<ArrangementIssue> issues{};  // errors first, then by bar (a finding without a bar first)
    ArrangementSegments segments{};
    std::vector<int> order{};  // the played bar order

    int gespielteTakte() const { return static_cast<int>(order.size()); }
};

// The check reports every flaw of the song's form (formFlaws) as a finding at the flaw's bar (a repeat
// start after the last bar at the last bar, which carries it): in the words of a finding of its own
// kind, or of one the check already makes there that says the same (a volta group without any repeat
// end is the check's voltaOhneWiederholung). Whether the finding names the flaw so.
bool namesFormFlaw(const ArrangementIssue& issue, const FormFlaw& flaw, const Song& song);

ArrangementReport checkArrangement(const Song& song);
