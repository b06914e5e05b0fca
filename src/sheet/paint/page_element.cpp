#include "sheet/paint/page_element.h"

#include "model/linked_texts.h"
#include "sheet/paint/head_bar_painter.h"
#include "sheet/paint/ink_extent.h"
#include "sheet/paint/marker_glyphs.h"
#include "sheet/paint/print_title_block.h"
#include "sheet/paint/sheet_overlays.h"
#include "sheet/paint/tail_painter.h"
#include "sheet/paint/thin_lines.h"
#include "theme/qv_colors.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <set>

PageElement::PageElement(const TextMetrics& metrics)
    : metrics_(metrics),
      layout_(std::make_shared<const SheetLayout>(nullptr, AppSettings::defaults(), false, metrics))
{
}

PageElement::~PageElement()
{
    // Bars unregister through their host while they go: before the assembly and view they read.
    lines_.clear();
}

namespace {

// What a line showed before an update: its box and, per place, the element, the bar's box and
// what it painted.
struct ShownBar {
    unsigned long long serial = 0;  // 0: no element
    QRectF rect;
    QRectF painted;
};
struct ShownLine {
    int index = 0;
    QRectF rect;
    double inkTop = 0.0;
    double inkBottom = 0.0;
    bool voltaAtRowStart = false;
    std::optional<PrintHeaderLayout> header;
    std::vector<ShownBar> bars;
    std::vector<QRectF> marks;
};

// Where the segno, coda and fine of a line are drawn, with the room of the outline a selected one
// gets: above its rows, into the line above, and wherever they were dragged.
std::vector<QRectF> marksDrawn(const SheetLayout& layout, const LineGeometry& line, const TextMetrics& metrics)
{
    std::vector<QRectF> out;
    for (const marker_glyphs::Placed& mark : marker_glyphs::flagGlyphs(layout, line, metrics))
        out.push_back(mark.box.adjusted(-2.0, -2.0, 2.0, 2.0));
    return out;
}

bool sameHeader(const std::optional<HeadBarLayout>& a, const std::optional<HeadBarLayout>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return a->box == b->box && a->scale == b->scale && a->clef == b->clef &&
           a->timeSigNumerator == b->timeSigNumerator && a->timeSigDenominator == b->timeSigDenominator &&
           a->keySigGlyph == b->keySigGlyph && a->keySigAt == b->keySigAt && a->keyName == b->keyName;
}

// Whether some bar draws its chords' tones stacked as notes (they have no notes of their own, or the
// chord-notes look hides them): only those take the voicing of their chords. Asked at every update,
// so the bars are asked through the song's kept traits, not one by one.
bool drawsStackedChordNotes(const Song& song, bool chordNotesLook)
{
    bool stacked = song.autoChordNotesMode == AutoChordNotesMode::triad;
    for (const auto& entry : song.lineAutoChordNotes)
        stacked = stacked || entry.second == AutoChordNotesMode::triad;
    if (!stacked && !song.bars.anyBarHas(BarTrait::triadChordNotes))
        return false;
    return song.bars.anyBarHas(chordNotesLook ? BarTrait::chords : BarTrait::chordsWithoutNotes);
}

// Barlines and repeat signs reach a little beyond a bar's box.
constexpr double kBarlineReach = 10.0;

}  // namespace

// Every free text as drawn with the looks the view asks for.
std::vector<free_text_boxes::PlacedBox> PageElement::placedTexts(const Update& u) const
{
    return free_text_boxes::placeFreeTexts(
        layout_, metrics_,
        free_text_boxes::Looks{u.view.selectedFreeText, u.view.hoveredFreeText, u.view.editingFreeText},
        screenLayout_);
}

