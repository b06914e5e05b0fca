#include "app/sheet/bar_menu_view.h"

#include "base/assets.h"

#include "sheet/paint/repeat_glyph.h"
#include "sheet/state/bar_edit_ops.h"
#include "sheet_page_rig.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <cmath>
#include <set>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace bar_menu_icons_test {

namespace {

bool hasInk(const QImage& img, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(img.pixel(x, y)) > 60)
                return true;
    return false;
}

}  // namespace

// Every row the page's bar menu offers, in every state of the bar that changes its rows, shows an
// icon; the repeat rows show the simile sign, the removing one with its arrow and cross after it.
TEST(BarMenuIcons, EveryRowOfTheBarMenuHasItsIcon)
{
    SheetPageRig rig;
    PageSheetState& page = rig.state();
    std::set<QString> names;
    const auto collect = [&](int bar) {
        const BarMenuModel model = page.barEdit().barMenuModel(bar);
        for (const BarMenuRow& r : model.rows) {
            if (r.kind != BarMenuRow::Kind::entry)
                continue;
            QvMenuEntry<int> e;
            setBarMenuIcon(e, r.icon, model.noteStyle);
            EXPECT_TRUE(bool(e.leading)) << r.label.toStdString() << " (" << r.icon.toStdString() << ")";
            names.insert(r.icon);
        }
    };
    collect(0);
    page.updateBar(0, page.song().bars[0]->copyShared(
                          {.chordBars = std::vector<ChordBar>{ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = "C"}}}));
    page.barEdit().runBarOp(1, BarOp{BarOpKind::repeatPrev}, 1);
    ASSERT_TRUE(page.song().bars[1]->repeatPrevBar);
    page.barEdit().runBarOp(2, BarOp{BarOpKind::toggleHidden, true}, 1);
    collect(1);
    collect(2);
    EXPECT_TRUE(names.count(QStringLiteral("barRepeat")));
    EXPECT_TRUE(names.count(QStringLiteral("barRepeatRemove")));
    EXPECT_TRUE(names.count(QStringLiteral("eye")));
    EXPECT_TRUE(names.count(QStringLiteral("eyeOff")));

    QvMenuEntry<int> unknown;
    setBarMenuIcon(unknown, QStringLiteral("somethingElse"), NoteStyle::bravura);
    EXPECT_FALSE(bool(unknown.leading));
}

// Plain: the sign 0.8 of the icon size high, centred in the square. With the remove mark: the sign at
// the left, 2 px, then arrow and cross of 0.9 of the size each: for 14 px they are 12.6 wide.
TEST(BarMenuIcons, TheRepeatIconsLayout)
{
    loadBundledFonts();
    if (!SmuflFont::resolve(QStringLiteral("Bravura")))
        GTEST_SKIP() << "the bundled music fonts are missing: run scripts/setup.sh";
    const QSizeF sign = simileTinteSize(11.2, QStringLiteral("Bravura"));
    ASSERT_GT(sign.width(), 0.0);

    const BarRepeatIconLayout plain = barRepeatIconLayout(14.0, QStringLiteral("Bravura"), false);
    EXPECT_DOUBLE_EQ(plain.width, 14.0);
    EXPECT_DOUBLE_EQ(plain.sign.height(), 11.2);
    EXPECT_DOUBLE_EQ(plain.sign.top(), 1.4);
    EXPECT_DOUBLE_EQ(plain.sign.center().x(), 7.0);
    EXPECT_FALSE(plain.arrow);
    EXPECT_FALSE(plain.cross);

    const BarRepeatIconLayout remove = barRepeatIconLayout(14.0, QStringLiteral("Bravura"), true);
    EXPECT_DOUBLE_EQ(remove.sign.left(), 0.0);
    ASSERT_TRUE(remove.arrow && remove.cross);
    EXPECT_DOUBLE_EQ(remove.arrow->left(), sign.width() + 2.0);
    EXPECT_DOUBLE_EQ(remove.arrow->width(), 12.6);
    EXPECT_DOUBLE_EQ(remove.arrow->top(), 0.7);
    EXPECT_DOUBLE_EQ(remove.cross->left(), sign.width() + 2.0 + 12.6);
    EXPECT_DOUBLE_EQ(remove.width, sign.width() + 2.0 + 25.2);

    // The menu row gets the wider box, and the icon paints in it: the sign, then the marks.
    QvMenuEntry<int> e;
    setBarMenuIcon(e, QStringLiteral("barRepeatRemove"), NoteStyle::ovals);
    ASSERT_TRUE(e.leadingWidth);
    EXPECT_DOUBLE_EQ(*e.leadingWidth, remove.width);
    QImage img(64, 20, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        e.leading(p, QRectF(0, 3, *e.leadingWidth, 14), Qt::black);
    }
    EXPECT_TRUE(hasInk(img, remove.sign.translated(0, 3).toAlignedRect()));
    EXPECT_TRUE(hasInk(img, remove.arrow->translated(0, 3).toAlignedRect()));
    EXPECT_TRUE(hasInk(img, remove.cross->translated(0, 3).toAlignedRect()));
    EXPECT_FALSE(hasInk(img, QRect(int(std::ceil(remove.width)) + 1, 0, 10, 20)));
}

}  // namespace bar_menu_icons_test
