#include "sheet/paint/chord_box_sprites.h"

#include "sheet/paint/chord_row_view.h"

#include <QBrush>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

// How the raster engine fills a box, and so what its images must hold: the box's outline is the
// clip and the gradient is filled over the box (or the outline is filled with one colour); each
// pixel then gets its row's colour times the outline's coverage, laid over the target once. The
// coverage moves with the box by whole device pixels unchanged; the row's colour does not (the
// engine works it out from the device row in single precision), so it is taken from the engine at
// the box's own rows, and the images hold the coverage.
//
// The borders cannot be laid to the very pixel: the engine draws a border of a device pixel or less
// line by line, lays a pixel where lines meet over more than once, and does so differently under a
// clip rectangle than under none. Their images hold them painted over nothing, and the target gets
// them within the rounding of those steps.
namespace {

constexpr double kBoxRadius = 6.0;
constexpr double kInnerRadius = 5.0;
constexpr double kInnerInset = 1.5;
// How far the corners reach into the box from either end, in sheet units, with room for the
// antialiasing.
constexpr double kCornerReach = kBoxRadius + 2.0;
// Device pixels of transparent room around the box in each image.
constexpr int kRoom = 2;
// Alike columns of the middle that an image keeps: a wider box lays them side by side.
constexpr int kStripColumns = 48;
constexpr size_t kKeptShapes = 40;
constexpr size_t kKeptFills = 48;
constexpr size_t kKeptBorders = 8;
constexpr size_t kKeptRowColours = 8;
// Device rows the engine's row colours are taken from, at most.
constexpr int kProbeRows = 8192;

QPainterPath outline(const QRectF& box, const ChordBoxLook& look)
{
    return chordBlockPath(box, {.left = look.openLeft, .right = look.openRight}, kBoxRadius);
}

QBrush fillBrush(const ChordBoxLook& look)
{
    return look.gradient ? QBrush(*look.gradient) : QBrush(look.fill);
}

void paintFill(QPainter& p, const ChordBoxLook& look, const QRectF& box, const QBrush& brush)
{
    const QPainterPath path = outline(box, look);
    if (look.gradient) {
        p.save();
        p.setClipPath(path, Qt::IntersectClip);
        p.fillRect(box, brush);
        p.restore();
    } else {
        p.fillPath(path, brush);
    }
}

void paintBorders(QPainter& p, const ChordBoxLook& look)
{
    p.strokePath(outline(look.box, look), QPen(look.border, 1.0));
    if (look.innerBorder)
        p.strokePath(chordBlockPath(look.box.adjusted(kInnerInset, kInnerInset, -kInnerInset, -kInnerInset),
                                    {.left = look.openLeft, .right = look.openRight}, kInnerRadius),
                     QPen(*look.innerBorder, 1.5));
}

// What decides the coverage: the outline's shape, how it is filled, the scale, where the box begins
// and ends within a device pixel, its height, and its width where it is too narrow to be cut.
struct ShapeKey {
    bool openLeft = false;
    bool openRight = false;
    bool clipped = false;  // the gradient's way: the outline as the clip
    bool antialiased = true;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double phaseX = 0.0;
    double phaseY = 0.0;
    double endPhaseX = 0.0;
    double height = 0.0;
    double uncutWidth = -1.0;

    friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
};

// What the row colours of a fill were taken for: the brush, the box's rows in sheet units, how
// sheet rows map to device rows, and the device rows.
struct ColourKey {
    std::optional<QLinearGradient> gradient;
    QColor fill;
    double top = 0.0;
    double height = 0.0;
    double scaleY = 0.0;
    double dy = 0.0;
    int firstRow = 0;
    int rows = 0;

    friend bool operator==(const ColourKey&, const ColourKey&) = default;
};

struct Shape {
    double width = 0.0;     // device pixels of the box the coverage was painted for
    bool straight = false;  // the middle's columns were not alike: filled straight
    int cutStart = 0;       // the middle strip's first column
    int cutEnd = 0;         // one past its last; 0: not cut
    QImage coverage;        // in the alpha channel
};

struct FillKey {
    ShapeKey shape;
    ColourKey colours;

    friend bool operator==(const FillKey&, const FillKey&) = default;
};

// The most recently used values of a few keys; a found one becomes the newest, and a new one takes
// the place, and the images, of the least recently used once the store is full. Entries stay where
// they are (found ones are only stamped): moving keys that hold gradients along the store on every
// box cost more than laying the box. A value stays where it is until its entry is taken over.
template <typename Key, typename Value>
class Recent {
public:
    explicit Recent(size_t capacity) : capacity_(capacity) { kept_.reserve(capacity); }