int PageElement::update(const Update& u)
{
    const std::shared_ptr<const SheetLayout> layoutBefore = layout_;
    const std::optional<HeadBarLayout> headBefore = layout_->headBar();
    const double heightBefore = rect_.height();
    std::vector<ShownLine> before;
    before.reserve(lines_.size());
    for (const auto& line : lines_) {
        const LineGeometry& g = line->geometry();
        ShownLine shown{line->index(), line->rect(), g.inkTop, g.inkBottom, line->voltaAtRowStart(), g.printHeaderLayout,
                        {}, marksDrawn(*layoutBefore, g, metrics_)};
        shown.bars.reserve(line->bars().size());
        for (const auto& bar : line->bars())
            shown.bars.push_back(bar ? ShownBar{bar->serial(), bar->geometry().rect, bar->paintedArea()} : ShownBar{});
        before.push_back(std::move(shown));
    }

    SheetLayoutExtras extras = u.extras;
    // Where bars draw their chords' notes stacked, the notes' room is measured with the chords voiced
    // as the bars draw them.
    if (u.view.voicings && !extras.voicings && u.song && drawsStackedChordNotes(*u.song, u.view.chordNotesMode)) {
        u.view.voicings->bar(u.view.voicings->size() - 1);
        extras.voicings = u.view.voicings;
    }
    // A line keeps its volta strip while a bracket is dragged out there or waits for its second ending.
    if (const auto& preview = u.view.voltaPreview; preview && !u.print)
        extras.extraVoltaSpans.emplace_back(preview->firstBar, preview->lastBar);
    if (const auto& provisional = u.view.provisionalVolta; provisional && !provisional->endings.empty() && !u.print)
        extras.extraVoltaSpans.emplace_back(provisional->endings.front().firstBar, provisional->endings.front().lastBar);
    // The print look's faces set the printed names and texts; on screen it plays no part.
    extras.printVariant = u.print && u.printVariant != PrintModeVariant::off ? u.printVariant
                                                                             : PrintModeVariant::handwritten;
    if (u.song) {
        const title_block::Face face = u.print ? title_block::faceOf(extras.printVariant) : title_block::Face::screen;
        extras.printTitleBlockOffsetY = title_block::offsetY(metrics_, *u.song, u.settings, u.print, face);
        // In print, where the block's parts stand on the sheet, as sheet_overlays::paint sets the block.
        if (u.print && extras.printTitleBlockOffsetY > 0.0) {
            const double left = sheet_geometry::kPrintLeftPad;
            for (const QRectF& ink : title_block::inkRects(metrics_, *u.song, u.settings, true, face,
                                                            sheet_geometry::kSheetWidth - left - sheet_geometry::kRightPad))
                extras.printTitleInk.push_back(ink.translated(left, sheet_geometry::kTopPad));
        }
    }
    const std::shared_ptr<const Song> shown = shownSong(u);
    layout_ = std::make_shared<const SheetLayout>(*layout_, shown, u.settings, u.print, metrics_, extras);
    followScreenLayout(u, shown);
    const Song& song = layout_->song();
    rect_ = QRectF(0.0, 0.0, sheet_geometry::kSheetWidth, layout_->heightPx());
    // The strips' looks are painted over the lines, apart from the bars: where they changed, the
    // bands of the lines they touch are painted again.
    std::vector<std::pair<int, int>> voltaLooks = sheet_overlays::voltaLookChanges(view_, u.view);
    // The song's own endings moved (an undo of a resize): their strips are painted where they were and are.
    for (const std::pair<int, int>& span :
         sheet_overlays::voltaGroupChanges(layoutBefore->song().voltaPairs, layout_->song().voltaPairs))
        voltaLooks.push_back(span);
    view_ = u.view;
    host_ = u.host;
    assembly_ = std::make_unique<LineAssembly>(*layout_, view_, displayBars_);
    built_ = 0;

    const DrawnWith with{sheetDrawnSettings(u.settings), u.print, layout_->printVariant(), QvColors::aktiv().name,
                         song.keySigSharps, song.keySigFlats, song.clef};
    changed_.clear();
    changedAll_ = drawnWith_ != with;
    const bool regrid = gridSubdivisions_ != u.settings.subdivisionsPerBeat;
    gridSubdivisions_ = u.settings.subdivisionsPerBeat;
    const int count = layout_->lineCount();
    std::erase_if(lines_, [count](const std::unique_ptr<LineElement>& line) { return line->index() >= count; });
    dropFarLines();
    if (changedAll_) {
        // Every bar looks different: the lines that were built are built anew.
        std::vector<int> indices;
        for (const auto& line : lines_)
            indices.push_back(line->index());
        lines_.clear();
        drawnWith_ = with;
        for (int index : indices)
            ensureLine(index);
        freeTexts_ = placedTexts(u);
        paperUnderTexts();
        freeTextAnchors_ = u.print ? std::vector<std::pair<QPointF, QPointF>>{} : u.view.freeTextAnchors;
        return built_;
    }
    for (auto& line : lines_) {
        built_ += line->update(layout_, *assembly_, view_, host_, metrics_);
        if (regrid)
            for (const auto& bar : line->bars())
                if (bar)
                    if (const QRectF shown = bar->regrid(gridSubdivisions_); !shown.isEmpty())
                        changed_.push_back(shown);
    }
    if (chordRowHoverBar_)
        if (BarElement* lit = elementOf(*chordRowHoverBar_))
            lit->setChordRowHoverLook(true);
    std::vector<free_text_boxes::PlacedBox> texts = placedTexts(u);
    if (texts != freeTexts_) {
        // Boxes lie over the lines: what they covered and what they cover now.
        for (const auto* list : {&freeTexts_, &texts})
            for (const free_text_boxes::PlacedBox& b : *list)
                changed_.push_back(b.reach().adjusted(-2.0, -2.0, 2.0, 2.0));
    }
    freeTexts_ = std::move(texts);
    paperUnderTexts();
    // Print shows no anchor lines.
    std::vector<std::pair<QPointF, QPointF>> anchors = u.print ? decltype(anchors){} : u.view.freeTextAnchors;
    if (anchors != freeTextAnchors_)
        for (const auto* list : {&freeTextAnchors_, &anchors})
            for (const auto& [bar, box] : *list)
                changed_.push_back(free_text_boxes::anchorArea(bar, box));
    freeTextAnchors_ = std::move(anchors);
    for (const auto* layout : {layoutBefore.get(), layout_.get()})
        for (const QRectF& band : sheet_overlays::voltaBandsOf(*layout, voltaLooks))
            changed_.push_back(band);

    // A bar's column runs through its whole line as far as the line's ink reaches: the bar-number
    // strip above and the lyrics and jump texts below it belong to the bar, and in print its chord
    // names rise above the line and the flags of its repeat signs hang below it.
    // Notes of a chord sounding early reach over the bar before, and a printed chord name may run on
    // over the bars after it: the column widens to what it painted.
    const auto column = [](double inkTop, double inkBottom, const QRectF& bar, const QRectF& painted) {
        const double left = std::min(bar.left() - kBarlineReach, painted.left());
        const double right = std::max(bar.right() + kBarlineReach, painted.right());
        return QRectF(left, inkTop, right - left, inkBottom - inkTop);
    };
    const auto wholeLine = [this](double inkTop, double inkBottom) {
        return QRectF(0.0, inkTop, rect_.width(), inkBottom - inkTop);
    };
    // The bows across a line's barlines reach beyond the columns of the bars they join (the halves
    // of a tie across a line break hang on the neighbouring lines' notes): where a line changed,
    // what its bows and its neighbours' covered before and cover now is painted again.
    std::set<int> bowLines;
    const auto bowsOf = [&bowLines](int i) {
        for (int k = i - 1; k <= i + 1; ++k)
            bowLines.insert(k);
    };
    // A line's marks stand over its rows and reach beyond its ink on screen (the line above is not
    // painted again for them): where a line changed, what its marks covered and cover now.
    const auto marksOf = [&](const ShownLine& was) {
        changed_.insert(changed_.end(), was.marks.begin(), was.marks.end());
        if (was.index < layout_->lineCount()) {
            const std::vector<QRectF> now = marksDrawn(*layout_, layout_->line(was.index), metrics_);
            changed_.insert(changed_.end(), now.begin(), now.end());
        }
    };
    // Where the first line that moved or changed its height was: everything below it moves too.
    std::optional<double> movedFrom;
    for (const ShownLine& was : before) {
        const LineElement* now = builtLine(was.index);
        if (!now) {
            changed_.push_back(wholeLine(was.inkTop, was.inkBottom));
            bowsOf(was.index);
            marksOf(was);
            continue;
        }
        const LineElement& line = *now;
        const LineGeometry& g = line.geometry();
        if (was.rect != line.rect() || was.bars.size() != line.bars().size()) {
            changed_.push_back(wholeLine(was.inkTop, was.inkBottom));
            changed_.push_back(wholeLine(g.inkTop, g.inkBottom));
            bowsOf(was.index);
            marksOf(was);
            if (was.rect.top() != line.rect().top() || was.rect.height() != line.rect().height()) {
                const double top = std::min(was.inkTop, g.inkTop);
                movedFrom = movedFrom ? std::min(*movedFrom, top) : top;
            }
            continue;
        }
        // The number of the line's first bar gives way to an ending that begins there.
        if (was.voltaAtRowStart != line.voltaAtRowStart())
            changed_.push_back(wholeLine(line.rect().top(), line.rect().bottom()));
        bool lineChanged = false;
        // The clef, key and time that open a printed line stand beside its first bar's column.
        if (was.header != g.printHeaderLayout) {
            for (const std::optional<PrintHeaderLayout>* header : {&was.header, &g.printHeaderLayout})
                if (*header)
                    changed_.push_back(column(std::min(was.inkTop, g.inkTop), std::max(was.inkBottom, g.inkBottom),
                                              (*header)->box, (*header)->box));
            lineChanged = true;
        }
        std::optional<std::vector<tail_painter::TailPiece>> tails;
        for (size_t k = 0; k < line.bars().size(); ++k) {
            const BarElement* bar = line.bars()[k].get();
            const ShownBar& shownBar = was.bars[k];
            const QRectF nowRect = bar ? bar->geometry().rect : QRectF();
            if ((bar ? bar->serial() : 0ULL) == shownBar.serial && nowRect == shownBar.rect)
                continue;
            lineChanged = true;
            if (shownBar.serial)
                changed_.push_back(column(was.inkTop, was.inkBottom, shownBar.rect, shownBar.painted));
            if (bar)
                changed_.push_back(column(g.inkTop, g.inkBottom, nowRect, bar->paintedArea()));
            // A chord's tail lies over the bar before, beyond the chord's own column.
            if (bar && k > 0) {
                if (!tails)
                    tails = tail_painter::piecesOf(line, u.print);
                for (const tail_painter::TailPiece& t : *tails)
                    if (t.bar == bar->key().felder.barIndex && t.drawn)
                        changed_.push_back(t.reach());
            }
        }
        if (lineChanged) {
            bowsOf(was.index);
            marksOf(was);
        }
    }
    // A line the song did not have before stands where the sheet kept an empty slot: the sheet need
    // not grow for it, so it is painted here.
    for (int l = layoutBefore->lineCount(); l < layout_->lineCount(); ++l) {
        changed_.push_back(wholeLine(layout_->line(l).inkTop, layout_->line(l).inkBottom));
        for (const QRectF& mark : marksDrawn(*layout_, layout_->line(l), metrics_))
            changed_.push_back(mark);
    }
    for (const int i : bowLines)
        for (const auto* layout : {layoutBefore.get(), layout_.get()})
            for (const QRectF& r : sheet_overlays::bowAreasOf(*layout, i))
                changed_.push_back(r);
    if (movedFrom) {
        // Lines that have no element yet move with the rest, on screen too when it is not known.
        const double bottom = shown_.isEmpty() ? std::max(heightBefore, rect_.height()) : shown_.bottom();
        if (bottom > *movedFrom)
            changed_.push_back(QRectF(0.0, *movedFrom, rect_.width(), bottom - *movedFrom));
    }
    if (const std::optional<QRectF> title = sheet_overlays::titleBlockChange(*layoutBefore, *layout_, metrics_))
        changed_.push_back(*title);
    if (!sameHeader(headBefore, layout_->headBar())) {
        if (headBefore)
            changed_.push_back(headBefore->box);
        if (const auto& head = layout_->headBar())
            changed_.push_back(head->box);
    }
    if (heightBefore != rect_.height()) {
        const double top = std::min(heightBefore, rect_.height()) - 4.0;
        changed_.push_back(QRectF(0.0, top, rect_.width(), std::abs(heightBefore - rect_.height()) + 8.0));
    }
    return built_;
}

