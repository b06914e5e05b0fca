/*
 * Measures and paints music symbols, time signatures and small note icons. Each font-based look
 * builds a ScaledTextLine, whose width, baseline and drawing come from per-thread stores of glyph
 * runs and metrics taken at the reference size; the painter's scale then brings them to the wanted
 * size. Measuring and painting of one look share the same line-height factors and digit boxes, so
 * a change to one side has to be made to the other. The note icons at the end use no font and are
 * built from ellipses, lines and a path.
 */
#include "widgets/glyphs/smufl_painters.h"

#include <QDebug>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A line of music-font text, or none when the font is missing.
std::optional<ScaledTextLine> musicLine(const QString& family, double size, double lineHeight)
{
    // The font is looked up again on each call, so a music font that becomes available later is
    // picked up without a restart.
    const auto font = SmuflFont::resolve(family);
    if (!font)
        return std::nullopt;
    return ScaledTextLine{*font, size, lineHeight};
}

// Texts and fonts drawn or measured on this thread, dropped whenever the font database changed (a face
// registered after the start would otherwise stay replaced by the fallback it was shaped with) or the
// store grew past its bound.
std::atomic<int> fontDatabaseGeneration{0};
// The bound holds for each store on each thread. A full store is emptied whole rather than entry
// by entry, so no order of use has to be kept.
constexpr qsizetype kMaxShapedTexts = 4096;

// Colour is not part of the key: glyph runs carry none and take the painter's pen when they are
// drawn, so one entry serves a text in every colour.
struct ShapedKey {
    QFont font;
    QString text;
    Qt::LayoutDirection direction = Qt::LeftToRight;

    friend bool operator==(const ShapedKey& a, const ShapedKey& b)
    {
        // The cheap comparisons come first, so the fonts are compared only when direction and text
        // already agree.
        return a.direction == b.direction && a.text == b.text && a.font == b.font;
    }
    friend size_t qHash(const ShapedKey& k, size_t seed = 0) { return qHashMulti(seed, k.font, k.text, int(k.direction)); }
};

// What is known of a text in a font: its glyphs once it was drawn, its advance once it was measured.
struct ShapedText {
    // No value means not shaped yet, while an empty list means shaped without glyphs. The two must
    // stay distinct, or a text without glyphs would be shaped again at each draw.
    std::optional<QList<QGlyphRun>> runs;
    double ascent = 0.0;
    // Filled independently of the runs, so a text that is only measured is not shaped for drawing,
    // and the other way round.
    std::optional<double> advance;
};

// Whether the font database changed since `seen`, which is brought up to date.
bool fontsChangedSince(int& seen)
{
    // The connection is tried once per process, at the first lookup, so the application object has
    // to exist by then. The lambda runs on the thread that emits the signal while other threads
    // read the counter, hence the atomic.
    static std::once_flag watching;
    std::call_once(watching, [] {
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, [] { ++fontDatabaseGeneration; });
    });
    // Each store passes its own `seen`, so one change empties every store at its own next use. A
    // store starts at -1, which differs from the counter's starting 0; its first call therefore
    // reports a change and clears an empty store.
    const int now = fontDatabaseGeneration.load();
    if (seen == now)
        return false;
    seen = now;
    return true;
}

// Finds the entry for a text, or adds an empty one for the caller to fill. The reference points
// into the thread's hash and a later call may clear or regrow that hash, so use it before asking
// for another text.
ShapedText& shapedText(const QFont& font, const QString& text, Qt::LayoutDirection direction)
{
    thread_local QHash<ShapedKey, ShapedText> shaped;
    thread_local int generation = -1;
    // Clearing comes before the lookup, so the entry handed out below is not the one thrown away.
    if (fontsChangedSince(generation) || shaped.size() >= kMaxShapedTexts)
        shaped.clear();
    return shaped[ShapedKey{font, text, direction}];
}

struct VerticalMetrics {
    double ascent = 0.0;
    double descent = 0.0;
};

