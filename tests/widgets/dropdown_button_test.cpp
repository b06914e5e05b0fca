/*
 * Checks the dropdown button and its menu by driving the widget directly and reading back its
 * outlined row, shown text, menu width and painted pixels. Three items, in rows 0 to 2, and a
 * style helper feed the cases, which reach the menu through the combo box's view, model and
 * delegate. The outline has two sources, the value's row and the row last entered by the pointer,
 * and several cases turn on which of them counts. The active colour scheme is shared by the whole
 * program, so the cases that switch it set the dark one again at their end.
 */
#include "theme/qv_colors.h"
#include "widgets/dropdown_button.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QScreen>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace dropdown_button_test {

namespace {

enum class Size { small, medium, large };

// The order here fixes the row numbers used below: Small is 0, Medium 1, Large 2.
std::vector<QvDropdownItem<Size>> sizes()
{
    return {{Size::small, QStringLiteral("Small"), {}},
            {Size::medium, QStringLiteral("Medium"), {}},
            {Size::large, QStringLiteral("Large and rather long"), {}}};
}

// With spalte set, the button reports a menu width and expands horizontally; without it there is
// no menu width and the horizontal policy is Fixed. The background colour is read from the active
// scheme during this call, so a scheme has to be set before it.
QvDropdownBase::Look look(bool spalte = false)
{
    QvDropdownBase::Look l;
    l.style = QvTextStyles::chromeMenuItem();
    l.dropdownColor = QvColors::menuDropdownBg();
    l.hint = QStringLiteral("Choose");
    l.disabledHint = QStringLiteral("Not available");
    l.spalte = spalte;
    return l;
}

} // namespace

TEST(QvDropdownButton, OutlineFollowsThePointerAndResetsOnOpening)
{
    // The callback does nothing but must be there: a button given a null one is disabled.
    QvDropdownButton<Size> dd(Size::medium, sizes(), [](std::optional<Size>) {}, look());
    dd.show();
    EXPECT_TRUE(dd.outlined(1));
    EXPECT_FALSE(dd.outlined(0));
    dd.showPopup();
    QAbstractItemView* view = dd.view();
    ASSERT_TRUE(view->isVisible());
    // The pointer entering an item moves the outline there; leaving the menu keeps it.
    emit view->entered(dd.model()->index(2, 0));  // what the view reports as the pointer enters
    EXPECT_TRUE(dd.outlined(2));
    EXPECT_FALSE(dd.outlined(1));
    dd.hidePopup();
    EXPECT_TRUE(dd.outlined(2));
    dd.showPopup();
    // Opening clears the row remembered from the last visit, so the outline falls back from row 2
    // to the value's row 1.
    EXPECT_EQ(dd.hovered().get(), std::nullopt);
    EXPECT_TRUE(dd.outlined(1));
    dd.hidePopup();
}

TEST(QvDropdownButton, ChoiceIsReportedAndTheOwnerSetsTheValue)
{
    std::vector<std::optional<Size>> chosen;
    QvDropdownButton<Size> dd(std::nullopt, sizes(), [&](std::optional<Size> v) { chosen.push_back(v); }, look());
    EXPECT_EQ(dd.shownText(), QStringLiteral("Choose"));
    // Stands in for a pick in the menu: row 2 reaches the callback as Size::large, while the
    // button's own index stays put until setValue is called.
    emit dd.activated(2);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], Size::large);
    EXPECT_EQ(dd.currentIndex(), -1);  // still what the owner said
    dd.setValue(Size::large);
    EXPECT_EQ(dd.shownText(), QStringLiteral("Large and rather long"));

    // The builder is handed the row, not the value: Large sits in row 2, hence "#2" in place of
    // its label.
    dd.setSelectedItemBuilder([](int i) { return QStringLiteral("#%1").arg(i); });
    EXPECT_EQ(dd.shownText(), QStringLiteral("#2"));

    // The disabled hint wins even though a value is set; "Small" is not shown.
    QvDropdownButton<Size> off(Size::small, sizes(), nullptr, look());
    EXPECT_FALSE(off.isEnabled());
    EXPECT_EQ(off.shownText(), QStringLiteral("Not available"));
}