std::shared_ptr<const Song> PageElement::shownSong(const Update& u)
{
    ChordNotesLook& look = chordNotesLook_;
    if (!u.song || !u.view.chordNotesMode) {
        look = ChordNotesLook{};
        return u.song;
    }
    if (look.source == u.song)
        return look.shown;
    const BarList& source = u.song->bars;
    std::vector<std::pair<BarPtr, BarPtr>> copies(source.size());
    BarList bars;
    bool hidden = false;
    for (size_t i = 0; i < source.size(); ++i) {
        const BarPtr& bar = source[i];
        if (bar->notes.empty()) {
            bars.push_back(bar);
            continue;
        }
        copies[i] = i < look.copies.size() && look.copies[i].first == bar
                        ? look.copies[i]
                        : std::pair(bar, bar->copyShared({.notes = std::vector<Note>{}}));
        bars.push_back(copies[i].second);
        hidden = true;
    }
    look.source = u.song;
    look.shown = hidden ? std::make_shared<const Song>(u.song->copyWith({.bars = std::move(bars)})) : u.song;
    look.copies = std::move(copies);
    return look.shown;
}

void PageElement::followScreenLayout(const Update& u, const std::shared_ptr<const Song>& shown)
{
    const Song& song = layout_->song();
    const bool freeText =
        std::any_of(song.freeTexts.begin(), song.freeTexts.end(), [&song](const FreeTextAnnotation& t) {
            const std::optional<TextAnchor> anchor = textAnchor(song, t);
            return !anchor || !inSong(song, anchor->barIdx);
        });
    if (!u.print || !u.song || !freeText) {
        screenLayout_.reset();
        return;
    }
    SheetLayoutExtras extras;
    extras.printTitleBlockOffsetY =
        title_block::offsetY(metrics_, *u.song, u.settings, false, title_block::Face::screen);
    screenLayout_ =
        screenLayout_ ? std::make_shared<const SheetLayout>(*screenLayout_, shown, u.settings, false, metrics_, extras)
                      : std::make_shared<const SheetLayout>(shown, u.settings, false, metrics_, extras);
}