// A font's ascent and descent. QFontMetricsF finds the font's engine anew at every call, and a row
// of chord names asks for its lines' baselines several times per name; fonts sized in points are
// measured each time, as their metrics depend on the device's resolution, which a font does not
// compare by.
VerticalMetrics verticalMetrics(const QFont& font)
{
    const auto measured = [&font] {
        const QFontMetricsF fm(font);
        return VerticalMetrics{fm.ascent(), fm.descent()};
    };
    // pixelSize() is -1 for a font sized in points.
    if (font.pixelSize() <= 0)
        return measured();
    thread_local QHash<QFont, VerticalMetrics> known;
    thread_local int generation = -1;
    if (fontsChangedSince(generation) || known.size() >= kMaxShapedTexts)
        known.clear();
    if (const auto it = known.constFind(font); it != known.cend())
        return *it;
    // The metrics are returned by value, so unlike with shapedText the caller may keep them across
    // later calls.
    return *known.insert(font, measured());
}

// Lays the text out as a single unwrapped line and keeps its glyph runs together with the line's
// ascent. The run positions count from the top of the line, so the ascent is needed to put them on
// a baseline.
void shape(ShapedText& shaped, const QFont& font, const QString& text, Qt::LayoutDirection direction)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // Set before the line is checked, so that the text counts as shaped even when no line comes of
    // it, and drawShapedText can dereference the runs.
    shaped.runs.emplace();
    if (line.isValid()) {
        shaped.ascent = line.ascent();
        shaped.runs = layout.glyphRuns();
    }
}

bool breaksLines(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
}

} // namespace

// Shapes the text at its first draw and replays the stored runs afterwards. The painter's layout
// direction is part of the lookup, as it can change the order of the glyphs.
void drawShapedText(QPainter& p, const QPointF& origin, const QString& text)
{
    // drawText lays a text with breaks out as one line, and draws a line under or through a text
    // once along the whole of it: such texts are left to it, and so are fonts sized in points, whose
    // glyphs depend on the device's resolution, which a font does not compare by.
    const QFont& font = p.font();
    if (breaksLines(text) || font.underline() || font.overline() || font.strikeOut() || font.pixelSize() <= 0) {
        p.drawText(origin, text);
        return;
    }
    ShapedText& shaped = shapedText(font, text, p.layoutDirection());
    if (!shaped.runs)
        shape(shaped, font, text, p.layoutDirection());
    // Turns the baseline origin into the line's top: with an ascent of 80 and an origin at y 0 the
    // runs are placed at y -80, and their baseline falls on 0.
    const QPointF lineTop = origin - QPointF(0.0, shaped.ascent);
    for (const QGlyphRun& run : *shaped.runs)
        p.drawGlyphRun(lineTop, run);
}

double shapedTextAdvance(const QFont& font, const QString& text)
{
    if (font.pixelSize() <= 0)
        return QFontMetricsF(font).horizontalAdvance(text);
    // The advance is measured without regard to a painter's direction, so a fixed one is used as
    // the key. A text drawn left to right shares this entry.
    ShapedText& shaped = shapedText(font, text, Qt::LeftToRight);
    if (!shaped.advance)
        shaped.advance = QFontMetricsF(font).horizontalAdvance(text);
    return *shaped.advance;
}

// ---- SmuflFont ----

QString SmuflFont::expectedFamily(const QString& family)
{
    // The mapping comes from the substitutions registered with QFont; a family without one comes
    // back unchanged.
    return QFont::substitute(family);
}

// Builds the font at the reference size and then asks QFontInfo which face Qt really matched. A
// different family name means a fallback was chosen, and that counts as missing.
std::optional<QFont> SmuflFont::resolve(const QString& family)
{
    QFont font(expectedFamily(family));
    font.setPixelSize(kReferencePx);
    // Hinting would fit the outlines to the pixel grid at the reference size, which is the wrong
    // grid once the glyphs are scaled.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Never borrow a glyph from another face.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    if (QFontInfo(font).family().compare(expectedFamily(family), Qt::CaseInsensitive) == 0)
        return font;
    static QSet<QString> reported;
    // Only the message is limited to once per family; the lookup itself is repeated at each call.
    if (!reported.contains(family)) {
        reported.insert(family);
        qWarning().noquote() << "[Glyphs] music font" << family << "is not installed; its symbols are not drawn";
    }
    return std::nullopt;
}