TEST(QvDropdownButton, ColumnLookWidensTheMenu)
{
    // Each expected width is 1.08 times the larger of the button's width and the natural width:
    // 300 gives 324 with no natural width or with 200, and a natural width of 400 gives 432.
    EXPECT_DOUBLE_EQ(QvDropdownBase::menuWidthFor(300, std::nullopt), 324);
    EXPECT_DOUBLE_EQ(QvDropdownBase::menuWidthFor(300, 200), 324);
    EXPECT_DOUBLE_EQ(QvDropdownBase::menuWidthFor(300, 400), 432);

    QvDropdownButton<Size> dd(Size::small, sizes(), [](std::optional<Size>) {}, look(true));
    dd.resize(300, 24);
    dd.show();
    // Must stop the test when empty, since the next line dereferences the optional.
    ASSERT_TRUE(dd.menuWidth().has_value());
    EXPECT_DOUBLE_EQ(*dd.menuWidth(), QvDropdownBase::menuWidthFor(300, dd.naturalWidth()));
    dd.showPopup();
    EXPECT_GE(dd.view()->window()->width(), int(*dd.menuWidth()));
    dd.hidePopup();

    QvDropdownButton<Size> plain(Size::small, sizes(), [](std::optional<Size>) {}, look());
    EXPECT_FALSE(plain.menuWidth().has_value());
    EXPECT_EQ(plain.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(dd.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

TEST(QvDropdownButton, ItemsAreNeverTintedOnlyOutlined)
{
    // Comes before look(), which takes its dropdown colour from the scheme active at that moment.
    QvColors::setAktiv(kQvSchemeHell());
    QvDropdownButton<Size> dd(Size::small, sizes(), [](std::optional<Size>) {}, look());
    auto* delegate = static_cast<QvDropdownFrameDelegate*>(dd.itemDelegate());
    auto render = [&](int row) {
        QImage img(200, 28, QImage::Format_ARGB32_Premultiplied);
        // On a transparent ground, a pixel's alpha above 0 can only come from the delegate.
        img.fill(Qt::transparent);
        QPainter p(&img);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 200, 28);
        // Sets at once the states for which a style would usually tint or frame a row, so an
        // untouched pixel shows that the delegate ignores them.
        option.state = QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_Enabled;
        delegate->paint(&p, option, dd.model()->index(row, 0));
        return img;
    };
    const QImage hoveredNotOutlined = render(1);
    // Row 0 holds the value Small and nothing was hovered, so it is the outlined one.
    const QImage outlined = render(0);
    // Far right inside the row: nothing for the hovered-but-not-outlined item, the outline for
    // the outlined one.
    EXPECT_EQ(qAlpha(hoveredNotOutlined.pixel(195, 14)), 0);
    EXPECT_EQ(qAlpha(hoveredNotOutlined.pixel(100, 3)), 0);
    EXPECT_GT(qAlpha(outlined.pixel(100, 2)), 0);
    EXPECT_EQ(qAlpha(outlined.pixel(150, 14)), 0);  // no fill inside the outline
    QvColors::setAktiv(kQvSchemeDunkel());
}

// A look at the open dropdown in a real window: set VARNEL_POPUP_SHOTS to a folder and run under a
// display (xvfb-run -a with QT_QPA_PLATFORM=xcb); writes dropdown_<scheme>.png there.
TEST(QvDropdownButtonLook, Screenshots)
{
    const QString dir = qEnvironmentVariable("VARNEL_POPUP_SHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set VARNEL_POPUP_SHOTS to take screenshots";
    for (const auto& [scheme, label] : {std::pair{&kQvSchemeDunkel, "dunkel"}, std::pair{&kQvSchemeHell, "hell"}}) {
        QvColors::setAktiv(scheme());
        QWidget window;
        QPalette pal;
        pal.setColor(QPalette::Window, QvColors::panelBg());
        window.setPalette(pal);
        window.setAutoFillBackground(true);
        window.resize(420, 260);
        // The window owns both buttons, so they go with it at the end of each round.
        auto* plain = new QvDropdownButton<Size>(Size::medium, sizes(), [](std::optional<Size>) {}, look(), &window);
        plain->move(20, 20);
        plain->resize(plain->sizeHint());
        auto* column = new QvDropdownButton<Size>(Size::small, sizes(), [](std::optional<Size>) {}, look(true), &window);
        column->setGeometry(200, 20, 200, 24);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        plain->showPopup();
        QWidget* popup = plain->view()->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        QCoreApplication::processEvents();
        // The popup is a window of its own and may reach past the main one, so the shot covers the
        // rectangle around both, taken from the screen (window id 0) instead of from either
        // widget.
        const QRect area = window.geometry().united(popup->geometry());
        const QPixmap shot = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        ASSERT_TRUE(shot.save(QDir(dir).filePath(QStringLiteral("dropdown_%1.png").arg(QLatin1String(label)))));
        plain->hidePopup();
    }
    QvColors::setAktiv(kQvSchemeDunkel());
}

TEST(QvDropdownButton, PointerOverTheOpenMenuMovesTheOutline)
{
    QvDropdownButton<Size> dd(Size::medium, sizes(), [](std::optional<Size>) {}, look());
    dd.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dd));
    dd.showPopup();
    QAbstractItemView* view = dd.view();
    ASSERT_TRUE(view->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    // The pointer events are delivered as they are sent; turning the event loop once more lets the
    // view report the item under the pointer, with no wait on the clock.
    const QRect r2 = view->visualRect(dd.model()->index(2, 0));
    // visualRect gives viewport coordinates, so the move has to go to the viewport and not to the
    // view.
    QTest::mouseMove(view->viewport(), r2.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(dd.hovered().get(), 2);
    const QRect r0 = view->visualRect(dd.model()->index(0, 0));
    QTest::mouseMove(view->viewport(), r0.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(dd.hovered().get(), 0);
    dd.hidePopup();
}

}  // namespace dropdown_button_test