void PageElement::paperUnderTexts()
{
    // A text below the last line is shown and printed with the sheet, on paper of its own.
    for (const free_text_boxes::PlacedBox& b : freeTexts_)
        if (const double bottom = b.reach().bottom() + sheet_geometry::kBottomSpace; bottom > rect_.height())
            rect_.setHeight(bottom);
}

LineElement* PageElement::builtLine(int index) const
{
    const auto it = std::lower_bound(lines_.begin(), lines_.end(), index,
                                     [](const std::unique_ptr<LineElement>& line, int i) { return line->index() < i; });
    return it != lines_.end() && (*it)->index() == index ? it->get() : nullptr;
}

LineElement& PageElement::ensureLine(int index) const
{
    const auto it = std::lower_bound(lines_.begin(), lines_.end(), index,
                                     [](const std::unique_ptr<LineElement>& line, int i) { return line->index() < i; });
    if (it != lines_.end() && (*it)->index() == index)
        return **it;
    auto line = std::make_unique<LineElement>(index);
    built_ += line->update(layout_, *assembly_, view_, host_, metrics_);
    LineElement& made = **lines_.insert(it, std::move(line));
    if (chordRowHoverBar_)
        if (BarElement* lit = elementOf(*chordRowHoverBar_))
            lit->setChordRowHoverLook(true);
    return made;
}

