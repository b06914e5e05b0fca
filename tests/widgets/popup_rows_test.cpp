/*
 * Checks the sizes, colours, input handling and painting of popup menu rows, then the double
 * border, the close row, the headers and the contrast of popup texts. Most tests fill a
 * QvMenuRowData, wrap it in a QvMenuItem and read either the item's geometry or the QvMenuRow that
 * row() builds from it. Expected colours come from QvColors, whose active scheme is shared static
 * state: the Rows fixture sets the dark one before each of its tests, and the contrast test
 * switches schemes itself. Painting is checked by reading single pixels of a QImage or by
 * recording the boxes handed to a callback.
 */
#include "theme/qv_colors.h"
#include "theme/qv_scheme.h"
#include "widgets/popup_rows.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "support/contrast.h"
#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace popup_rows_test {

namespace {

QvMenuRowData rowData(const QString& label)
{
    QvMenuRowData r;
    r.label = label;
    r.valueId = 0;
    return r;
}

// Takes the entry by value and moves it in, so a test may go on changing its own QvMenuRowData
// without touching items built earlier. With no itemHeight and no height in the entry, the row
// falls back to its default of 28.
QvMenuItem menuItem(QvMenuRowData entry, std::optional<double> itemHeight = std::nullopt, bool tracks = true)
{
    QvMenuItem it;
    it.entry = std::move(entry);
    it.surface = QvSurface::chrome();
    it.itemHeight = itemHeight;
    it.tracksHighlight = tracks;
    return it;
}

// Tests that compare with QvColors belong in this fixture, because a test that ran earlier in the
// same process may have left another scheme active.
class Rows : public ::testing::Test {
protected:
    void SetUp() override { QvColors::setAktiv(kQvSchemeDunkel()); }
};

} // namespace

TEST_F(Rows, HeightAndHighlightInsets)
{
    // One row of the table: the two optional heights go in, height and inset are what must come
    // out. An entry's height belongs to that row alone, while itemHeight is set on the item around
    // it.
    struct Case {
        const char* name;
        std::optional<double> entryHeight;
        std::optional<double> itemHeight;
        bool twoLines;
        bool tracks;
        double height, inset;
    };
    // The insets fit (height - 24) / 2 held between 0 and 2: 25 gives 0.5, 28 gives 2, 20 gives 0.
    // A second line adds 16 before the inset is worked out, so 24 becomes 40 and gets the full 2.
    // The last case, with tracksHighlight off, skips this and takes 2 even at 24.
    const Case cases[] = {
        {"default row", std::nullopt, std::nullopt, false, true, 28, 2},
        {"two lines are 16 higher", std::nullopt, std::nullopt, true, true, 44, 2},
        {"own height 24 has no inset", 24.0, std::nullopt, false, true, 24, 0},
        {"two lines are 16 higher also at an own height", 24.0, std::nullopt, true, true, 40, 2},
        {"two lines at the sheet menus' 25", std::nullopt, 25.0, true, true, 41, 2},
        {"sheet menus at 25", std::nullopt, 25.0, false, true, 25, 0.5},
        {"lower than 24 keeps no inset", std::nullopt, 20.0, false, true, 20, 0},
        {"the static copy always insets 2", 24.0, std::nullopt, false, false, 24, 2},
    };
    for (const Case& c : cases) {
        QvMenuRowData d = rowData(c.twoLines ? QStringLiteral("One\nTwo") : QStringLiteral("One"));
        d.height = c.entryHeight;
        const QvMenuItem it = menuItem(d, c.itemHeight, c.tracks);
        EXPECT_DOUBLE_EQ(it.height(), c.height) << c.name;
        EXPECT_DOUBLE_EQ(it.verticalInset(), c.inset) << c.name;
        const QRectF box = it.highlightRect(QSizeF(200, it.height()));
        EXPECT_DOUBLE_EQ(box.left(), 5.0) << c.name;
        // The inset is taken off at the top and at the bottom, hence twice: at height 25 the box
        // is 25 - 2 * 0.5 = 24 high.
        EXPECT_DOUBLE_EQ(box.height(), c.height - 2 * c.inset) << c.name;
    }
    const QvMenuRow two = menuItem(rowData("A\nB")).row();
    // A label with a line break may run to 4 lines at a line height of 1.35; a plain one gets 2
    // lines and keeps the surface's own line height.
    EXPECT_EQ(two.maxLines(), 4);
    EXPECT_DOUBLE_EQ(two.lineHeight(), 1.35);
    const QvMenuRow one = menuItem(rowData("A")).row();
    EXPECT_EQ(one.maxLines(), 2);
    EXPECT_DOUBLE_EQ(one.lineHeight(), QvSurface::chrome().itemStyle.lineHeight);

    QvMenuItem indented = menuItem(rowData("A"));
    indented.itemIndent = 5;
    // The left edge adds the highlight box's 5, the itemIndent of 5 and 9 of padding, which makes
    // 19. The indent does not count on the right, where the edge stays at 200 - 5 - 9 = 186.
    EXPECT_DOUBLE_EQ(indented.contentRect(QSizeF(200, 28)).left(), 5 + 5 + 9);
    EXPECT_DOUBLE_EQ(indented.contentRect(QSizeF(200, 28)).right(), 200 - 5 - 9);
}