    Value* find(const Key& key)
    {
        for (Entry& e : kept_)
            if (e.key == key) {
                e.used = ++clock_;
                return &e.value;
            }
        return nullptr;
    }

    Value& add(const Key& key)
    {
        if (kept_.size() < capacity_) {
            kept_.push_back(Entry{key, Value(), ++clock_});
            return kept_.back().value;
        }
        Entry& oldest = *std::min_element(kept_.begin(), kept_.end(),
                                          [](const Entry& a, const Entry& b) { return a.used < b.used; });
        oldest.key = key;
        oldest.used = ++clock_;
        return oldest.value;
    }

private:
    struct Entry {
        Key key;
        Value value;
        std::uint64_t used = 0;
    };
    size_t capacity_;
    std::vector<Entry> kept_;
    std::uint64_t clock_ = 0;
};

Recent<ShapeKey, Shape>& shapes()
{
    thread_local Recent<ShapeKey, Shape> kept(kKeptShapes);
    return kept;
}

// The coverage times the row colours, premultiplied: the fill as it is laid.
Recent<FillKey, QImage>& fills()
{
    thread_local Recent<FillKey, QImage> kept(kKeptFills);
    return kept;
}

// A box's borders in their colours, over nothing.
struct BorderKey {
    ShapeKey shape;
    QColor border;
    std::optional<QColor> inner;

    friend bool operator==(const BorderKey&, const BorderKey&) = default;
};

// Only a box being made new needs its borders alone: a few are kept.
Recent<BorderKey, Shape>& borders()
{
    thread_local Recent<BorderKey, Shape> kept(kKeptBorders);
    return kept;
}

// A box's fill with its borders over it, as both are laid.
struct BoxKey {
    FillKey fill;
    BorderKey border;

    friend bool operator==(const BoxKey&, const BoxKey&) = default;
};

Recent<BoxKey, QImage>& boxes()
{
    thread_local Recent<BoxKey, QImage> kept(kKeptFills);
    return kept;
}

// The engine's colours of a brush row by row, for the boxes of a chord row.
Recent<ColourKey, std::vector<std::uint32_t>>& rowColourRuns()
{
    thread_local Recent<ColourKey, std::vector<std::uint32_t>> kept(kKeptRowColours);
    return kept;
}

long long& laidFills()
{
    thread_local long long n = 0;
    return n;
}

long long& laidBorders()
{
    thread_local long long n = 0;
    return n;
}

QImage clearedImage(QImage image, QSize size)
{
    if (image.size() != size || image.format() != QImage::Format_ARGB32_Premultiplied)
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    image.fill(Qt::transparent);
    return image;
}

// The raster engine's product of a premultiplied pixel and an alpha of 0 to 255.
std::uint32_t byteMul(std::uint32_t x, std::uint32_t a)
{
    std::uint32_t t = (x & 0xff00ffu) * a;
    t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
    t &= 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = x + ((x >> 8) & 0xff00ffu) + 0x800080u;
    x &= 0xff00ff00u;
    return x | t;
}

// Whether every column of [from, to) holds the same pixels as the column `from`.
bool columnsAlike(const QImage& image, int from, int to)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = from + 1; x < to; ++x)
            if (row[x] != row[from])
                return false;
    }
    return true;
}

// The device place of a box being filled.
struct Place {
    QTransform device;  // sheet to device pixels
    QRectF rect;        // the box in device pixels
    QPoint origin;      // of the images: the box's first pixel less the room
};

// Paints into the sprite's image what `paint` paints of a box of the look at this place, narrowed by
// `extraColumns`.
template <typename Paint>
void paintSprite(Shape& sprite, const ShapeKey& key, const ChordBoxLook& look, const Place& at, double extraColumns,
                 Paint paint)
{
    const double cutWidth = at.rect.width() - extraColumns;
    ChordBoxLook narrowed = look;
    narrowed.box.setWidth(look.box.width() - extraColumns / at.device.m11());
    const QSize size(int(std::ceil(at.rect.left() - at.origin.x() + cutWidth)) + kRoom,
                     int(std::ceil(at.rect.bottom() - at.origin.y())) + kRoom);
    sprite.coverage = clearedImage(std::move(sprite.coverage), size);
    {
        QPainter q(&sprite.coverage);
        q.setRenderHint(QPainter::Antialiasing, key.antialiased);
        q.setTransform(at.device * QTransform::fromTranslate(-at.origin.x(), -at.origin.y()));
        paint(q, narrowed);
    }
    sprite.width = cutWidth;
    sprite.cutStart = sprite.cutEnd = 0;
    sprite.straight = false;
    if (key.uncutWidth < 0.0) {
        const double reach = kCornerReach * at.device.m11();
        sprite.cutStart = int(std::floor(at.rect.left() - at.origin.x() + reach)) + 1;
        sprite.cutEnd = int(std::floor(at.rect.left() - at.origin.x() + cutWidth - reach));
        sprite.straight = !columnsAlike(sprite.coverage, sprite.cutStart, sprite.cutEnd);
    }
}