// ---- ScaledTextLine ----

QFont ScaledTextLine::textFace(QFont base, int weight)
{
    // Replaces whatever size `base` had, in points or pixels, and so also puts the text on the
    // stored path, which needs a pixel size. Family and slant are kept.
    base.setPixelSize(SmuflFont::kReferencePx);
    base.setHintingPreference(QFont::PreferNoHinting);
    base.setWeight(QFont::Weight(weight));
    return base;
}

double ScaledTextLine::width(const QString& text) const
{
    // An advance of 250 at the reference size becomes 250 x 0.2 = 50 at size 20.
    return shapedTextAdvance(font, text) * factor();
}

QString ScaledTextLine::elided(const QString& text, double maxWidth) const
{
    const double k = factor();
    // Written as a negation so that NaN is refused along with zero and negative sizes; the
    // division below needs a positive factor.
    if (!(k > 0.0))
        return text;
    // The limit is converted to reference units because the font is measured there: 30 pixels at
    // size 20 become 30 / 0.2 = 150. A negative width counts as 0.
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(0.0, maxWidth) / k);
}

double ScaledTextLine::baseline() const
{
    const VerticalMetrics fm = verticalMetrics(font);
    const double total = fm.ascent + fm.descent;
    // With ascent 80, descent 20, size 20 and line height 1.5 the box is 30 high and the baseline
    // lies at 30 x 80 / 100 = 24. A font without any height puts it at the bottom of the box.
    return total > 0.0 ? height() * fm.ascent / total : height();
}

void ScaledTextLine::draw(QPainter& p, const QPointF& topLeft, const QString& text, const QColor& color) const
{
    const double k = factor();
    if (!(k > 0.0))
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The move comes before the scaling, since topLeft and baseline() are in the caller's units
    // and only the glyphs are in reference units.
    p.translate(topLeft.x(), topLeft.y() + baseline());
    p.scale(k, k);
    p.setFont(font);
    p.setPen(color);
    drawShapedText(p, QPointF(0.0, 0.0), text);
    p.restore();
}

// ---- digits ----

QString smuflDigitGlyphs(int number)
{
    // Widened before abs, because the absolute value of the smallest int does not fit in an int.
    const QString digits = QString::number(std::abs(static_cast<long long>(number)));
    QString out;
    // The digits lie in a row from U+E080, so '4' becomes U+E084.
    for (QChar c : digits)
        out.append(QChar(char16_t(0xE080 + (c.unicode() - u'0'))));
    return out;
}

int smuflDigitCount(int number)
{
    // Counts the same string smuflDigitGlyphs converts, so boxes and glyphs agree: 0 has one
    // digit, -12 has two.
    return int(QString::number(std::abs(static_cast<long long>(number))).size());
}

namespace {

// A row of digits, each centred in a box of half the size.
void paintDigitRow(QPainter& p, const ScaledTextLine& line, const QPointF& topLeft, int number, const QColor& color)
{
    // At size 20 a box is 10 wide, so the third digit's box starts at 20 and a glyph 8 wide is set
    // in by 1. A glyph wider than its box sticks out equally on both sides.
    const double box = 0.5 * line.size;
    const QString glyphs = smuflDigitGlyphs(number);
    for (int i = 0; i < glyphs.size(); ++i) {
        const QString g(glyphs[i]);
        const double w = line.width(g);
        line.draw(p, QPointF(topLeft.x() + i * box + (box - w) / 2.0, topLeft.y()), g, color);
    }
}

} // namespace

// ---- SmuflText ----

QSizeF SmuflTextLook::measure() const
{
    const auto line = musicLine(family(), size, 1.0);
    // Without the font the width is 0 but the height stays, so a row keeps its height.
    return line ? QSizeF(line->width(glyphs), line->height()) : QSizeF(0.0, size);
}