QRectF PageElement::setChordRowHoverBar(std::optional<int> bar)
{
    if (bar == chordRowHoverBar_)
        return {};
    QRectF area;
    for (const std::optional<int>& index : {chordRowHoverBar_, bar})
        if (index)
            if (BarElement* e = elementOf(*index))
                area = area.united(e->setChordRowHoverLook(index == bar));
    chordRowHoverBar_ = bar;
    return area;
}

BarElement* PageElement::elementOf(int bar) const
{
    const BarGeometry* g = layout_->bar(bar);
    const LineElement* line = g ? builtLine(g->line) : nullptr;
    if (!line || size_t(g->local) >= line->bars().size())
        return nullptr;
    return line->bars()[size_t(g->local)].get();
}

const LineElement* PageElement::line(int index) const
{
    if (index < 0 || index >= layout_->lineCount())
        return nullptr;
    return &ensureLine(index);
}

const LineElement* PageElement::lineAt(const QPointF& point) const
{
    return builtLineAt(point);
}

LineElement* PageElement::builtLineAt(const QPointF& point) const
{
    const auto [first, last] = layout_->linesBetween(point.y(), point.y());
    for (int l = first; l < last; ++l)
        if (layout_->line(l).rect().contains(point))
            return &ensureLine(l);
    return nullptr;
}