// The engine's colour of the fill's brush in each device row of [first, first + count), as it fills
// the box. A box-relative gradient reaches the engine as a gradient in the painter's coordinates
// scaled to the box; each row's colour is the same along the row (the gradient runs from bottom to
// top), so it is read off a narrow strip filled over whole rows at those very device rows.
std::vector<std::uint32_t> rowColours(const ChordBoxLook& look, const QTransform& device, int first, int count)
{
    thread_local QImage probe;
    if (probe.height() < first + count)
        probe = QImage(4, std::max(first + count, 1024), QImage::Format_ARGB32_Premultiplied);
    QBrush brush = fillBrush(look);
    if (look.gradient) {
        QLinearGradient inPainter = *look.gradient;
        inPainter.setCoordinateMode(QGradient::LogicalMode);
        const QRectF& r = look.box;
        brush = QBrush(inPainter);
        brush.setTransform(QTransform(r.width(), 0.0, 0.0, r.height(), r.x(), r.y()));
    }
    {
        QPainter q(&probe);
        q.setCompositionMode(QPainter::CompositionMode_Source);
        const QTransform t = device * QTransform::fromTranslate(2.0 - device.map(look.box.center()).x(), 0.0);
        q.setTransform(t);
        q.fillRect(t.inverted().mapRect(QRectF(-8.0, first - 2.0, 20.0, count + 4.0)), brush);
    }
    std::vector<std::uint32_t> colours;
    colours.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        colours.push_back(reinterpret_cast<const std::uint32_t*>(probe.constScanLine(first + i))[1]);
    return colours;
}

void colourFill(QImage& fill, const QImage& coverage, const std::vector<std::uint32_t>& rows)
{
    fill = clearedImage(std::move(fill), coverage.size());
    for (int y = 0; y < coverage.height(); ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(coverage.constScanLine(y));
        auto* out = reinterpret_cast<std::uint32_t*>(fill.scanLine(y));
        const std::uint32_t colour = rows[size_t(y)];
        for (int x = 0; x < coverage.width(); ++x)
            if (const std::uint32_t a = in[x] >> 24)
                out[x] = byteMul(colour, a);
    }
}

// Lays the fill image over the target from the device point `origin`: its ends as they are, its
// middle strip as often as the box is wider than the image.
void layFill(QPainter& p, const QImage& image, const Shape& sprite, QPointF origin, int extraColumns)
{
    if (sprite.cutEnd <= sprite.cutStart) {
        p.drawImage(origin, image);
        return;
    }
    const int h = image.height();
    const int strip = sprite.cutEnd - sprite.cutStart;
    p.drawImage(origin, image, QRectF(0.0, 0.0, sprite.cutStart, h));
    double x = origin.x() + sprite.cutStart;
    for (int left = strip + extraColumns; left > 0;) {
        const int n = std::min(left, strip);
        p.drawImage(QPointF(x, origin.y()), image, QRectF(sprite.cutStart, 0.0, n, h));
        x += n;
        left -= n;
    }
    p.drawImage(QPointF(x, origin.y()), image, QRectF(sprite.cutEnd, 0.0, image.width() - sprite.cutEnd, h));
}

// Whether the clips let every pixel of the box's images through, on whole device pixels.
bool clipClear(const QPainter& p, const QRectF& reach)
{
    const QRegion system = p.paintEngine()->systemClip();
    if (!system.isEmpty() && !QRegion(reach.toAlignedRect()).subtracted(system).isEmpty())
        return false;
    if (!p.hasClipping())
        return true;
    const QPainterPath clip = p.clipPath();
    if (clip.elementCount() != 5)
        return false;
    const QPolygonF corners = p.deviceTransform().map(clip.toFillPolygon());
    const QRectF bounds = corners.boundingRect();
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    const auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    for (const QPointF& c : corners)
        if (!whole(c.x()) || !whole(c.y()) || !(near(c.x(), bounds.left()) || near(c.x(), bounds.right())) ||
            !(near(c.y(), bounds.top()) || near(c.y(), bounds.bottom())))
            return false;
    return bounds.contains(reach);
}