void SmuflTextLook::paint(QPainter& p, const QPointF& topLeft) const
{
    if (const auto line = musicLine(family(), size, 1.0))
        line->draw(p, topLeft, glyphs, color);
}

// ---- SmuflDigits ----

QSizeF SmuflDigitsLook::measure() const
{
    // Needs no font, so the space is the same whether or not the digits can be drawn. The 0.95 is
    // the line height used in paint().
    return {smuflDigitCount(number) * 0.5 * size, 0.95 * size};
}

void SmuflDigitsLook::paint(QPainter& p, const QPointF& topLeft) const
{
    if (const auto line = musicLine(font, size, 0.95))
        paintDigitRow(p, *line, topLeft, number, color);
}

// ---- SmuflTimeSignature ----

double SmuflTimeSignatureLook::stackWidth(int numerator, int denominator, double size)
{
    // For 12 over 8 at size 20 this is 2 x 0.5 x 20 = 20.
    return std::max(smuflDigitCount(numerator), smuflDigitCount(denominator)) * 0.5 * size;
}

QSizeF SmuflTimeSignatureLook::measure() const
{
    return {stackWidth(numerator, denominator, size), 2.0 * kRowHeight * size};
}

double SmuflTimeSignatureLook::rowLeft(int digits) const
{
    // Centres the shorter row: one digit in a stack 20 wide at size 20 starts at (20 - 10) / 2 =
    // 5. The longer row starts at 0.
    return (measure().width() - digits * 0.5 * size) / 2.0;
}

void SmuflTimeSignatureLook::paintDigits(QPainter& p, const QPointF& topLeft) const
{
    const auto line = musicLine(font, size, kRowHeight);
    if (!line)
        return;
    // Equals the line's own height, so the denominator's box begins where the numerator's ends.
    const double rowH = kRowHeight * size;
    paintDigitRow(p, *line, topLeft + QPointF(rowLeft(smuflDigitCount(numerator)), 0.0), numerator, color);
    paintDigitRow(p, *line, topLeft + QPointF(rowLeft(smuflDigitCount(denominator)), rowH), denominator, color);
}

void SmuflTimeSignatureLook::paintSlash(QPainter& p, const QPointF& topLeft) const
{
    const auto line = musicLine(font, kSlashSize * size, 0.95);
    if (!line)
        return;
    const QString slash(QChar(char16_t(0xE08E)));
    const QSizeF box(line->width(slash), line->height());
    const QPointF centre = topLeft + QPointF(measure().width() / 2.0, measure().height() / 2.0);
    p.save();
    // The origin moves to the middle of the stack before turning, and the glyph's box is then
    // drawn centred on it, so the slash turns about the stack's centre. A turn of 0.7 radians is
    // about 40 degrees.
    p.translate(centre);
    p.rotate(kSlashTurn * 180.0 / kPi);
    line->draw(p, QPointF(-box.width() / 2.0, -box.height() / 2.0), slash, color);
    p.restore();
}

void SmuflTimeSignatureLook::paint(QPainter& p, const QPointF& topLeft) const
{
    paintDigits(p, topLeft);
    paintSlash(p, topLeft);
}

// ---- SmuflFeelEquation ----

QString SmuflFeelEquationLook::leftGlyphs()
{
    return QString::fromUtf16(u"\uE1F1\uE1F8\uE1F3");
}

QString SmuflFeelEquationLook::rightGlyphs()
{
    return QString::fromUtf16(u"\uE201\uE1F1\uE202\uE1D7\uE203");
}

