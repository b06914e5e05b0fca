/*
 * Holds one line of the sheet and paints it: header, bars, tails, bar number, jump texts and
 * lyrics. update() takes over the line's geometry from a layout and keeps each bar element whose
 * key is unchanged, building the others anew. Painting, hit tests and beat reckoning then work on
 * that stored state, so update() has to run before the line is painted and again for every new
 * layout. Bars refer back to the line through links that must outlive them.
 */
#include "sheet/paint/line_element.h"

#include "sheet/layout/lyric_cells.h"
#include "sheet/paint/bar_host.h"
#include "sheet/paint/head_bar_painter.h"
#include "sheet/paint/tail_painter.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// One host shared by all lines that have none, so that host() can return a reference in any case.
BarHost& nullHost()
{
    static BarHost host;
    return host;
}

}  // namespace

LineElement::LineElement(int index) : index_(index) {}

LineElement::~LineElement()
{
    // Bars unregister through their links: they go first.
    bars_.clear();
}

BarHost& LineElement::host() const
{
    return host_ ? *host_ : nullHost();
}

// Null for an index outside the line. The sign is tested before the cast, which would turn a
// negative index into a huge one.
BarPtr LineElement::lineBar(int local) const
{
    return local >= 0 && size_t(local) < lineBars_.size() ? lineBars_[size_t(local)] : nullptr;
}

// Returns how many bar elements were built anew; those only placed again do not count.
int LineElement::update(const std::shared_ptr<const SheetLayout>& layout, const LineAssembly& assembly,
                        const SheetViewState& view, BarHost* host, const TextMetrics& metrics)
{
    layout_ = layout;
    host_ = host;
    print_ = layout->print();
    lyricsStyle_ = layout->lyricsTextStyle();
    geo_ = layout->line(index_);
    lyrics_ = lyric_cells::ofLine(*layout, geo_, metrics);
    rect_ = geo_.rect();
    firstBar_ = geo_.firstBar;
    const int n = geo_.barCount;

    // True when an ending, by either of its first bars, begins with this line; the bar number then
    // moves 4 px left.
    voltaAtRowStart_ = false;
    for (const VoltaPair& pair : layout->song().voltaPairs)
        for (const VoltaEnding& e : pair.endings)
            voltaAtRowStart_ = voltaAtRowStart_ || e.firstBar == firstBar_ || e.firstBar2 == firstBar_;

    lineBars_.resize(size_t(n));
    barLengths_.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        lineBars_[size_t(i)] = assembly.displayBar(firstBar_ + i);
        barLengths_[size_t(i)] = layout->bar(firstBar_ + i)->lengthBeats;
    }
    // Links are added but not removed when the line gets shorter, because bar elements hold
    // references to them. Being allocated singly, they stay where they are when the vector grows.
    while (int(links_.size()) < n)
        links_.push_back(std::make_unique<BarLink>(*this, int(links_.size())));
    bars_.resize(size_t(n));

    int built = 0;
    // From the line's last bar to its first: in print a bar's chord names keep a gap before the first
    // name of a later bar of the line, or before the line's end.
    std::optional<double> namesEnd;
    if (print_ && geo_.barLefts.size() > size_t(n))
        namesEnd = geo_.barAreaLeft() + geo_.barLefts.back();
    for (int i = n - 1; i >= 0; --i) {
        const BarGeometry& g = *layout->bar(firstBar_ + i);
        // A bar without slots gets no element; painting and hit tests skip the empty entry.
        if (g.slotSpan == 0) {
            bars_[size_t(i)].reset();
            continue;
        }
        BarKey key = barKeyFor(*layout, assembly, view, index_, i, lineBars_[size_t(i)]);
        // Part of the key, so a bar is built again when the names of a later bar move its limit.
        key.felder.printedNamesEnd = namesEnd;
        std::shared_ptr<BarElement>& element = bars_[size_t(i)];
        if (element && element->key() == key) {
            element->place(*layout, metrics);
        } else {
            // The old element goes first: both use the same link, and it would otherwise
            // unregister after the new one had been set up.
            element.reset();
            element = std::make_shared<BarElement>(std::move(key), *links_[size_t(i)], *layout, metrics);
            ++built;
        }
        // A bar without printed names passes the limit on. If the names of bar 3 start at 520 and
        // bar 2 has none, bar 1 must also end before 520.
        if (const std::optional<double> names = element->printedNamesStart())
            namesEnd = names;
    }
    return built;
}

// Beats from the line's start to the start of bar `local`, which is clamped to the line: with bars
// of 4, 3 and 4 beats, 2 gives 7, 9 gives 11 and -1 gives 0.
double LineElement::lineBeatAt(int local) const
{
    const int end = std::min(std::max(local, 0), int(barLengths_.size()));
    double beats = 0.0;
    for (int i = 0; i < end; ++i)
        beats += barLengths_[size_t(i)];
    return beats;
}

