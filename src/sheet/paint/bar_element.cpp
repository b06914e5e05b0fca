#include "sheet/paint/bar_element.h"
#include "sheet/engrave/sheet_common.h"

#include "model/beat_tolerance.h"
#include "model/chord_syntax.h"
#include "sheet/layout/chord_row.h"
#include "sheet/paint/bar_host.h"
#include "sheet/engrave/beat_spacing.h"
#include "sheet/paint/line_element.h"
#include "sheet/engrave/note_glyph.h"
#include "sheet/engrave/row_measures.h"
#include "sheet/engrave/staff_metrics.h"
#include "sheet/paint/note_painter.h"
#include "sheet/paint/repeat_glyph.h"
#include "sheet/paint/tail_painter.h"
#include "sheet/paint/thin_lines.h"
#include "theme/qv_colors.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <variant>

namespace {

const QColor kGridLine = QColor::fromRgba(0xFF888888);
const QColor kBarline = QColor::fromRgba(0xFF333333);
constexpr double kHoverZone = 24.0;

// The accent dashed frame that marks a barline under the pointer.
void paintHoverFrame(QPainter& p, const QRectF& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QvColors::accent(), 1.4);
    pen.setDashPattern({3.0 / 1.4, 2.0 / 1.4});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(0.7, 0.7, -0.7, -0.7), 3.0, 3.0);
    p.restore();
}

void paintHiddenPlaceholder(QPainter& p, const QRectF& r, bool selected)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor grey = QColor::fromRgba(0xFF999999);
    const QColor stroke = selected ? QvColors::accent() : withAlpha(grey, 0.6);
    const QColor fill = selected ? withAlpha(QvColors::accent(), 0.1) : withAlpha(grey, 0.06);
    const double width = selected ? 1.6 : 1.2;
    QPen pen(stroke, width);
    pen.setDashPattern({4.0 / width, 3.0 / width});
    p.setPen(pen);
    p.setBrush(fill);
    p.drawRoundedRect(r.adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0), 3.0, 3.0);
    // A crossed-out eye, 16 px, in the middle.
    const QColor icon = selected ? QvColors::accent() : grey;
    const QPointF c = r.center();
    p.setPen(QPen(icon, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath eye;
    eye.moveTo(c.x() - 7.0, c.y());
    eye.quadTo(c.x(), c.y() - 7.0, c.x() + 7.0, c.y());
    eye.quadTo(c.x(), c.y() + 7.0, c.x() - 7.0, c.y());
    p.drawPath(eye);
    p.drawEllipse(c, 2.2, 2.2);
    p.drawLine(QPointF(c.x() - 6.0, c.y() + 6.0), QPointF(c.x() + 6.0, c.y() - 6.0));
    p.restore();
}

// A shadow under a box as a blurred copy of it: the box grown by `spread`, moved by `offset`, its
// edge blurred over `blur` px (three box blurs, close to a Gaussian of sigma ≈ blur / 2).
void paintBlurredBoxShadow(QPainter& p, const QRectF& box, const QColor& color, QPointF offset, double blur,
                           double spread)
{
    const QRectF shape = box.adjusted(-spread, -spread, spread, spread).translated(offset);
    if (shape.width() <= 0.0 || shape.height() <= 0.0)
        return;
    const int reach = int(std::ceil(blur));
    const QRect area = shape.adjusted(-reach, -reach, reach, reach).toAlignedRect();
    QImage alpha(area.size(), QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter a(&alpha);
        a.fillRect(shape.translated(-area.topLeft()), QColor(0, 0, 0, 255));
    }
    const int w = alpha.width();
    const int h = alpha.height();
    const int r = std::max(1, int(std::lround(blur / 3.0)));
    std::vector<int> line(size_t(std::max(w, h)));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            uchar* row = alpha.scanLine(y);
            for (int x = 0; x < w; ++x)
                line[size_t(x)] = row[x];
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int k = -r; k <= r; ++k)
                    sum += line[size_t(std::clamp(x + k, 0, w - 1))];
                row[x] = uchar(sum / (2 * r + 1));
            }
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                line[size_t(y)] = alpha.scanLine(y)[x];
            for (int y = 0; y < h; ++y) {
                int sum = 0;
                for (int k = -r; k <= r; ++k)
                    sum += line[size_t(std::clamp(y + k, 0, h - 1))];
                alpha.scanLine(y)[x] = uchar(sum / (2 * r + 1));
            }
        }
    }
    QImage shadow(area.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter s(&shadow);
        s.drawImage(0, 0, alpha);
        s.setCompositionMode(QPainter::CompositionMode_SourceIn);
        s.fillRect(shadow.rect(), color);
    }
    p.drawImage(QPointF(area.topLeft()), shadow);
}