namespace {

// The layout shared by measure() and paint(), computed in one place so that the measured box fits
// what is drawn.
struct FeelRow {
    std::optional<ScaledTextLine> notes;
    ScaledTextLine equals;
    double baseline = 0.0;  // of the row, from its top
    double height = 0.0;
    double width = 0.0;
};

FeelRow feelRow(const SmuflFeelEquationLook& look, const QFont& textFont)
{
    FeelRow row;
    row.notes = musicLine(look.font, look.size, 0.31);
    row.equals = ScaledTextLine{ScaledTextLine::textFace(textFont), look.equalsSize(), 1.0};
    // The parts stand on one baseline, so the row takes the largest extent above it and the
    // largest below it separately. Parts of 8 above and 2 below and of 4 above and 3 below give 8
    // + 3 = 11, more than either part alone.
    double above = row.equals.baseline();
    double below = row.equals.height() - row.equals.baseline();
    row.width = row.equals.width(QStringLiteral("=")) + 2.0 * look.equalsInset();
    if (row.notes) {
        above = std::max(above, row.notes->baseline());
        below = std::max(below, row.notes->height() - row.notes->baseline());
        row.width += row.notes->width(SmuflFeelEquationLook::leftGlyphs()) +
                     row.notes->width(SmuflFeelEquationLook::rightGlyphs());
    }
    row.baseline = above;
    row.height = above + below;
    return row;
}

} // namespace

QSizeF SmuflFeelEquationLook::measure(const QFont& textFont) const
{
    const FeelRow row = feelRow(*this, textFont);
    return {row.width, row.height};
}

void SmuflFeelEquationLook::paint(QPainter& p, const QPointF& topLeft, const QFont& textFont) const
{
    const FeelRow row = feelRow(*this, textFont);
    // Without the music font not even the equals sign is drawn, though measure() still counts its
    // width and insets.
    if (!row.notes)
        return;
    // The steps of x add up to the width from feelRow: left notes, inset, equals sign, inset,
    // right notes. Each part is raised by its own baseline, so that all of them meet at `base`.
    double x = topLeft.x();
    const double base = topLeft.y() + row.baseline;
    row.notes->draw(p, QPointF(x, base - row.notes->baseline()), leftGlyphs(), color);
    x += row.notes->width(leftGlyphs()) + equalsInset();
    row.equals.draw(p, QPointF(x, base - row.equals.baseline()), QStringLiteral("="), color);
    x += row.equals.width(QStringLiteral("=")) + equalsInset();
    row.notes->draw(p, QPointF(x, base - row.notes->baseline()), rightGlyphs(), color);
}

// ---- TimeSigToolGlyph ----

double TimeSigToolGlyphLook::barWidth(double size)
{
    // Size 18 gives 1.44; size 10 would give 0.8 and is held at 1.2, size 30 would give 2.4 and is
    // held at 2.0.
    return std::clamp(0.08 * size, 1.2, 2.0);
}

void TimeSigToolGlyphLook::paint(QPainter& p, const QPointF& topLeft, const QFont& textFont,
                                   const QColor& ambient) const
{
    // The look's own colour wins, then a valid ambient one, then black.
    const QColor c = color ? *color : (ambient.isValid() ? ambient : QColor(Qt::black));
    const ScaledTextLine digit{ScaledTextLine::textFace(textFont, QFont::DemiBold), 0.62 * size, 1.0};
    const double s = side();
    const QString four = QStringLiteral("4");
    digit.draw(p, topLeft, QStringLiteral("2"), c);
    // Set flush with the right and bottom edges of the square, opposite the "2" in the top left
    // corner.
    digit.draw(p, topLeft + QPointF(s - digit.width(four), s - digit.height()), four, c);
    const double w = barWidth(size);
    const double h = 0.95 * size;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(topLeft + QPointF(s / 2.0, s / 2.0));
    // A positive angle turns clockwise, so the upright bar leans with its top to the right and
    // passes between the two digits.
    p.rotate(36.0);
    p.fillRect(QRectF(-w / 2.0, -h / 2.0, w, h), c);
    p.restore();
}

// ---- QvNoteGlyphPainter ----

QPointF QvNoteGlyphPainter::headCentre(const QSizeF& size, int index) const
{
    // Index 0 is the lowest head: in a height of 24 with the default offset it lies at y 20, the
    // next at 15.
    return {centreX(size.width()), size.height() - bottomOffset - 5.0 * index};
}