// A leading view wider than the icon square gets its width and pushes the label along; its height
// stays the square's, centred on the row.
TEST_F(Rows, ALeadingViewWiderThanTheIconBoxTakesItsWidth)
{
    // The callback below holds a reference to this vector, so it has to outlive every paint of the
    // row.
    std::vector<QRectF> boxes;
    QvMenuRow row;
    row.label = QStringLiteral("Remove repeat");
    row.surface = QvSurface::sheet();
    row.leading = [&boxes](QPainter&, const QRectF& box, const QColor&) { boxes.push_back(box); };
    const QFont base;
    const double square = row.naturalWidth(base);
    row.leadingWidth = 40.0;
    // The icon square is 14 wide, so a leading view of 40 adds 40 - 14 = 26. Comparing the two
    // widths keeps the label's own width, which depends on the font, out of the check.
    EXPECT_DOUBLE_EQ(row.naturalWidth(base) - square, 26.0);

    QImage img(200, 30, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    row.paint(p, QRectF(10, 0, 180, 30), base);
    // Without a leadingWidth the box falls back to the square, so the second paint must hand over
    // 14 x 14 again.
    row.leadingWidth.reset();
    row.paint(p, QRectF(10, 0, 180, 30), base);
    ASSERT_EQ(boxes.size(), 2u);
    // The row is 30 high and the box 14, so its top lies at (30 - 14) / 2 = 8; the left edge is
    // that of the painted rect.
    EXPECT_EQ(boxes[0], QRectF(10, 8, 40, 14));
    EXPECT_EQ(boxes[1], QRectF(10, 8, 14, 14));
}

TEST_F(Rows, ColoursOfTheRowAndItsShortcut)
{
    QvMenuRowData d = rowData("Copy");
    d.shortcut = QStringLiteral("Ctrl+C");
    QvMenuItem it = menuItem(d);
    EXPECT_EQ(it.row().rowColor(), QvSurface::chrome().itemStyle.color);
    EXPECT_EQ(it.row().shortcutColor(), QvColors::shortcutHint());
    it.highlighted = true;
    EXPECT_EQ(it.row().rowColor(), QvColors::accent());

    // The item built above keeps its unchecked copy. From here on d is checked, and so are the
    // later items made from it.
    d.checked = true;
    QvMenuItem checked = menuItem(d);
    EXPECT_EQ(checked.row().rowColor(), QvColors::accent());
    checked.highlighted = true;
    EXPECT_EQ(checked.row().rowColor(), QvColors::accent());

    QvMenuRowData off = rowData("Paste");
    off.shortcut = QStringLiteral("Ctrl+V");
    off.enabled = false;
    QvMenuItem disabled = menuItem(off);
    disabled.highlighted = true;  // a lit disabled row stays grey
    EXPECT_EQ(disabled.row().rowColor(), QvColors::textTertiary());
    EXPECT_EQ(disabled.row().shortcutColor(), QvColors::textTertiary());
    EXPECT_EQ(disabled.cursor(), QvRowCursor::basic);
    EXPECT_EQ(menuItem(d).cursor(), QvRowCursor::click);
    // Both items count into the same variables. The disabled one must leave them at 0, so the 1s
    // expected further down come from the enabled item alone.
    int hovers = 0, taps = 0;
    disabled.onHoverChanged = [&](bool) { ++hovers; };
    disabled.onTap = [&] { ++taps; };
    disabled.hover(true);
    disabled.tap();
    EXPECT_EQ(hovers + taps, 0);
    QvMenuItem enabled = menuItem(d);
    enabled.onHoverChanged = [&](bool) { ++hovers; };
    enabled.onTap = [&] { ++taps; };
    enabled.hover(true);
    enabled.tap();
    EXPECT_EQ(hovers, 1);
    EXPECT_EQ(taps, 1);

    // A submenu row shows the chevron, never its shortcut.
    QvMenuRowData sub = rowData("More");
    sub.shortcut = QStringLiteral("Ctrl+M");
    sub.submenu = {rowData("Inner")};
    const QvMenuRow subRow = menuItem(sub).row();
    EXPECT_TRUE(subRow.hasSubmenu);
    EXPECT_FALSE(subRow.showsShortcut());
    EXPECT_TRUE(menuItem(d).row().showsShortcut());
    // Copied from the row with the submenu, so that the chevron's colour is read for a disabled
    // row that has one.
    QvMenuRowData subOff = sub;
    subOff.enabled = false;
    EXPECT_EQ(menuItem(subOff).row().chevronColor(), QvColors::textTertiary());
}

TEST_F(Rows, ShiftArrowIsDrawnLarger)
{
    // U+21E7 is the hollow upward arrow used for Shift. It is the first character here, which is
    // what selects the larger arrow font.
    const ShortcutText shifted{QString(QChar(0x21E7)) + "S", QvTextStyle{Qt::black, 10.0, 1.2}};
    const ShortcutText plain{QStringLiteral("Ctrl+S"), QvTextStyle{Qt::black, 10.0, 1.2}};
    EXPECT_TRUE(shifted.startsWithShift());
    EXPECT_FALSE(plain.startsWithShift());
    const QFont base;
    // The arrow is drawn at 1.17 times the text size: 10 becomes 11.7. The tolerance absorbs
    // floating point rounding.
    EXPECT_NEAR(shifted.arrowFont(base).pointSizeF(), 11.7, 1e-9);
    EXPECT_NEAR(shifted.plainFont(base).pointSizeF(), 10.0, 1e-9);
}

TEST_F(Rows, LitRowIsOutlinedInTheAccentBorder)
{
    QvMenuItem it = menuItem(rowData("Lit"));
    it.highlighted = true;
    QImage img(120, 28, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The braces end the painter before the pixels are read.
        QPainter p(&img);
        it.paint(p, QSizeF(120, 28), QFont());
    }
    // The outline runs along the highlight box's top edge (y = 2), with nothing inside at the far right.
    const QColor edge = QColor::fromRgba(img.pixel(60, 2));
    // The middle of the top edge is clear of the rounded corners. The limit is low because the
    // line may be translucent or share its strength with the next pixel row.
    EXPECT_GT(edge.alpha(), 40);
    // x = 110 is still inside the box, which ends at 115, but past the short label, so a filled
    // background would show here.
    EXPECT_EQ(qAlpha(img.pixel(110, 14)), 0);
    EXPECT_EQ(qAlpha(img.pixel(2, 14)), 0);  // left of the box
}

TEST(DoubleStrokeBorder, InnerStrokeFollowsTheGap)
{
    const QvBorderSide outer{Qt::black, 1.0};
    const QvBorderSide inner{Qt::white, 1.0};
    const DoubleStrokeBorder border{outer, inner, 3.0, 12.0};
    const auto stroke = border.innerStroke(QRectF(0, 0, 100, 50));
    ASSERT_TRUE(stroke.has_value());
    // The inner line's middle lies the gap of 3 plus half its width of 1 inside the rect, 3.5 on
    // each side: 100 - 7 = 93 and 50 - 7 = 43. The radius shrinks by the gap alone, 12 - 3 = 9.
    EXPECT_EQ(stroke->first, QRectF(3.5, 3.5, 93, 43));
    EXPECT_DOUBLE_EQ(stroke->second, 9.0);

    const DoubleStrokeBorder tight{outer, inner, 3.0, 2.0};
    // 2 - 3 would be negative, so the radius stops at 0.
    EXPECT_DOUBLE_EQ(tight.innerStroke(QRectF(0, 0, 100, 50))->second, 0.0);  // square corners
    // A width of 6 less 3.5 on both sides leaves -1, so there is no stroke to draw.
    EXPECT_FALSE(border.innerStroke(QRectF(0, 0, 6, 50)).has_value());         // no room inside
    // The parentheses around the braced value are needed: the preprocessor would otherwise split
    // the macro's argument at the commas inside the braces.
    EXPECT_FALSE((DoubleStrokeBorder{outer, std::nullopt, 3.0, 4.0}).innerStroke(QRectF(0, 0, 100, 50)));

    // Widths, gap and radius grow by the same factor, so the border keeps its proportions.
    const DoubleStrokeBorder big = border.scale(2.0);
    EXPECT_DOUBLE_EQ(big.outer.width, 2.0);
    EXPECT_DOUBLE_EQ(big.inner->width, 2.0);
    EXPECT_DOUBLE_EQ(big.gap, 6.0);
    EXPECT_DOUBLE_EQ(big.radius, 24.0);
}

TEST_F(Rows, CloseRowAndHeadersTakeTheirColours)
{
    QvCloseRow close{QStringLiteral("Esc / Close"), QvSurface::chrome(), nullptr};
    EXPECT_EQ(close.labelColor(), QvSurface::chrome().itemStyle.color);
    close.enter();
    EXPECT_EQ(close.labelColor(), QvColors::accent());
    close.leave();
    EXPECT_FALSE(close.hovered);
    int taps = 0;
    close.onTap = [&] { ++taps; };
    close.tap();
    EXPECT_EQ(taps, 1);

    const QFont base;
    const QSizeF header = QvSectionHeaderRow{QStringLiteral("Section")}.naturalSize(base);
    const QSizeF wider = QvSectionHeaderRow{QStringLiteral("Section with more")}.naturalSize(base);
    // Text sizes depend on the fonts of the machine, so the headers are compared with each other
    // and with a low bound instead of exact numbers.
    EXPECT_GT(wider.width(), header.width());
    EXPECT_GT(header.height(), 10.0);
    EXPECT_EQ(QvSectionHeaderRow::font(base).weight(), QFont::Medium);
    EXPECT_EQ(QvColumnHeader::font(base).weight(), QFont::DemiBold);
}

TEST(PopupColours, EveryTextOfAPopupStandsOutOnItsSurfaceInEveryScheme)
{
    // Texts want a contrast of 4.5, the marks of a row (lit, shortcut, not available) 3. The sheet's
    // popups lie on paper, light in every scheme: the dark schemes' light marks vanish on it.
    using contrast_test::contrastRatio;
    // Held as pointers because a vector cannot store references; the accessors return references
    // to the schemes, so their addresses can be taken.
    const std::vector<std::pair<const char*, const QvScheme*>> schemes{
        {"dunkel", &kQvSchemeDunkel()},
        {"dunkel-ruhig", &kQvSchemeDunkelRuhig()},
        {"hell", &kQvSchemeHell()},
        {"hell-ruhig", &kQvSchemeHellRuhig()},
    };
    for (const auto& [name, scheme] : schemes) {
        // Has to come before the surfaces are built in the inner loop, as their colours are read
        // under the active scheme.
        QvColors::setAktiv(*scheme);
        for (const auto& [where, surface] : {std::pair{"sheet", QvSurface::sheet()}, std::pair{"chrome", QvSurface::chrome()}}) {
            // Adds the scheme and the surface to a failure message, since the checks below run
            // once for each of the eight pairs.
            SCOPED_TRACE(std::string(name) + " " + where);
            const QColor bg = surface.background;
            QvMenuRow row{QStringLiteral("Taktart ab hier…"), QStringLiteral("W"), {}, true, false, false, surface};
            EXPECT_GE(contrastRatio(row.rowColor(), bg), 4.5);
            EXPECT_GE(contrastRatio(row.shortcutColor(), bg), 3.0);
            row.lit = true;
            EXPECT_GE(contrastRatio(row.rowColor(), bg), 3.0);
            // Lit is switched off again so that the disabled colours are measured by themselves.
            row.lit = false;
            row.enabled = false;
            EXPECT_GE(contrastRatio(row.rowColor(), bg), 3.0);
            EXPECT_GE(contrastRatio(row.shortcutColor(), bg), 3.0);
            EXPECT_GE(contrastRatio(QvCloseRow{QStringLiteral("Esc"), surface, nullptr}.labelColor(), bg), 4.5);
        }
    }
    QvColors::setAktiv(kQvSchemeHell());
    // In the light schemes the paper's marks are the scheme's own: nothing changes there.
    EXPECT_EQ(QvSurface::sheet().shortcut, kQvSchemeHell().shortcutHint);
    EXPECT_EQ(QvSurface::sheet().accent, kQvSchemeHell().accent);
}

}  // namespace popup_rows_test
