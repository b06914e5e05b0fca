#include "sheet/paint/free_text_boxes.h"

#include "sheet/layout/layout_geometry.h"
#include "sheet/layout/linked_text_place.h"
#include "sheet/layout/sheet_layout.h"
#include "theme/qv_colors.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <memory>

namespace free_text_boxes {

namespace {

// The compact box of a chord text block on screen: its text box sits this far below the top of
// its stack, where the badges stand.
constexpr double kBadgeRowHeight = 12.0;
constexpr double kBadgeGap = 3.0;
constexpr double kBadgeBorder = 0.8;
constexpr double kBadgeLetterSpacing = 0.3;
const TextStyle kBlockTextStyle{QString(), 12.0, 700, false, 1.1};
const TextStyle kBadgeStyle{QStringLiteral("IBM Plex Sans"), 8.0, 600, false, 1.0};
// The print face of the chord rows: chord text blocks print in the same hand.
const QString kPrintFace = QStringLiteral("PetalumaScript");
const QColor kTextInk = QColor::fromRgba(0xFF1A1A1A);

double widestLine(const QStringList& lines, const TextStyle& style, const TextMetrics& metrics)
{
    double w = 0.0;
    for (const QString& line : lines)
        w = std::max(w, metrics.width(line.isEmpty() ? QStringLiteral(" ") : line, style));
    return w;
}

std::vector<Badge> badgesRightOf(double right, double top, const TextMetrics& metrics)
{
    std::vector<Badge> badges;
    double x = right;
    // Laid out from the right: "?" at the corner, "TB" before it.
    for (const QString& text : {QStringLiteral("?"), QStringLiteral("TB")}) {
        const double textW = metrics.width(text, kBadgeStyle) + kBadgeLetterSpacing * text.size();
        const double w = textW + 2 * 3.0 + 2 * kBadgeBorder;
        const double h = kBadgeStyle.lineBoxHeight() + 2 * 1.0 + 2 * kBadgeBorder;
        badges.insert(badges.begin(), Badge{text, QRectF(x - w, top, w, h)});
        x -= w + kBadgeGap;
    }
    return badges;
}

ScaledTextLine lineOf(const TextStyle& style)
{
    QFont face = style.family.isEmpty() ? QGuiApplication::font() : QFont(style.family);
    return ScaledTextLine{ScaledTextLine::textFace(face, style.weight), style.size, style.lineHeight};
}

}  // namespace

double pixelSize(FreeTextSize size)
{
    switch (size) {
    case FreeTextSize::small: return 11.0;
    case FreeTextSize::large: return 20.0;
    case FreeTextSize::medium: break;
    }
    return 14.0;
}

double fontSizeFor(FreeTextSize size, bool print) { return pixelSize(size) * (print ? 1.8 : 1.0); }

double firstLineCenterFromTop(FreeTextSize size) { return pixelSize(size) * 1.2 / 2.0 + 9.0; }

double printFirstLineCenterFromTop(FreeTextSize size) { return pixelSize(size) * 1.8 * 1.2 / 2.0 + 7.0; }

QRectF PlacedBox::reach() const
{
    QRectF r = box;
    for (const Badge& b : badges)
        r = r.united(b.box);
    return r;
}

std::vector<PlacedBox> placeChordTextblocks(const std::shared_ptr<const SheetLayout>& layout,
                                            const TextMetrics& metrics, const std::optional<QString>& selectedId)
{
    std::vector<PlacedBox> out;
    const Song& song = layout->song();
    if (std::none_of(song.freeTexts.begin(), song.freeTexts.end(),
                     [](const FreeTextAnnotation& t) { return t.isChordTextblock; }))
        return out;
    const bool print = layout->print();
    // The anchor is found as the sheet's state finds it, on this layout (screen or print).
    const LayoutSheetGeometry geometry(layout);
    for (const FreeTextAnnotation& text : song.freeTexts) {
        if (!text.isChordTextblock)
            continue;
        PlacedBox b;
        b.id = text.id;
        b.selected = !print && selectedId == text.id;
        b.anchor = freeTextAnchorPoint(song, &geometry, print, text);
        b.lines = text.text.split(QLatin1Char('\n'));
        const double x = b.anchor.x();
        const double y = b.anchor.y();
        if (print) {
            // The plain box without frame or border: 2 px frame inset, 10 px and 5 px inner spacing.
            b.form = Form::bareText;
            b.style = TextStyle{kPrintFace, fontSizeFor(text.size, true), 500, false, 1.2};
            const double top = y - printFirstLineCenterFromTop(text.size);
            const double w = widestLine(b.lines, b.style, metrics);
            b.box = QRectF(x, top, w + 2 * (2.0 + 10.0), b.lines.size() * b.style.lineBoxHeight() + 2 * (2.0 + 5.0));
            b.textTopLeft = QPointF(x + 12.0, top + 7.0);
        } else {
            b.form = Form::chordBlockScreen;
            b.style = kBlockTextStyle;
            b.borderWidth = b.selected ? 1.4 : 1.0;
            const double stackTop = y - firstLineCenterFromTop(text.size);
            const double w = widestLine(b.lines, b.style, metrics);
            const double pad = b.borderWidth;
            b.box = QRectF(x, stackTop + kBadgeRowHeight, w + 2 * (5.0 + pad),
                           b.lines.size() * b.style.lineBoxHeight() + 2 * (1.0 + pad));
            b.textTopLeft = QPointF(x + pad + 5.0, b.box.top() + pad + 1.0);
            b.badges = badgesRightOf(b.box.right(), stackTop, metrics);
        }
        out.push_back(std::move(b));
    }
    return out;
}

std::optional<QString> boxAt(const std::vector<PlacedBox>& boxes, QPointF point)
{
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
        if (it->box.contains(point) || std::any_of(it->badges.begin(), it->badges.end(),
                                                   [&point](const Badge& b) { return b.box.contains(point); }))
            return it->id;
    return std::nullopt;
}

void paint(QPainter& p, const QRectF& exposed, const std::vector<PlacedBox>& boxes)
{
    for (const PlacedBox& b : boxes) {
        if (!b.reach().adjusted(-2, -2, 2, 2).intersects(exposed))
            continue;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        if (b.form == Form::chordBlockScreen) {
            const double half = b.borderWidth / 2.0;
            p.setPen(QPen(b.selected ? QvColors::accent() : QvColors::sheetChordBorder(), b.borderWidth));
            p.setBrush(b.selected ? QvColors::accentLight() : QvColors::sheetChord());
            p.drawRoundedRect(b.box.adjusted(half, half, -half, -half), 3.0, 3.0);
            const ScaledTextLine badgeLine = lineOf(kBadgeStyle);
            QFont badgeFont = badgeLine.font;
            badgeFont.setLetterSpacing(QFont::AbsoluteSpacing, kBadgeLetterSpacing / badgeLine.factor());
            const ScaledTextLine spaced{badgeFont, badgeLine.size, badgeLine.lineHeight};
            for (const Badge& badge : b.badges) {
                const double h = kBadgeBorder / 2.0;
                p.setPen(QPen(QvColors::sheetChordBorder(), kBadgeBorder));
                p.setBrush(QvColors::sheetChord());
                p.drawRoundedRect(badge.box.adjusted(h, h, -h, -h), 2.0, 2.0);
                spaced.draw(p, badge.box.topLeft() + QPointF(kBadgeBorder + 3.0, kBadgeBorder + 1.0), badge.text,
                            kTextInk);
            }
        }
        const ScaledTextLine line = lineOf(b.style);
        for (qsizetype i = 0; i < b.lines.size(); ++i)
            line.draw(p, b.textTopLeft + QPointF(0.0, i * b.style.lineBoxHeight()), b.lines[i], kTextInk);
        p.restore();
    }
}

}  // namespace free_text_boxes