double QvNoteGlyphPainter::stemX(double width) const
{
    // The cosine shortens half the head's width to its reach along the tilted axis: 2.5 x cos 25°
    // is about 2.27, so with the extra 1 the stem stands about 3.27 right of the heads' centre.
    return centreX(width) + (headWidth / 2.0) * std::cos(kTiltDegrees * kPi / 180.0) + 1.0;
}

void QvNoteGlyphPainter::paint(QPainter& p, const QSizeF& size) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < heads; ++i) {
        // Saved for each head, or the moves and turns would add up from one head to the next.
        p.save();
        p.translate(headCentre(size, i));
        p.rotate(-kTiltDegrees);
        if (filled) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
        } else {
            // The pen straddles the ellipse, so an open head comes out 0.45 larger on each side
            // than a filled one.
            p.setPen(QPen(color, 0.9));
            p.setBrush(Qt::NoBrush);
        }
        p.drawEllipse(QRectF(-headWidth / 2.0, -headHeight / 2.0, headWidth, headHeight));
        p.restore();
    }
    QPen stem(color, 1.1);
    // A flat cap ends the stem exactly at its two points instead of half a pen width beyond them.
    stem.setCapStyle(Qt::FlatCap);
    p.setPen(stem);
    const double x = stemX(size.width());
    p.drawLine(QPointF(x, size.height() - bottomOffset), QPointF(x, 2.0));
    p.restore();
}

bool QvNoteGlyphPainter::shouldRepaint(const QvNoteGlyphPainter& old) const
{
    // Compares every field that paint() reads; a new field has to be added here, or its change
    // would not be reported.
    return color != old.color || heads != old.heads || filled != old.filled || headWidth != old.headWidth ||
           headHeight != old.headHeight || bottomOffset != old.bottomOffset;
}

// ---- ManualNotesGlyphPainter ----

void ManualNotesGlyphPainter::paint(QPainter& p, const QSizeF& size) const
{
    // Refuses zero, negative and NaN scales before the size is divided by them.
    if (!(scale > 0.0))
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    // Back to unscaled units, in which the fixed numbers below are given: a size of 25.2 x 23.4 at
    // scale 2 gives 12.6 x 11.7.
    const double W = size.width() / scale;
    const double H = size.height() / scale;
    // Half a head is 2.3 x 1.7, with margins of 0.3 at the side and 0.5 at the bottom. For 12.6 x
    // 11.7 the heads lie at (2.6, 9.5) and (10.0, 7.1).
    const QPointF first(0.3 + 2.3, H - 1.7 - 0.5);
    const QPointF second(W - 2.3 - 0.3, H - 1.7 - 0.5 - 2.4);
    for (const QPointF& c : {first, second}) {
        p.save();
        p.translate(c);
        p.rotate(-0.35 * 180.0 / kPi);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(-2.3, -1.7, 4.6, 3.4));
        p.restore();
    }
    QPen stem(color, 0.8);
    stem.setCapStyle(Qt::FlatCap);
    p.setPen(stem);
    // Both stems stand 1.9 right of their head's centre, here 2.6 + 1.9 = 4.5. Each ends at half
    // the thickness of the beam's nearer end, 1.76 and 0.8, so the beam covers the stem's tip.
    p.drawLine(QPointF(4.5, first.y()), QPointF(4.5, 1.76));
    const double x2 = (W - 2.6) + 2.3 - 0.4;
    p.drawLine(QPointF(x2, second.y()), QPointF(x2, 0.8));
    // A slanted band 1.6 thick. Its left end is fixed and its right end follows the width, as the
    // second head and stem do.
    QPainterPath beam;
    beam.moveTo(4.1, 0.96);
    beam.lineTo(W - 0.3, 0.0);
    beam.lineTo(W - 0.3, 1.6);
    beam.lineTo(4.1, 2.56);
    beam.closeSubpath();
    p.fillPath(beam, color);
    p.restore();
}

bool ManualNotesGlyphPainter::shouldRepaint(const ManualNotesGlyphPainter& old) const
{
    return color != old.color || scale != old.scale;
}