// Whether an image laid over this painter's target gives the pixels filling would.
bool spritesFit(const QPainter& p, const ChordBoxLook& look)
{
    const QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || p.compositionMode() != QPainter::CompositionMode_SourceOver ||
        p.opacity() != 1.0 || p.brushOrigin() != QPointF(0.0, 0.0) || p.viewTransformEnabled())
        return false;
    const QPaintDevice* target = engine->paintDevice();
    if (!target || target->devType() != QInternal::Image)
        return false;
    const QImage::Format format = static_cast<const QImage*>(target)->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return false;
    // The row colours are read along one row: the gradient must run straight up or down.
    if (look.gradient && (look.gradient->start().x() != look.gradient->finalStop().x() ||
                          look.gradient->coordinateMode() != QGradient::ObjectBoundingMode))
        return false;
    const QTransform t = p.deviceTransform();
    return t.type() <= QTransform::TxScale && t.m11() > 0.0 && t.m22() > 0.0;
}

// Where and how a box's images are laid on this painter: its place, the shape's key, the painter's
// own translation and how many whole columns the box is wider than its images' cut.
struct Laying {
    Place at;
    ShapeKey key;
    QTransform base;
    bool cut = false;
    double narrowest = 0.0;

    // The columns a new sprite leaves out of the box's middle.
    double cutColumns() const { return cut ? std::floor(at.rect.width() - narrowest) : 0.0; }
};

// The laying of a box's images on this painter; none where they could not give the pixels painting
// gives.
std::optional<Laying> layingOf(QPainter& p, const ChordBoxLook& look)
{
    if (look.box.width() <= 0.0 || look.box.height() <= 0.0 || !spritesFit(p, look))
        return std::nullopt;
    Laying l;
    Place& at = l.at;
    at.device = p.deviceTransform();
    at.rect = at.device.mapRect(look.box);
    const double left = std::floor(at.rect.left());
    const double top = std::floor(at.rect.top());
    if (!(left > -1e6 && left < 1e6 && top - kRoom >= 0.0 && top + at.rect.height() + 2 * kRoom < kProbeRows) ||
        !clipClear(p, at.rect.adjusted(-kRoom, -kRoom, kRoom, kRoom)))
        return std::nullopt;
    p.save();
    p.resetTransform();
    l.base = p.deviceTransform();
    p.restore();
    if (l.base.type() > QTransform::TxTranslate)
        return std::nullopt;
    at.origin = QPoint(int(left) - kRoom, int(top) - kRoom);

    ShapeKey& key = l.key;
    key.openLeft = look.openLeft;
    key.openRight = look.openRight;
    key.clipped = look.gradient.has_value();
    key.antialiased = p.testRenderHint(QPainter::Antialiasing);
    key.scaleX = at.device.m11();
    key.scaleY = at.device.m22();
    key.phaseX = at.rect.left() - left;
    key.phaseY = at.rect.top() - top;
    key.endPhaseX = at.rect.right() - std::floor(at.rect.right());
    key.height = at.rect.height();
    // A box is cut where its middle holds a full strip between the corners: the images then serve
    // every width of the box that keeps its ends' places within their pixels.
    l.narrowest = 2.0 * kCornerReach * at.device.m11() + kStripColumns + 2.0;
    l.cut = at.rect.width() > l.narrowest + 1.0;
    if (!l.cut)
        key.uncutWidth = at.rect.width();
    return l;
}

// How many whole columns the box is wider than the sprite; none where the sprite cannot serve it.
std::optional<int> extraColumnsFor(const Laying& l, const Shape& sprite)
{
    const int extra = l.cut ? int(std::lround(l.at.rect.width() - sprite.width)) : 0;
    if (sprite.straight || extra < 0 || std::abs(l.at.rect.width() - sprite.width - extra) > 1e-6)
        return std::nullopt;
    return extra;
}

void lay(QPainter& p, const Laying& l, const QImage& image, const Shape& sprite, int extraColumns)
{
    p.save();
    p.resetTransform();
    layFill(p, image, sprite, QPointF(l.at.origin.x() - l.base.dx(), l.at.origin.y() - l.base.dy()), extraColumns);
    p.restore();
}