// The length a chord would have if it ended at `sheetX`, counted across bars; negative when that
// lies before its start. With bars 216 px wide and 4 beats long, a beat takes 50 px. For a chord
// on beat 2 of the first bar, a pointer 108 px into the second gives 4 + 2 - 2 = 4 beats.
std::optional<double> LineElement::crossBarLengthForX(int bar, int chord, double sheetX) const
{
    const std::vector<double>& widths = geo_.barWidths;
    const std::vector<double>& lefts = geo_.barLefts;
    // barLefts needs one entry more than there are bars, the last being the line's right end.
    if (!layout_ || widths.empty() || lefts.size() < widths.size() + 1)
        return std::nullopt;
    const double d = sheetX - geo_.left - geo_.headerWidth;
    size_t j = 0;
    // Stops at the last bar, so a point beyond either end of the line falls to the nearest bar,
    // and the clamp below holds it at that bar's edge.
    while (j + 1 < widths.size() && d >= lefts[j + 1])
        ++j;
    const double length = j < barLengths_.size() ? barLengths_[j] : 4.0;
    // 8 px at each side of a bar carry no beats; the left 8 are taken off again below.
    const double usable = widths[j] - 16.0;
    const double pxPerBeat = usable > 0.0 && length > 0.0 ? usable / length : 0.0;
    if (pxPerBeat == 0.0)
        return std::nullopt;
    const double beat = std::clamp((d - lefts[j] - 8.0) / pxPerBeat, 0.0, length);
    const int m = bar - firstBar_;
    if (m < 0 || m >= int(lineBars_.size()))
        return std::nullopt;
    const auto& chords = lineBars_[size_t(m)]->chordBars;
    if (chord < 0 || chord >= int(chords.size()))
        return std::nullopt;
    return lineBeatAt(int(j)) + beat - (lineBeatAt(m) + chords[size_t(chord)].startBeat);
}

void LineElement::paint(QPainter& p, const QRectF& exposed) const
{
    // Parts of a line may reach out of its rectangle, so it is skipped only when more than 40 px
    // away.
    if (!exposed.intersects(rect_.adjusted(-40.0, -40.0, 40.0, 40.0)))
        return;
    if (geo_.printHeaderLayout)
        paintPrintHeader(p, *geo_.printHeaderLayout);
    for (const auto& bar : bars_)
        if (bar)
            bar->paint(p, exposed);
    // After all bars, so that no bar is painted over a tail.
    tail_painter::paint(p, tail_painter::piecesOf(*this, print_), layout_->settings(), print_);
    paintDecor(p);
}

void LineElement::paintDecor(QPainter& p) const
{
    paintBarNumber(p);
    paintJumpTexts(p);
    paintLyrics(p);
}

std::optional<int> LineElement::numberedBar() const
{
    return layout_ ? lineNumberBar(*layout_, geo_) : std::nullopt;
}

void LineElement::paintBarNumber(QPainter& p) const
{
    const QColor grey = QColor::fromRgba(0xFF555555);
    // Bar-number strip: the number of the line's first bar. In print it keeps its place beside the
    // bar row where a volta strip reaches deeper over the chord names, or the marker row holds a
    // segno or coda above them, and beside the staff where notes high over it stand it lower.
    const double deeperStrip = (geo_.hasVolta ? geo_.voltaHeight - sheet_geometry::kVoltaRow : 0.0) +
                               std::max(0.0, geo_.markerHeight - sheet_geometry::kMarkerRow) + geo_.staffDrop;
    const double stripTop = print_ ? geo_.top + 65.0 + deeperStrip : geo_.top + geo_.aboveRow();
    const std::optional<int> numbered = numberedBar();
    if (!numbered)
        return;
    const ScaledTextLine number{ScaledTextLine::textFace(QGuiApplication::font(), 500), 9.0, 1.0};
    // Bars are counted from 0, their printed numbers from 1.
    const QString shown = QString::number(*numbered + 1);
    // Asks for 7 px right of the line's left edge, or 3 px where an ending starts the line.
    const double left = lineNumberLeft(*layout_, geo_, geo_.left - (voltaAtRowStart_ ? 4.0 : 0.0) + 2.0 + 5.0,
                                       number.width(shown));
    // Centres the 9 px number in a strip 17 px high, 4 px below its top.
    number.draw(p, QPointF(left, stripTop + (17.0 - 9.0) / 2.0), shown, grey);
}

void LineElement::paintJumpTexts(QPainter& p) const
{
    if (geo_.jumpTexts.empty())
        return;
    QFont face = ScaledTextLine::textFace(QGuiApplication::font(), 600);
    face.setItalic(true);
    const ScaledTextLine jump{face, 14.0, 1.0};
    for (const JumpTextLayout& j : geo_.jumpTexts)
        jump.draw(p, j.textAt, j.text, QColor::fromRgba(0xFF1A1A1A));
}

void LineElement::paintLyrics(QPainter& p) const
{
    if (lyrics_.empty())
        return;
    const QColor grey = QColor::fromRgba(0xFF555555);
    QFont lyricsFace{lyricsStyle_.family};
    lyricsFace.setItalic(lyricsStyle_.italic);
    const ScaledTextLine lyric{ScaledTextLine::textFace(lyricsFace, lyricsStyle_.weight), lyricsStyle_.size,
                               lyricsStyle_.lineHeight};
    const double top = geo_.lyricsTop() + sheet_geometry::kLyricsTextInset;
    for (const lyric_cells::Cell& cell : lyrics_) {
        // Each verse stands one line height below the one before.
        const QPointF at(geo_.barAreaLeft() + cell.x, top + cell.verse * lyric.height());
        if (cell.squeeze >= 1.0) {
            lyric.draw(p, at, cell.text, grey);
            continue;
        }
        // Set narrower to keep clear of the next bar's words.
        p.save();
        // Moved first, then squeezed, so that the word keeps its left edge and only its width
        // shrinks.
        p.translate(at);
        p.scale(cell.squeeze, 1.0);
        lyric.draw(p, QPointF(0.0, 0.0), cell.text, grey);
        p.restore();
    }
}

// Bars are asked first, even for a point outside the line's rectangle. The line itself answers
// only where no bar does, and null means that neither was hit.
SheetElement* LineElement::hitTest(const QPointF& point)
{
    for (const auto& bar : bars_)
        if (bar)
            if (SheetElement* hit = bar->hitTest(point))
                return hit;
    return rect_.contains(point) ? this : nullptr;
}