// The chord row under the pointer: a light blue ground in a faint accent frame with a soft shadow
// to the lower right.
void paintChordRowHoverBox(QPainter& p, const QRectF& box)
{
    paintBlurredBoxShadow(p, box, QColor(0, 0, 0, int(std::lround(0.14 * 255))), QPointF(4.0, 4.0), 7.0, -3.0);
    p.fillRect(box, QColor::fromRgba(0xFFE6EEFA));
    p.save();
    p.setPen(QPen(withAlpha(QvColors::accent(), 0.35), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

// Pictures come from a few reused buffers whose sizes are rounded up, so that recording a bar
// seldom needs fresh memory: touching new pages costs more than painting the bar.
constexpr int kBufferStep = 32;
constexpr size_t kPooledBuffers = 48;

std::vector<QImage>& bufferPool()
{
    static std::vector<QImage> pool;
    return pool;
}

QSize roundedUp(QSize size)
{
    const auto up = [](int v) { return (std::max(v, 1) + kBufferStep - 1) / kBufferStep * kBufferStep; };
    return QSize(up(size.width()), up(size.height()));
}

void giveBuffer(QImage image)
{
    if (!image.isNull() && bufferPool().size() < kPooledBuffers)
        bufferPool().push_back(std::move(image));
}

// A cleared buffer that holds at least `used` device pixels; `own` is the bar's previous one.
QImage takeBuffer(QImage own, QSize used, double dpr)
{
    const QSize size = roundedUp(used);
    QImage image;
    if (own.size() == size) {
        image = std::move(own);
    } else {
        giveBuffer(std::move(own));
        auto& pool = bufferPool();
        const auto fits = std::find_if(pool.begin(), pool.end(), [&](const QImage& b) { return b.size() == size; });
        if (fits != pool.end()) {
            image = std::move(*fits);
            pool.erase(fits);
        } else {
            image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        }
    }
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    return image;
}

// Measures what is laid out while painting: the count of a printed staff row's repeat sign.
const TextMetrics& paintMetrics()
{
    static const QFontTextMetrics metrics;
    return metrics;
}

}  // namespace

BarlineStyle specialBarlineStyle(const SpecialBarlineItem& item)
{
    BarlineStyle s;
    s.isFirstInLine = item.firstInLine;
    s.isLastInLine = item.lastInLine;
    s.sectionStart = item.sectionStartDouble;
    s.endBarline = item.endBarline;
    s.startBarline = item.incomingBarline;
    s.color = item.color;
    s.scale = item.scale;
    s.drawStartRepeat = item.drawLeadingRepeat;
    s.repeatCount = item.repeatCount;
    s.top = item.top;
    s.bottom = item.bottom;
    s.drawRightEdge = item.outerThinLine;
    return s;
}

void paintRowSign(QPainter& p, const DisplayItem& item)
{
    if (const auto* rest = std::get_if<MultiRestItem>(&item.shape)) {
        p.save();
        p.translate(rest->row.topLeft());
        paintMultiRestBar(p, rest->row.size(), rest->scale, rest->leftInset, rest->lineY, rest->color);
        p.restore();
    } else if (const auto* special = std::get_if<SpecialBarlineItem>(&item.shape)) {
        const BarlineStyle style = specialBarlineStyle(*special);
        p.save();
        p.translate(special->row.topLeft());
        paintBarlines(p, barlineGeometry(style, special->row.size(), paintMetrics()), style);
        p.restore();
    }
}

void paintStaffFreeTimeSig(QPainter& p, const TimeSigDisplay& sig, const QRectF& staff)
{
    SmuflTimeSignatureLook time;
    time.numerator = sig.num;
    time.denominator = sig.den;
    // At the staff's size: the room holds no larger stack.
    time.size = timeSigDigitSize(1.0);
    time.color = kInk;
    const double row = SmuflTimeSignatureLook::kRowHeight * time.size;
    time.paint(p, staff.topLeft() + QPointF(2.0, kStaffFreeTimeSigMiddle - row));
}

bool hinweisUeberBalken(const Bar& bar, double barLength, double trailingPreExtension)
{
    if (bar.chordBars.empty())
        return false;
    const ChordBar& last = bar.chordBars.back();
    return last.startBeat + last.lengthBeats >= barLength - trailingPreExtension - kEps;
}

// ---- BarLink ----

BarHost& BarLink::host() const
{
    return line_.host();
}

int BarLink::globalIndex() const
{
    return line_.firstBarIndex() + local_;
}

void BarLink::registerBar(const BarElement* element) const { host().onRegisterBar(globalIndex(), element); }
void BarLink::unregisterBar(const BarElement* element) const { host().onUnregisterBar(globalIndex(), element); }
void BarLink::staffHoverChanged(bool inside) const { host().onStaffHoverChanged(globalIndex(), inside); }
void BarLink::beatAnchors(int bar, const std::vector<BeatAnchor>& anchors) const { host().onBeatAnchors(bar, anchors); }

// ---- BarElement ----

BarElement::BarElement(BarKey key, const BarLink& link, const SheetLayout& layout, const TextMetrics& metrics)
    : key_(std::move(key)), link_(&link)
{
    static unsigned long long built = 0;
    serial_ = ++built;
    print_ = layout.print();
    noteStyle_ = layout.settings().noteStyle;
    manualNotesHint_ = layout.settings().showManualNotesHint;
    if (const BarGeometry* g = layout.bar(key_.felder.barIndex))
        geo_ = *g;
    rect_ = geo_.rect;
    layoutRows(layout, metrics);
    link_->registerBar(this);
}

BarElement::~BarElement()
{
    link_->unregisterBar(this);
}

void BarElement::place(const SheetLayout& layout, const TextMetrics& metrics)
{
    const BarGeometry* g = layout.bar(key_.felder.barIndex);
    if (!g)
        return;
    // The rows are laid out within the bar, except the chord row, which is kept in sheet
    // coordinates for the pointer: a bar that only moved (lines above it grew or shrank) takes its
    // chord row along.
    const auto within = [](const BarGeometry& g) {
        const QPointF origin = g.rect.topLeft();
        return std::array<QRectF, 4>{QRectF(QPointF(), g.rect.size()), g.inner.translated(-origin),
                                     g.chordRow.translated(-origin), g.staff.translated(-origin)};
    };
    const auto oldWithin = within(geo_);
    const QPointF oldOrigin = geo_.rect.topLeft();
    geo_ = *g;
    rect_ = geo_.rect;
    if (within(geo_) != oldWithin) {
        layoutRows(layout, metrics);
        releasePicture();
    } else if (chordRow_ && geo_.rect.topLeft() != oldOrigin) {
        chordRow_->translate(geo_.rect.topLeft() - oldOrigin);
    }
}

void BarElement::layoutGrid(double subdivisionsPerBeat)
{
    if (chordRow_)
        chordRow_->gridStep = chordGridStep(subdivisionsPerBeat);
    if (print_)
        return;
    const BarKey::Felder& f = key_.felder;
    DotsRow dots;
    dots.barBeats = f.barLength;
    dots.subdivisionsPerBeat = subdivisionsPerBeat;
    dots.leadingRepeat = f.bar->leadingRepeat || isRepeatStartSide(f.leadingBarline);
    dots.sectionStart = f.labelAtLineStart;
    dots.endRepeat = f.bar->endBarline == Barline::repeatEnd || f.bar->endBarline == Barline::repeatBoth;
    dots.timeSig = f.timeSig;
    dots.spacing = noteRow_ ? noteRow_->spacing : barBeatSpacing(*f.bar, f.barLength, !geo_.staffShown());
    dots_ = gridDots(dots, std::max(0.0, geo_.inner.width() - 8.0), sheet_geometry::kDotsRow);
}

QRectF BarElement::regrid(double subdivisionsPerBeat)
{
    if (geo_.hidden || geo_.slotSpan == 0)
        return {};
    layoutGrid(subdivisionsPerBeat);
    if (!staffHovered_)
        return {};
    releasePicture();
    return hoverArea();
}

NotesRow BarElement::noteRowInput(const SheetLayout& layout) const
{
    const BarKey::Felder& f = key_.felder;
    NotesRow row = notesRowBase(layout, f.barIndex);
    row.bar = f.bar;
    row.spacing = barBeatSpacing(*f.bar, f.barLength, false);
    row.autoChordNotesMode = f.autoChordNotesMode;
    row.chordVoicings = key_.voicings;
    row.selectedNoteIndex = f.selectedNoteIdx;
    row.cursorBeat = f.cursorBeat;
    row.cursorStep = f.cursorStep;
    row.cursorAccidental = f.cursorAccidental;
    row.noteEditMode = f.noteEditMode;
    row.compassCursorShown = f.compassCursorShown;
    row.nextBarFirstNote = f.nextFirstNote;
    row.tiedIn = f.tiedIn;
    if (key_.incomingContinuation)
        row.incomingContinuation =
            IncomingContinuation{key_.incomingContinuation->chord, key_.incomingContinuation->beats,
                                 key_.incomingContinuation->voicing};
    // A first chord sounding early is drawn in this bar unless the bar opens its line.
    if (!f.isFirstInLine && !f.bar->chordBars.empty()) {
        const ChordBar& first = f.bar->chordBars.front();
        if (std::isfinite(first.preExtension) && first.preExtension > 0.0 && std::abs(first.startBeat) <= kEps)
            row.incomingPreExtensionChord = first;
    }
    row.preExtensionHeadAt = f.preExtensionHeadAt;
    if (f.isLastInLine)
        row.trailingPreExtensionChord = f.trailingPreExtensionChord;
    row.trailingPreExtensionBeats = f.trailingPreExtensionBeats;
    row.canAddNotes = f.acceptsManualNotes;
    return row;
}

void BarElement::layoutRows(const SheetLayout& layout, const TextMetrics& metrics)
{
    noteRow_.reset();
    chart_.reset();
    chordRow_.reset();
    barlines_.reset();
    signsReach_.reset();
    dots_.clear();
    const BarKey::Felder& f = key_.felder;
    if (geo_.hidden || geo_.slotSpan == 0)
        return;
    const QPointF origin = geo_.rect.topLeft();
    // The notes' room decides where the beats stand, for the chord row above them too.
    std::optional<PreparedNoteRow> notes;
    BeatSpacing spacing = barBeatSpacing(*f.bar, f.barLength, !geo_.staffShown());
    if (!geo_.chartBar && geo_.staffShown()) {
        NoteRowContext context = noteRowContext(layout);
        context.tupletBuildup = f.tupletBuildup;
        notes.emplace(noteRowInput(layout), context, geo_.staff.width(), geo_.staff.height());
        spacing = notes->spacing();
    }
    // The barline painter: over the content column on screen, over the chart bar's box in print.
    if (geo_.chartBar ? (geo_.endBarline != Barline::normal && geo_.endBarline != Barline::finalThin) ||
                            isRepeatStartSide(f.leadingBarline)
                      : !print_ && geo_.hasSpecialBarline()) {
        BarlineStyle s;
        s.endBarline = geo_.endBarline;
        s.startBarline = f.leadingBarline;
        s.isFirstInLine = f.isFirstInLine;
        s.isLastInLine = f.isLastInLine;
        s.repeatCount = geo_.endRepeatCount;
        s.scale = 1.0;
        if (geo_.chartBar) {
            s.color = Qt::black;
            s.drawStartRepeat = !f.followsPrintHeader;
            // A chart bar has no right border beside a double barline: its outer line is the painter's,
            // as on a printed staff.
            s.drawRightEdge = true;
        } else {
            s.sectionStart = f.labelAtLineStart;
            s.drawStartRepeat = true;
            if (geo_.modeB) {
                // On the staff, as in print: its dots then sit between its middle lines.
                const double middle =
                    geo_.staff.top() + notesRowLineY({.print = false, .modeB = true}, geo_.staff.height());
                s.top = middle - kStaffSignHalfHeight - geo_.inner.top();
                s.bottom = middle + kStaffSignHalfHeight - geo_.inner.top();
            }
        }
        barlineStyle_ = s;
        const QSizeF box = geo_.chartBar ? geo_.rect.size() : geo_.inner.size();
        barlines_ = barlineGeometry(s, box, metrics);
    }
    if (!geo_.chartBar) {
        const AppSettings& settings = layout.settings();
        chordRow_ = layoutChordRowView(key_, geo_, spacing, settings.subdivisionsPerBeat, print_, settings.slashesActive,
                                       chordRowClearOfSigns(metrics));
        chordRow_->variant = layout.printVariant();
        if (print_ && f.printedNamesEnd) {
            // The tail at the bar's end shows the name of the next bar's chord sounding early: a name
            // wider than the tail reaches further left, and the bar's own names keep clear of it.
            if (const ChordRowSegmentView* stretch = tail_painter::trailingStretch(*chordRow_);
                stretch && f.chartPreExtensionChord)
                chordRow_->printedTailNameLeft =
                    tail_painter::nameLeftOf(f.isLastInLine, stretch->rect, geo_.inner.right(), geo_.rect.right(),
                                             *f.chartPreExtensionChord, layout.printVariant());
            fitPrintedChordNames(*chordRow_, *f.printedNamesEnd, metrics);
        }
        if (!print_)
            fitScreenChordNames(*chordRow_, metrics);
        chordRowPaint_.variant = layout.printVariant();
        chordRowPaint_.chordColorPreset = settings.chordColorPreset;
        chordRowPaint_.chordColorWithGradient = settings.chordColorWithGradient;
        chordRowPaint_.noteStyle = noteStyle_;
        chordRowPaint_.editingChord = f.editingChordIdx;
    }
    if (geo_.chartBar) {
        ChartBarInput in;
        in.bar = f.bar.get();
        in.barLength = f.barLength;
        in.beatUnit = f.beatUnit;
        in.timeSig = f.timeSig;
        if (key_.incomingContinuation) {
            in.continuationChord = key_.incomingContinuation->chord;
            in.continuationBeats = key_.incomingContinuation->beats;
        }
        in.preExtensionChord = f.chartPreExtensionChord;
        in.multiRestCount = f.multiRestCount;
        if (barlines_) {
            const SignsReach signs = signsReachInside(*barlines_, geo_.rect.width(), metrics);
            in.startSigns = signs.start;
            in.endSigns = signs.end;
            in.repeatCount = signs.count;
        }
        const QRectF box(QPointF(0.0, 0.0), geo_.rect.size());
        in.family = printChordFamily(layout.printVariant());
        chart_ = layoutChartBar(in, box, geo_.inner.translated(-origin), metrics);
    } else if (notes) {
        std::optional<double> chordInkBottom;
        if (chordRow_ && !print_)
            chordInkBottom = chordRow_->rect.bottom() - geo_.staff.top();
        else if (chordRow_)
            if (const std::optional<double> names = printedChordNamesInkBottom(*chordRow_, metrics))
                chordInkBottom = *names - geo_.staff.top();
        noteRow_ = notes->layout(chordInkBottom);
        std::vector<BeatAnchor> anchors = noteRow_->beatAnchors;
        // Beats lie in the bar from its frame's inner edge, where the staff's own 4 px begin.
        for (BeatAnchor& a : anchors)
            a.x += geo_.inner.left() - geo_.rect.left();
        link_->beatAnchors(f.barIndex, anchors);
    }
    layoutGrid(layout.settings().subdivisionsPerBeat);
    const auto takeSigns = [this](const BarlineGeometry& g, double top, double scale) {
        const double beyond = flagsBeyondLines(g, scale);
        const std::pair<double, double> reach{top + g.top - beyond, top + g.bottom + beyond};
        signsReach_ = signsReach_ ? std::pair{std::min(signsReach_->first, reach.first),
                                              std::max(signsReach_->second, reach.second)}
                                  : reach;
    };
    if (barlines_)
        takeSigns(*barlines_, geo_.chartBar ? 0.0 : geo_.inner.top() - origin.y(), 1.0);
    if (noteRow_)
        for (const DisplayItem& item : noteRow_->items)
            if (const auto* special = std::get_if<SpecialBarlineItem>(&item.shape))
                takeSigns(barlineGeometry(specialBarlineStyle(*special), special->row.size(), paintMetrics()),
                          geo_.staff.top() - origin.y() + special->row.top(), special->scale);
}

ChordRowClear BarElement::chordRowClearOfSigns(const TextMetrics& metrics) const
{
    // In print and on a mode-B staff the signs stand below the chord row.
    if (print_ || geo_.modeB || !barlines_)
        return {};
    const SignsReach signs = signsReachInside(*barlines_, geo_.inner.width(), metrics);
    // The chord beam keeps as far from a repeat's dots as its blocks keep from each other.
    const double clear = 2.0 * kChordSegmentSpacer;
    ChordRowClear out{signs.start > 0.0 ? signs.start + clear : 0.0, signs.end > 0.0 ? signs.end + clear : 0.0};
    if (signs.count) {
        const QRectF count = signs.count->translated(geo_.inner.topLeft());
        if (count.bottom() > geo_.chordRow.top() && count.top() < geo_.chordRow.bottom())
            out.end = std::max(out.end, geo_.inner.width() - signs.count->left() + clear);
    }
    return out;
}

void BarElement::paintContent(QPainter& p) const
{
    const BarKey::Felder& f = key_.felder;
    const QRectF r = geo_.rect;
    if (geo_.slotSpan == 0 || r.width() <= 0.0)
        return;
    if (geo_.hidden) {
        if (!print_)
            paintHiddenPlaceholder(p, r, f.selected);
        return;
    }
    if (chart_) {
        p.save();
        p.translate(r.topLeft());
        const QRectF box(QPointF(0.0, 0.0), r.size());
        if (geo_.leftBorder > 0.0)
            fillThinLine(p, QRectF(0.0, 0.0, geo_.leftBorder, r.height()), Qt::black, box);
        if (geo_.rightBorder > 0.0)
            fillThinLine(p, QRectF(r.width() - geo_.rightBorder, 0.0, geo_.rightBorder, r.height()), Qt::black, box);
        if (barlines_)
            paintBarlines(p, *barlines_, barlineStyle_);
        paintChartBar(p, *chart_, noteStyle_);
        p.restore();
        return;
    }

    const bool endHighlighted = !print_ && (endHovered_ || f.endBarlineSelected);
    if (!print_) {
        p.fillRect(r, f.selected ? withAlpha(QvColors::accent(), 0.1) : QvColors::sheet());
        fillThinLine(p, QRectF(r.left(), r.top(), r.width(), 1.0), kGridLine, r);
        fillThinLine(p, QRectF(r.left(), r.bottom() - 1.0, r.width(), 1.0), kGridLine, r);
        if (geo_.leftBorder > 0.0)
            fillThinLine(p, QRectF(r.left(), r.top(), geo_.leftBorder, r.height()), kGridLine, r);
        const Barline e = geo_.endBarline;
        const bool plainInside = e == Barline::normal && !geo_.lastInLine;
        if (plainInside) {
            fillThinLine(p, QRectF(r.right() - 1.0, r.top(), 1.0, r.height()), kGridLine, r);
        } else if (endHighlighted) {
            fillThinLine(p, QRectF(r.right() - 1.5, r.top(), 1.5, r.height()), QvColors::accent(), r);
        } else if (geo_.rightBorder > 0.0) {
            fillThinLine(p, QRectF(r.right() - geo_.rightBorder, r.top(), geo_.rightBorder, r.height()), kBarline, r);
        }
    }

    if (!print_ && chordRowHoverLook_ && chordRow_)
        paintChordRowHoverBox(p, geo_.chordRow);
    if (chordRow_)
        paintChordRow(p, *chordRow_, key_, chordRowPaint_);

    if (!print_ && staffHovered_ && !dots_.empty()) {
        p.save();
        p.translate(geo_.inner.left() + 4.0, geo_.chordRow.bottom() + 2.0);
        paintDisplayItems(p, dots_, 0, dots_.size());
        p.restore();
    }

    const QRectF staff = geo_.staff;
    if (noteRow_) {
        p.save();
        p.translate(staff.topLeft());
        paintNoteRowBelowClickLayer(p, *noteRow_);
        paintNoteRowAboveClickLayer(p, *noteRow_);
        for (const DisplayItem& item : noteRow_->items)
            paintRowSign(p, item);
        p.restore();
    } else if (!print_) {
        // No staff: the time signature alone, and the multi-bar rest sign with its count.
        if (f.timeSig)
            paintStaffFreeTimeSig(p, *f.timeSig, staff);
        if (f.multiRestCount) {
            p.save();
            p.translate(staff.topLeft());
            paintMultiRestBar(p, staff.size(), 1.0, 0.0, std::nullopt, kInk);
            const double d = timeSigDigitSize(1.0);
            const SmuflDigitsLook digits{*f.multiRestCount, d, kInk};
            digits.paint(p, QPointF((staff.width() - digits.measure().width()) / 2.0, -0.7 * d));
            p.restore();
        }
    }

    if (barlines_) {
        BarlineStyle style = barlineStyle_;
        style.color = endHighlighted ? QvColors::accent() : kBarline;
        // The repeat start at the bar's head is another barline than its end: it lights up only when
        // it is taken or under the pointer itself.
        style.startRepeatColor = f.leadingRepeatSelected || leadHovered_ ? QvColors::accent() : kBarline;
        p.save();
        p.translate(geo_.inner.topLeft());
        paintBarlines(p, *barlines_, style);
        p.restore();
    }

    if (const std::optional<QRectF> hint = manualNotesHint()) {
        const QRectF glyph = *hint;
        // The hint breaks the frame's top edge, and where the chord beam runs on under it, the beam's
        // corner is drawn again beside it.
        p.fillRect(QRectF(glyph.left() - 1.0, r.top(), r.right() - 1.0 - (glyph.left() - 1.0), 1.0), QvColors::sheet());
        if (hinweisUeberBalken(*f.bar, f.barLength, f.trailingPreExtensionBeats)) {
            const auto gradient = QvColors::sheetChordGradient(
                chordRowPaint_.chordColorPreset,
                {.withGradient = chordRowPaint_.chordColorWithGradient, .printing = false});
            const QColor chord = gradient && !gradient->stops().isEmpty() ? gradient->stops().last().second
                                                                          : QvColors::sheetChord();
            const QRectF strip(glyph.left() - 1.0, r.top() + geo_.chordRowTopOffset + 2.0, glyph.width() + 1.0, 7.0);
            p.save();
            p.translate(strip.topLeft());
            paintChordBoxCornerCover(p, strip.size(), QvColors::sheet(), chord);
            p.restore();
        }
        p.save();
        p.translate(glyph.topLeft());
        ManualNotesGlyphPainter{kInk, 1.0}.paint(p, glyph.size());
        p.restore();
    }
}

std::optional<QRectF> BarElement::manualNotesHint() const
{
    const BarKey::Felder& f = key_.felder;
    if (print_ || !manualNotesHint_ || geo_.hidden || geo_.slotSpan == 0 || geo_.chartBar || f.bar->notes.empty())
        return std::nullopt;
    const QRectF r = geo_.rect;
    // Over the bar's top edge, ending where the chord row's beam begins: its notes' heads then keep
    // clear of the beam and of the outline of an empty chord slot, which stands 1 px lower. The row
    // stands higher in mode B than in mode A, and the hint with it.
    const double top = geo_.chordRow.top() + 1.0 - ManualNotesGlyphPainter::kHeight;
    // Further in when a chord of the next bar sounds in early over this bar's end.
    double right = (f.trailingPreExtensionBeats > 0.0 || f.trailingPreExtensionChord) ? 34.0 : 6.0;
    // Clear of the signs at the bar's end (a final barline, a repeat with its flags), 2 px apart.
    if (barlines_) {
        right = std::max(right, r.right() - geo_.inner.right() + endSignsReach(*barlines_, geo_.inner.width(), 1.0) + 2.0);
        // And of an end repeat's count where it stands at the bar's top right, level with the hint.
        const double countTop = geo_.inner.top() + barlines_->countAt.y();
        if (!barlines_->countText.isEmpty() && countTop < top + ManualNotesGlyphPainter::kHeight &&
            countTop + barlines_->countStyle.lineBoxHeight() > top)
            right = std::max(right, r.right() - (geo_.inner.left() + barlines_->countAt.x()) + 2.0);
    }
    return QRectF(r.right() - right - ManualNotesGlyphPainter::kWidth, top, ManualNotesGlyphPainter::kWidth,
                  ManualNotesGlyphPainter::kHeight);
}

void BarElement::paint(QPainter& p, const QRectF& exposed) const
{
    const QRectF area = paintedArea();
    if (!exposed.intersects(area))
        return;
    const bool straight = PaintWithoutPictures::active();
    if (!straight)
        paintStamp_ = paintClock();
    const QTransform world = p.worldTransform();
    const bool canCopy = world.type() <= QTransform::TxScale && !straight;
    if (!canCopy || (!picture_ && paintsWithoutPicture_++ == 0)) {
        // A bar painted for the first time since it changed is painted straight away: only a bar
        // that is painted again is worth its picture.
        paintContent(p);
    } else {
        // The picture is kept in device pixels, aligned to them, so it is copied rather than drawn:
        // it holds as long as the scale and the bar's place within a pixel stay the same.
        const QRectF mapped = world.mapRect(area);
        const QRect device = mapped.toAlignedRect();
        const double dpr = p.device() ? p.device()->devicePixelRatio() : 1.0;
        const Picture key{QImage(), QSize(), world.m11(), world.m22(), mapped.left() - device.left(),
                          mapped.top() - device.top(), dpr};
        if (!picture_ || !picture_->sameGrid(key)) {
            QImage image = picture_ ? std::move(picture_->image) : QImage();
            picture_ = key;
            picture_->used = QSize(int(std::ceil(device.width() * dpr)), int(std::ceil(device.height() * dpr)));
            picture_->image = takeBuffer(std::move(image), picture_->used, dpr);
            QPainter recorder(&picture_->image);
            recorder.setClipRect(QRect(QPoint(0, 0), device.size()));
            recorder.setTransform(world * QTransform::fromTranslate(-device.left(), -device.top()));
            paintContent(recorder);
            recorder.end();
            ++recordings_;
        }
        p.save();
        p.setWorldTransform(QTransform());
        p.drawImage(QRectF(device), picture_->image, QRectF(QPointF(0.0, 0.0), QSizeF(picture_->used)));
        p.restore();
    }
    if (!print_ && endHovered_) {
        const double reach = (key_.felder.storedEndBarline == Barline::repeatEnd ||
                              key_.felder.storedEndBarline == Barline::repeatBoth)
                                 ? 14.0
                                 : 5.0;
        paintHoverFrame(p, QRectF(geo_.rect.right() - kHoverZone, geo_.rect.top() - reach, kHoverZone,
                                  geo_.rect.height() + 2.0 * reach));
    }
    if (!print_ && leadHovered_)
        paintHoverFrame(p, QRectF(geo_.rect.left(), geo_.rect.top() - 14.0, kHoverZone, geo_.rect.height() + 28.0));
}

bool BarElement::Picture::sameGrid(const Picture& other) const
{
    const auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    return near(scaleX, other.scaleX) && near(scaleY, other.scaleY) && near(offsetX, other.offsetX) &&
           near(offsetY, other.offsetY) && near(dpr, other.dpr);
}

int& BarElement::PaintWithoutPictures::depth()
{
    static int depth = 0;
    return depth;
}

long long& BarElement::paintClock()
{
    static long long clock = 0;
    return clock;
}

void BarElement::releasePicture() const
{
    if (picture_)
        giveBuffer(std::move(picture_->image));
    picture_.reset();
    paintsWithoutPicture_ = 0;
}

std::optional<double> BarElement::printedNamesStart() const
{
    if (!print_ || geo_.hidden || geo_.slotSpan == 0 || geo_.rect.width() <= 0.0)
        return std::nullopt;
    // A chart bar sets its chords in its own box.
    if (chart_)
        return geo_.rect.left();
    return chordRow_ ? ::printedNamesStart(*chordRow_) : std::nullopt;
}

QRectF BarElement::hoverArea() const
{
    // Repeat counts, hover frames and notes may reach beyond the bar's box.
    return geo_.rect.adjusted(-4.0, -40.0, 4.0, 40.0);
}

QRectF BarElement::paintedArea() const
{
    QRectF area = hoverArea();
    if (signsReach_) {
        area.setTop(std::min(area.top(), geo_.rect.top() + signsReach_->first));
        area.setBottom(std::max(area.bottom(), geo_.rect.top() + signsReach_->second));
    }
    if (noteRow_ && noteRow_->leftReach > 0.0)
        area.setLeft(std::min(area.left(), geo_.staff.left() - noteRow_->leftReach));
    // A printed name may run on over the bars after it, up to the next name.
    if (chordRow_ && chordRow_->printedNamesRight)
        area.setRight(std::max(area.right(), *chordRow_->printedNamesRight + 2.0));
    return area;
}

QRectF BarElement::setHover(Hover hover)
{
    const bool changed = hover.end != endHovered_ || hover.lead != leadHovered_ || hover.staff != staffHovered_;
    const bool staffChanged = hover.staff != staffHovered_;
    endHovered_ = hover.end;
    leadHovered_ = hover.lead;
    staffHovered_ = hover.staff;
    if (staffChanged)
        link_->staffHoverChanged(hover.staff);
    if (!changed)
        return {};
    releasePicture();
    return hoverArea();
}

QRectF BarElement::setChordRowHoverLook(bool on)
{
    if (on == chordRowHoverLook_)
        return {};
    chordRowHoverLook_ = on;
    releasePicture();
    return hoverArea();
}

QRectF BarElement::pointerMoved(const QPointF& point)
{
    if (print_ || geo_.hidden || geo_.slotSpan == 0)
        return {};
    const bool end = key_.felder.storedEndBarline != Barline::normal && point.x() >= geo_.rect.right() - kHoverZone &&
                     geo_.rect.contains(point);
    const bool lead = isRepeatStartSide(key_.felder.leadingBarline) && point.x() <= geo_.rect.left() + kHoverZone &&
                      geo_.rect.contains(point);
    const bool staff = geo_.staffShown() && geo_.staff.contains(point);
    return setHover({.end = end, .lead = lead, .staff = staff});
}

QRectF BarElement::pointerLeft()
{
    return setHover({.end = false, .lead = false, .staff = false});
}
