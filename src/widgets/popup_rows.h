#pragma once

#include "theme/qv_colors.h"
#include "theme/qv_surface.h"

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

// An icon drawn into a square box in the colour of its row (the leading icon of a menu row).
using QvMenuIcon = std::function<void(QPainter& p, const QRectF& box, const QColor& color)>;

// One row of a popup as the popup's widgets see it: a menu entry with its value replaced by a
// number into the popup's table of values, so the widgets need not be generic over the value type.
struct QvMenuRowData {
    QString label;
    std::optional<QString> shortcut;
    QvMenuIcon leading;
    // A leading view wider than the square icon box (a sign with marks after it); its height stays
    // the icon box's.
    std::optional<double> leadingWidth;
    bool enabled = true;
    std::optional<double> height;
    bool checked = false;
    std::vector<QvMenuRowData> submenu;
    bool isDivider = false;
    bool isHeader = false;
    int valueId = -1;  // -1: the entry carries no value
    std::optional<QString> tooltip;

    bool hasSubmenu() const { return !submenu.empty(); }
    bool selectable() const { return enabled && !isDivider && !isHeader; }
};

// Size in pixels of a font as it is laid out on screen (point sizes at the screen's resolution).
double qvFontPixelSize(const QFont& font);

// The pointer look a row asks for.
enum class QvRowCursor { basic, click };

// The text of a shortcut hint. A leading shift arrow is drawn larger than the rest.
struct ShortcutText {
    QString text;
    QvTextStyle style;

    QFont arrowFont(const QFont& base) const;
    QFont plainFont(const QFont& base) const;
    bool startsWithShift() const { return text.startsWith(QChar(0x21E7)); }
    QSizeF size(const QFont& base) const;
    // Draws with the left end at x and the text centred on centreY.
    void paint(QPainter& p, double x, double centreY, const QFont& base) const;
};

// The content line of a selectable row: leading icon, label, then chevron or shortcut.
struct QvMenuRow {
    QString label;
    std::optional<QString> shortcut;
    QvMenuIcon leading;
    bool enabled = true;
    bool checked = false;
    bool hasSubmenu = false;
    QvSurface surface;
    bool lit = false;
    std::optional<double> leadingWidth{};

    static constexpr double kIconSize = 14.0;
    static constexpr double kIconGap = 6.0;
    static constexpr double kTrailingGap = 16.0;
    static constexpr double kChevronSize = 16.0;

    double leadingBoxWidth() const { return leadingWidth.value_or(kIconSize); }
    bool multiLine() const { return label.contains(QLatin1Char('\n')); }
    int maxLines() const { return multiLine() ? 4 : 2; }
    // Line height factor of the label; single-line labels keep the style's own.
    double lineHeight() const { return multiLine() ? 1.35 : surface.itemStyle.lineHeight; }
    QColor rowColor() const;
    QColor chevronColor() const;
    QColor shortcutColor() const;
    ShortcutText shortcutText() const;
    bool showsShortcut() const { return !hasSubmenu && shortcut.has_value(); }

    QFont labelFont(const QFont& base) const { return surface.itemStyle.font(base); }
    double naturalWidth(const QFont& base) const;
    void paint(QPainter& p, const QRectF& area, const QFont& base) const;
};

// A selectable row of a popup. The popup tells it whether it is lit and receives its clicks and
// hover changes through the callbacks (enabled rows only).
struct QvMenuItem {
    QvMenuRowData entry;
    QvSurface surface;
    std::function<void()> onTap;
    double itemIndent = 0.0;
    std::optional<double> itemHeight;
    bool highlighted = false;
    std::function<void(bool)> onHoverChanged;
    bool tracksHighlight = true;

    static constexpr double kDefaultHeight = 28.0;
    static constexpr double kSideInset = 5.0;
    static constexpr double kContentInset = 9.0;

    double height() const;
    // Inset of the highlight box above and below.
    double verticalInset() const;
    QRectF highlightRect(const QSizeF& rowSize) const;
    QRectF contentRect(const QSizeF& rowSize) const;
    QvMenuRow row() const;
    bool lit() const { return highlighted; }
    bool takesPointer() const { return entry.enabled; }
    QvRowCursor cursor() const { return entry.enabled ? QvRowCursor::click : QvRowCursor::basic; }

    double naturalWidth(const QFont& base) const;
    void paint(QPainter& p, const QSizeF& size, const QFont& base) const;

    // Pointer reports, ignored for disabled rows.
    void hover(bool inside) const;
    void tap() const;
};

// A section title inside a column: a small dot and the label.
struct QvSectionHeaderRow {
    QString label;
    QColor dot{};  // the popup surface's shortcut colour; the scheme's when not given

    static QFont font(const QFont& base);
    static QColor textColor() { return QColor::fromRgba(0xFF555555); }
    QSizeF naturalSize(const QFont& base) const;
    void paint(QPainter& p, const QSizeF& size, const QFont& base) const;
};

// The title above a column of a two-column popup.
struct QvColumnHeader {
    QString title;
    QColor color{};  // the popup surface's colour of secondary marks; the scheme's when not given

    static QFont font(const QFont& base);
    QSizeF naturalSize(const QFont& base) const;
    void paint(QPainter& p, const QSizeF& size, const QFont& base) const;
};

// The row that closes a popup ("Esc / Close"); it keeps its own hover flag.
struct QvCloseRow {
    QString label;
    QvSurface surface;
    std::function<void()> onTap;
    bool hovered = false;

    QColor labelColor() const;
    QSizeF naturalSize(const QFont& base) const;
    void paint(QPainter& p, const QSizeF& size, const QFont& base) const;
    QvRowCursor cursor() const { return QvRowCursor::click; }
    void enter() { hovered = true; }
    void leave() { hovered = false; }
    void tap() const
    {
        if (onTap)
            onTap();
    }
};

// The outline of a popup box: an outer side along the edge and, a gap further in, a thin inner
// line with a radius reduced by the gap.
struct DoubleStrokeBorder {
    QvBorderSide outer;
    std::optional<QvBorderSide> inner;  // none: a single outline
    double gap = 3.0;
    double radius = 4.0;

    DoubleStrokeBorder scale(double t) const;
    // The inner stroke's rounded rectangle and radius, or none when it is not drawn.
    std::optional<std::pair<QRectF, double>> innerStroke(const QRectF& rect) const;
    void paint(QPainter& p, const QRectF& rect) const;
    QPainterPath outerShape(const QRectF& rect) const;
};

// Draws text wrapped into at most maxLines lines of lineHeight pixels each, the last one cut with
// an ellipsis, vertically centred in the area; returns the height used. Without a painter it
// only measures.
double qvPaintWrappedText(QPainter* p, const QString& text, const QFont& font, const QColor& color,
                          const QRectF& area, int maxLines, double lineHeightPx);
// Widest line of a text with line breaks.
double qvNaturalTextWidth(const QString& text, const QFont& font);
