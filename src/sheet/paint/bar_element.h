#pragma once

#include "base/text_metrics.h"
#include "sheet/paint/bar_memo.h"
#include "sheet/paint/barline_painter.h"
#include "sheet/paint/chart_bar.h"
#include "sheet/paint/chord_row_view.h"
#include "sheet/engrave/note_row_layout.h"
#include "sheet/paint/sheet_element.h"
#include "sheet/layout/sheet_layout.h"

#include <QImage>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class BarHost;
class BarElement;
class LineElement;

// Whether the chord beam runs on under the own-notes hint: the bar's last chord reaches the end of
// the bar, or the place where a chord of the next bar begins to sound early (1e-4 beat tolerance).
bool hinweisUeberBalken(const Bar& bar, double barLength, double trailingPreExtension);

// A sign the note row leaves to the bar's own painters (the multi-bar rest, a printed staff's special
// barlines), in the row's coordinates; any other item paints nothing here.
void paintRowSign(QPainter& p, const DisplayItem& item);
// On screen a bar without a staff draws a changed time signature alone, under its chord beam where
// its staff would stand (`staff`, the bar's staff box).
void paintStaffFreeTimeSig(QPainter& p, const TimeSigDisplay& sig, const QRectF& staff);
// The barline painter's style that a printed staff row's barline item is painted with.
BarlineStyle specialBarlineStyle(const SpecialBarlineItem& item);

// What one bar place of a line reports of its bar element to the page: made once per place for
// the life of the line and never rebuilt. Each call reads the line's current first bar and host,
// so a place keeps reporting the right bar index when the line is rebuilt with other bars (bars
// inserted above). The pointer and key models reach the state through their own port
// (`SheetInputPort`), not through here.
class BarLink {
public:
    BarLink(const LineElement& line, int local) : line_(line), local_(local) {}

    int local() const { return local_; }
    int globalIndex() const;

    void registerBar(const BarElement* element) const;
    void unregisterBar(const BarElement* element) const;
    void staffHoverChanged(bool inside) const;
    void beatAnchors(int bar, const std::vector<BeatAnchor>& anchors) const;

private:
    BarHost& host() const;

    const LineElement& line_;
    int local_ = 0;
};

// One bar on the sheet: its frame, the chord row's place, the staff with the note row (or the row
// that stands in for it), the barlines, and in print the chart bar. Built from its key alone and
// kept, together with a recorded picture of it, while the key stays equal.
class BarElement : public SheetElement {
public:
    BarElement(BarKey key, const BarLink& link, const SheetLayout& layout, const TextMetrics& metrics);
    ~BarElement() override;
    BarElement(const BarElement&) = delete;
    BarElement& operator=(const BarElement&) = delete;

    const BarKey& key() const { return key_; }
    const BarLink& link() const { return *link_; }
    // Different for every element ever built: a new element may take the address of the one it
    // replaces, so the page tells them apart by this.
    unsigned long long serial() const { return serial_; }
    const BarGeometry& geometry() const { return geo_; }
    // Everything the bar paints, its notes over the bar before included; its picture holds this.
    QRectF paintedArea() const;
    // Takes the bar's current place; only a new size lays its rows out and records it again.
    void place(const SheetLayout& layout, const TextMetrics& metrics);
    // Takes another entry grid: the chord row's snap and the grid drawn under the pointer. Returns
    // the area to paint again (none while the pointer is elsewhere).
    QRectF regrid(double subdivisionsPerBeat);

    void paint(QPainter& p, const QRectF& exposed) const override;
    QRectF pointerMoved(const QPointF& point) override;
    QRectF pointerLeft() override;