const BarElement* PageElement::barElement(int bar) const
{
    const BarGeometry* g = layout_->bar(bar);
    if (!g)
        return nullptr;
    const auto& bars = ensureLine(g->line).bars();
    return size_t(g->local) < bars.size() ? bars[size_t(g->local)].get() : nullptr;
}

const BarElement* PageElement::builtBarElement(int bar) const
{
    return elementOf(bar);
}

int PageElement::elementCount() const
{
    int count = 0;
    for (const auto& line : lines_)
        for (const auto& bar : line->bars())
            count += bar ? 1 : 0;
    return count;
}

void PageElement::dropFarLines() const
{
    if (shown_.isEmpty())
        return;
    const double reach = std::max(shown_.height(), 500.0);
    const double top = shown_.top() - reach;
    const double bottom = shown_.bottom() + reach;
    std::erase_if(lines_, [top, bottom](const std::unique_ptr<LineElement>& line) {
        return line->rect().bottom() < top || line->rect().top() > bottom;
    });
}

void PageElement::paint(QPainter& p, const QRectF& exposed) const
{
    const bool print = layout_->print();
    // Only the exposed part of the paper is filled.
    if (print) {
        p.fillRect(rect_.intersected(exposed), Qt::white);
    } else if (const QRectF paper = rect_.adjusted(1.0, 1.0, -1.0, -1.0).intersected(exposed); !paper.isEmpty()) {
        p.fillRect(paper, QvColors::sheet());
    }
    if (!print && !rect_.adjusted(2.0, 2.0, -2.0, -2.0).contains(exposed)) {
        // The 1 px edge as straight pieces, and only the corners drawn round: a stroke around the
        // whole of a long sheet would be rasterised along its full height.
        const QRectF r = rect_;
        const QColor edge = QvColors::sheetEdge();
        for (const QRectF& side : {QRectF(r.left() + 2.0, r.top(), r.width() - 4.0, 1.0),
                                   QRectF(r.left() + 2.0, r.bottom() - 1.0, r.width() - 4.0, 1.0),
                                   QRectF(r.left(), r.top() + 2.0, 1.0, r.height() - 4.0),
                                   QRectF(r.right() - 1.0, r.top() + 2.0, 1.0, r.height() - 4.0)})
            if (side.intersects(exposed))
                fillThinLine(p, side.intersected(exposed), edge, r);
        for (const QPointF& corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
            const QRectF box(corner.x() - (corner.x() > r.left() ? 3.0 : 0.0), corner.y() - (corner.y() > r.top() ? 3.0 : 0.0),
                             3.0, 3.0);
            if (!box.intersects(exposed))
                continue;
            p.save();
            p.setClipRect(box);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(edge, 1.0));
            p.setBrush(QvColors::sheet());
            p.drawRoundedRect(QRectF(box.left() - (box.left() > r.left() ? 6.0 : 0.0) + 0.5,
                                     box.top() - (box.top() > r.top() ? 6.0 : 0.0) + 0.5, 8.0, 8.0),
                              2.0, 2.0);
            p.restore();
        }
    }
    if (const auto& head = layout_->headBar(); head && exposed.intersects(head->drawnArea())) {
        QColor ink = QColor::fromRgba(0xFF1A1A1A);
        ink.setAlphaF(0.55f);
        paintHeadBar(p, *head, headBarHovered_ ? QvColors::accent() : ink);
    }

    ++BarElement::paintClock();
    // Only the lines that reach into the exposed area, found by their tops.
    const auto [first, last] = layout_->linesBetween(exposed.top(), exposed.bottom(), 40.0);
    for (int l = first; l < last; ++l)
        ensureLine(l).paint(p, exposed);
    sheet_overlays::paint(p, exposed, *layout_, lines_, metrics_, view_);
    for (const auto& [bar, box] : freeTextAnchors_)
        if (free_text_boxes::anchorArea(bar, box).intersects(exposed))
            free_text_boxes::paintAnchor(p, bar, box);
    free_text_boxes::paint(p, exposed, freeTexts_);
    dropFarLines();
    trimPictures();
}

