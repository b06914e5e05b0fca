#pragma once

#include "base/text_metrics.h"
#include "sheet/paint/bar_memo.h"
#include "sheet/paint/free_text_boxes.h"
#include "sheet/paint/line_element.h"
#include "sheet/paint/sheet_element.h"
#include "sheet/layout/sheet_layout.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class BarHost;

// The whole sheet: the paper, the header beside the first line (screen) and the line elements of
// the lines that are on screen or were asked about. Each update lays the song out from the layout
// before (see SheetLayout) and brings the built lines up to date, keeping every bar element whose
// key is unchanged; a change of what every bar is drawn with (settings, print, colours, key) builds
// their bars anew. A line gets its element when it is painted, hit or asked for, and loses it once it
// lies more than a screen away from the shown area, so that the memory the page holds grows with
// the screen and not with the song.
class PageElement : public SheetElement {
public:
    struct Update {
        std::shared_ptr<const Song> song;
        AppSettings settings;
        bool print = false;
        // In print: the look it prints in (off counts as handwritten).
        PrintModeVariant printVariant = PrintModeVariant::handwritten;
        SheetViewState view;
        BarHost* host = nullptr;
        SheetLayoutExtras extras;
    };

    explicit PageElement(const TextMetrics& metrics);
    ~PageElement() override;

    // Returns how many bar elements were built anew.
    int update(const Update& update);
    // What the last update changed on the sheet, in sheet coordinates: the columns of the bars that
    // were built anew or moved, lines that moved, the header and the paper's growth. Everything when
    // every bar was built anew.
    const std::vector<QRectF>& changedAreas() const { return changed_; }
    bool changedAll() const { return changedAll_; }
    // The part of the sheet on screen (empty: not known). Lines more than a screen away from it lose
    // their elements at the next update or paint.
    void setShownArea(const QRectF& area) { shown_ = area; }

    const SheetLayout& layout() const { return *layout_; }
    const std::shared_ptr<const SheetLayout>& layoutPtr() const { return layout_; }
    // The song the page was given: in the chord-notes look the layout's bars are copies showing their
    // chords' notes in place of their own, which still sound.
    const std::shared_ptr<const Song>& songPtr() const
    {
        return chordNotesLook_.source ? chordNotesLook_.source : layout_->songPtr();
    }
    // In print, while the song has a free text that follows no bar: the song laid out as the screen
    // shows it, from which such a text is carried over to the printed lines. Null otherwise.
    const std::shared_ptr<const SheetLayout>& screenLayoutPtr() const { return screenLayout_; }
    // The line elements built so far, by their line's index.
    const std::vector<std::unique_ptr<LineElement>>& lines() const { return lines_; }
    // The element of a line, built when it has none yet; null outside the song's lines.
    const LineElement* line(int index) const;
    // The element of the line the point lies in, built when it has none yet; null off the lines.
    const LineElement* lineAt(const QPointF& point) const;
    // The element of a bar, built with its line; null for a bar inside a multi-bar rest, or outside
    // the song.
    const BarElement* barElement(int bar) const;
    // The element of a bar whose line has its elements now (on screen or near it); null otherwise.
    const BarElement* builtBarElement(int bar) const;
    // The free texts as drawn, in drawing order.
    const std::vector<free_text_boxes::PlacedBox>& freeTexts() const { return freeTexts_; }
    // The anchor lines drawn: (bar's top-left corner, text's anchor point).
    const std::vector<std::pair<QPointF, QPointF>>& freeTextAnchors() const { return freeTextAnchors_; }
    // Where each line's ink lies on the sheet, from its highest to its lowest point: everything
    // painted for the line (its header, bars, bows, tails, lyrics and jump texts, volta strip,
    // markers, section labels and the free texts that follow its bars) where its painters put it. A
    // free text that follows no bar belongs to the last line that starts above it. A line that paints
    // nothing spans its box. Builds the element of every line.
    struct InkSpan {
        double top = 0.0;
        double bottom = 0.0;

        friend bool operator==(const InkSpan&, const InkSpan&) = default;
    };
    std::vector<InkSpan> lineInks() const;
    // Bar elements and pictures held now.
    int elementCount() const;
    int pictureCount() const;

    void paint(QPainter& p, const QRectF& exposed) const override;
    SheetElement* hitTest(const QPointF& point) override;
    QRectF pointerMoved(const QPointF& point) override;
    QRectF pointerLeft() override;
    bool headBarHovered() const { return headBarHovered_; }
    // The bar whose chord row shows its hover look (none: no bar); it stays through updates, on the
    // bar built anew as on the one kept. Returns the area to paint again.
    QRectF setChordRowHoverBar(std::optional<int> bar);
    std::optional<int> chordRowHoverBar() const { return chordRowHoverBar_; }

private:
    std::vector<free_text_boxes::PlacedBox> placedTexts(const Update& u) const;
    // The paper reaches below the lowest free text.
    void paperUnderTexts();
    // Keeps the screen's layout beside a printed one while a free text needs it.
    void followScreenLayout(const Update& u, const std::shared_ptr<const Song>& shown);
    // The song as its bars are drawn: in the chord-notes look every bar shows its chords' notes in
    // place of its own, and is laid out so (the room of its notes, how low they reach, the ties over
    // its barlines). A bar's copy is kept while its source is the same bar.
    std::shared_ptr<const Song> shownSong(const Update& u);
    struct DrawnWith {
        AppSettings settings;
        bool print = false;
        PrintModeVariant variant = PrintModeVariant::off;
        QString scheme;
        int keySigSharps = 0;
        int keySigFlats = 0;
        Clef clef = Clef::violin;

        friend bool operator==(const DrawnWith&, const DrawnWith&) = default;
    };

    // Pictures of bars not painted recently are dropped beyond this many.
    static constexpr int kMaxPictures = 160;
    BarElement* elementOf(int bar) const;
    void trimPictures() const;
    // Drops the lines more than a screen away from the shown area.
    void dropFarLines() const;
    LineElement* builtLine(int index) const;
    // The element of the line, built when it has none yet.
    LineElement& ensureLine(int index) const;
    LineElement* builtLineAt(const QPointF& point) const;

    const TextMetrics& metrics_;
    std::shared_ptr<const SheetLayout> layout_;
    std::shared_ptr<const SheetLayout> screenLayout_;
    std::optional<DrawnWith> drawnWith_;
    // The entry grid the bars' grids are drawn with (it plays no part in DrawnWith).
    double gridSubdivisions_ = AppSettings::defaults().subdivisionsPerBeat;
    DisplayBarMemo displayBars_;
    struct ChordNotesLook {
        std::shared_ptr<const Song> source;
        std::shared_ptr<const Song> shown;
        std::vector<std::pair<BarPtr, BarPtr>> copies;  // by bar: the bar with notes, and its copy without
    };
    ChordNotesLook chordNotesLook_;
    // What the last update was made with: the lines built later read the same.
    SheetViewState view_;
    BarHost* host_ = nullptr;
    std::unique_ptr<LineAssembly> assembly_;
    // Built lines, ascending by index.
    mutable std::vector<std::unique_ptr<LineElement>> lines_;
    mutable int built_ = 0;
    QRectF shown_;
    std::vector<free_text_boxes::PlacedBox> freeTexts_;
    std::vector<std::pair<QPointF, QPointF>> freeTextAnchors_;
    bool headBarHovered_ = false;
    std::optional<int> chordRowHoverBar_;
    std::vector<QRectF> changed_;
    bool changedAll_ = true;
};