    const std::optional<NoteRowLayout>& noteRow() const { return noteRow_; }
    // The hint that the bar holds the user's own notes, where the bar shows it (on screen, with notes,
    // the setting on): the glyph at the bar's top right, 3 px above its top edge, clear of its end signs.
    std::optional<QRectF> manualNotesHint() const;
    const std::optional<ChartBarLayout>& chart() const { return chart_; }
    // What the bar's barline painter draws on screen, in the content column (its inner box).
    const std::optional<BarlineGeometry>& barlines() const { return barlines_; }
    // The chord row's segments where the bar shows one (not in a chart bar, not hidden).
    const std::optional<ChordRowView>& chordRow() const { return chordRow_; }
    // In print: where the first chord name the bar prints begins, as the names of the bars before it
    // in the line see it (its segment's left, or the bar's left for a chart bar); none without names.
    std::optional<double> printedNamesStart() const;
    bool staffHovered() const { return staffHovered_; }
    // The chord row's hover look (fill, border and shadow), on screen: the page says which bar shows
    // it. Returns the area to paint again.
    QRectF setChordRowHoverLook(bool on);
    bool chordRowHoverLook() const { return chordRowHoverLook_; }
    bool endBarlineHovered() const { return endHovered_; }
    bool leadingRepeatHovered() const { return leadHovered_; }
    // How many times the bar was painted afresh rather than from its picture.
    int recordings() const { return recordings_; }
    // The picture is dropped when the bar has not been painted for a while; the page decides.
    bool hasPicture() const { return picture_.has_value(); }
    long long paintStamp() const { return paintStamp_; }
    // Advanced once per painted frame; a bar notes when it was last painted.
    static long long& paintClock();
    void releasePicture() const;

    // While one lives, bars are painted straight: they neither make nor keep pictures, and the paint
    // does not count as theirs. A paint at another scale (an export's pages) would otherwise leave
    // pictures with the sheet that its screen cannot use.
    class PaintWithoutPictures {
    public:
        PaintWithoutPictures() { ++depth(); }
        ~PaintWithoutPictures() { --depth(); }
        PaintWithoutPictures(const PaintWithoutPictures&) = delete;
        PaintWithoutPictures& operator=(const PaintWithoutPictures&) = delete;
        static bool active() { return depth() > 0; }

    private:
        static int& depth();
    };

private:
    // What the picture holds: the bar at its place, without the hover frames.
    void paintContent(QPainter& p) const;
    void layoutRows(const SheetLayout& layout, const TextMetrics& metrics);
    // How far in from the bar's sides its chord row keeps clear of the barline signs it shares its
    // height with (on screen in mode A, where they run through the chord beam).
    ChordRowClear chordRowClearOfSigns(const TextMetrics& metrics) const;
    // What the bar hands its note row.
    NotesRow noteRowInput(const SheetLayout& layout) const;
    void layoutGrid(double subdivisionsPerBeat);
    QRectF hoverArea() const;
    // What the pointer is over: the end barline, the leading repeat sign, the staff.
    struct Hover {
        bool end = false;
        bool lead = false;
        bool staff = false;
    };
    QRectF setHover(Hover hover);

    BarKey key_;
    const BarLink* link_;
    unsigned long long serial_ = 0;
    BarGeometry geo_;
    bool print_ = false;
    NoteStyle noteStyle_ = NoteStyle::sebastian;
    bool manualNotesHint_ = true;
    std::optional<NoteRowLayout> noteRow_;
    std::optional<ChartBarLayout> chart_;
    std::optional<ChordRowView> chordRow_;
    ChordRowPaintState chordRowPaint_;
    std::optional<BarlineGeometry> barlines_;
    BarlineStyle barlineStyle_;
    // From the bar's top, how high and how low its barlines and the flags of its repeat signs reach:
    // printed flags hang further below the bar row than its hover area reaches.
    std::optional<std::pair<double, double>> signsReach_;
    DisplayList dots_;
    bool staffHovered_ = false;
    bool chordRowHoverLook_ = false;
    bool endHovered_ = false;
    bool leadHovered_ = false;
    // The bar as painted last, in device pixels, with the grid it was painted on.
    struct Picture {
        QImage image;
        QSize used;  // device pixels of the image the bar takes
        double scaleX = 1.0;
        double scaleY = 1.0;
        double offsetX = 0.0;  // where the bar's area begins within its first device pixel
        double offsetY = 0.0;
        double dpr = 1.0;

        bool sameGrid(const Picture& other) const;
    };
    mutable std::optional<Picture> picture_;
    mutable int paintsWithoutPicture_ = 0;
    mutable int recordings_ = 0;
    mutable long long paintStamp_ = 0;
};