// An image of a box ready to be laid: the sprite whose cut it follows, and how many whole columns the
// box is wider than that cut.
struct Layable {
    const QImage* image = nullptr;
    const Shape* sprite = nullptr;
    int extraColumns = 0;
};

// The box's fill as it is laid, coverage times the engine's row colours, cut as its coverage is;
// none where the images could not give the pixels filling gives.
std::optional<Layable> fillImage(const ChordBoxLook& look, const Laying& l, FillKey& fillKey)
{
    Shape* sprite = shapes().find(l.key);
    if (!sprite) {
        sprite = &shapes().add(l.key);
        paintSprite(*sprite, l.key, look, l.at, l.cutColumns(),
                    [](QPainter& q, const ChordBoxLook& box) { paintFill(q, box, box.box, QBrush(Qt::white)); });
    }
    const std::optional<int> extra = extraColumnsFor(l, *sprite);
    if (!extra)
        return std::nullopt;
    const Place& at = l.at;
    const ColourKey colours{look.gradient, look.fill, look.box.top(), look.box.height(), at.device.m22(), at.device.dy(),
                            at.origin.y(), sprite->coverage.height()};
    fillKey = FillKey{l.key, colours};
    QImage* fill = fills().find(fillKey);
    if (!fill) {
        std::vector<std::uint32_t>* rows = rowColourRuns().find(colours);
        if (!rows) {
            rows = &rowColourRuns().add(colours);
            *rows = rowColours(look, at.device, at.origin.y(), sprite->coverage.height());
        }
        fill = &fills().add(fillKey);
        colourFill(*fill, sprite->coverage, *rows);
    }
    return Layable{fill, sprite, *extra};
}

// The box's borders painted once in their colours over nothing; none where the image could not
// serve the box. Where a thin border lays a pixel twice (where its lines meet) the image holds the
// two layers as one, which the target may round a step apart from laying them in turn.
std::optional<Layable> borderImage(const ChordBoxLook& look, const Laying& l, BorderKey& key)
{
    key = BorderKey{l.key, look.border, look.innerBorder};
    Shape* sprite = borders().find(key);
    if (!sprite) {
        sprite = &borders().add(key);
        paintSprite(*sprite, l.key, look, l.at, l.cutColumns(),
                    [](QPainter& q, const ChordBoxLook& box) { paintBorders(q, box); });
    }
    const std::optional<int> extra = extraColumnsFor(l, *sprite);
    if (!extra)
        return std::nullopt;
    return Layable{&sprite->coverage, sprite, *extra};
}

// Lays the box from its images, fill and borders as one where both serve it; paints straight what
// they cannot give.
void layBox(QPainter& p, const ChordBoxLook& look, const Laying& l)
{
    FillKey fillKey;
    const std::optional<Layable> fill = fillImage(look, l, fillKey);
    BorderKey borderKey;
    const std::optional<Layable> border = borderImage(look, l, borderKey);
    if (fill && border) {
        // The borders over the fill, over nothing: the fill's pixels stay as they were, and the box is
        // laid over the target in one go.
        const BoxKey key{fillKey, borderKey};
        QImage* box = boxes().find(key);
        if (!box) {
            box = &boxes().add(key);
            *box = *fill->image;
            QPainter q(box);
            q.drawImage(0, 0, *border->image);
        }
        lay(p, l, *box, *fill->sprite, fill->extraColumns);
        ++laidFills();
        ++laidBorders();
        return;
    }
    if (fill) {
        lay(p, l, *fill->image, *fill->sprite, fill->extraColumns);
        ++laidFills();
    } else {
        paintFill(p, look, look.box, fillBrush(look));
    }
    if (border) {
        lay(p, l, *border->image, *border->sprite, border->extraColumns);
        ++laidBorders();
    } else {
        paintBorders(p, look);
    }
}

}  // namespace

void paintChordBoxStraight(QPainter& p, const ChordBoxLook& look)
{
    paintFill(p, look, look.box, fillBrush(look));
    paintBorders(p, look);
}

void paintChordBox(QPainter& p, const ChordBoxLook& look)
{
    if (const std::optional<Laying> laying = layingOf(p, look)) {
        layBox(p, look, *laying);
        return;
    }
    paintFill(p, look, look.box, fillBrush(look));
    paintBorders(p, look);
}

long long chordBoxFillsLaid()
{
    return laidFills();
}

long long chordBoxBordersLaid()
{
    return laidBorders();
}