std::vector<PageElement::InkSpan> PageElement::lineInks() const
{
    const int count = layout_->lineCount();
    const Song& song = layout_->song();
    const auto lineStartingAbove = [this, count](double y) {
        int line = 0;
        while (line + 1 < count && layout_->line(line + 1).top <= y)
            ++line;
        return line;
    };
    std::vector<std::vector<free_text_boxes::PlacedBox>> texts(size_t(std::max(0, count)));
    for (const free_text_boxes::PlacedBox& box : freeTexts_) {
        std::optional<int> line;
        const auto text = std::find_if(song.freeTexts.begin(), song.freeTexts.end(),
                                       [&box](const FreeTextAnnotation& t) { return t.id == box.id; });
        if (text != song.freeTexts.end())
            if (const std::optional<TextAnchor> anchor = textAnchor(song, *text))
                if (const BarGeometry* bar = layout_->bar(anchor->barIdx))
                    line = bar->line;
        const int owner = line.value_or(lineStartingAbove(box.anchor.y()));
        if (owner >= 0 && owner < count)
            texts[size_t(owner)].push_back(box);
    }
    // Painted as printed, straight and not from the bars' pictures, whose boxes hold more than ink.
    const BarElement::PaintWithoutPictures straight;
    const QRectF everywhere(-1e6, -1e6, 2e6, 2e6);
    std::vector<InkSpan> out;
    out.reserve(size_t(std::max(0, count)));
    for (int l = 0; l < count; ++l) {
        const LineElement& line = ensureLine(l);
        const QRectF drawn = InkExtent::of([&](QPainter& p) {
            line.paint(p, everywhere);
            sheet_overlays::paintLine(p, *layout_, line, metrics_, view_);
            free_text_boxes::paint(p, everywhere, texts[size_t(l)]);
        });
        const QRectF box = layout_->line(l).rect();
        out.push_back(drawn.isNull() ? InkSpan{box.top(), box.bottom()} : InkSpan{drawn.top(), drawn.bottom()});
    }
    return out;
}

int PageElement::pictureCount() const
{
    int count = 0;
    for (const auto& line : lines_)
        for (const auto& bar : line->bars())
            count += bar && bar->hasPicture() ? 1 : 0;
    return count;
}

void PageElement::trimPictures() const
{
    if (pictureCount() <= kMaxPictures)
        return;
    std::vector<const BarElement*> held;
    for (const auto& line : lines_)
        for (const auto& bar : line->bars())
            if (bar && bar->hasPicture())
                held.push_back(bar.get());
    const size_t drop = held.size() - size_t(kMaxPictures);
    std::nth_element(held.begin(), held.begin() + std::ptrdiff_t(drop), held.end(),
                     [](const BarElement* a, const BarElement* b) { return a->paintStamp() < b->paintStamp(); });
    for (size_t k = 0; k < drop; ++k)
        held[k]->releasePicture();
}

SheetElement* PageElement::hitTest(const QPointF& point)
{
    if (LineElement* line = builtLineAt(point))
        if (SheetElement* hit = line->hitTest(point))
            return hit;
    return rect_.contains(point) ? this : nullptr;
}

QRectF PageElement::pointerMoved(const QPointF& point)
{
    const auto& head = layout_->headBar();
    const bool over = head && head->box.contains(point);
    if (over == headBarHovered_)
        return {};
    headBarHovered_ = over;
    return head ? head->box : QRectF();
}

QRectF PageElement::pointerLeft()
{
    return pointerMoved(QPointF(-1.0, -1.0));
}
