#include "app/sheet/bar_menu_view.h"
#include "app/sheet/form_popups_view.h"
#include "sheet_page_rig.h"

#include "support/bundled_fonts.h"
#include "support/contrast.h"
#include "theme/qv_colors.h"
#include "theme/qv_scheme.h"
#include "theme/qv_theme.h"
#include "widgets/popup_overlay.h"
#include "widgets/small_controls.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// The texts of the widgets in the sheet's popups (labels, count fields, steppers, buttons) against
// the popup's paper, in the four schemes. Compiled together with the other tests of its program:
// its names stay in its own namespace.
namespace popup_colours_test {

namespace {

using contrast_test::contrastRatio;

class PopupColoursTest : public ::testing::Test, protected SheetPageRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }
    PopupColoursTest() : SheetPageRig({.language = AppLanguage::en}) {}
    ~PopupColoursTest() override { QvColors::setAktiv(kQvSchemeHell()); }

    // Every text of the open popup's header and footer against the popup's paper, as drawn: the
    // strongest contrast of a pixel in each one's place on the popup's own picture. The window's
    // style sheet must not undo the popup's colours.
    std::vector<std::pair<QString, double>> contrasts() const
    {
        std::vector<std::pair<QString, double>> out;
        QvPopupOverlay* o = popup();
        const QColor paper = o->config().surface.background;
        const QImage picture = o->grab().toImage();
        const auto drawn = [&](const QWidget* w) {
            const QRect r = QRect(w->mapTo(o, QPoint(0, 0)), w->size()).intersected(picture.rect());
            double best = 1.0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    best = std::max(best, contrastRatio(picture.pixelColor(x, y), paper));
            return best;
        };
        for (QWidget* part : {o->headerWidget(), o->footerWidget()}) {
            if (!part)
                continue;
            for (const QLabel* l : part->findChildren<QLabel*>())
                out.emplace_back(l->text(), drawn(l));
            for (const QLineEdit* f : part->findChildren<QLineEdit*>())
                out.emplace_back(QStringLiteral("field ") + f->text(),
                                 contrastRatio(f->palette().color(QPalette::Text), f->palette().color(QPalette::Base)));
            // Buttons and arrows carry no meta-object of their own: found by their C++ type.
            for (const QWidget* w : part->findChildren<QWidget*>()) {
                if (const auto* b = dynamic_cast<const QvDialogButton*>(w))
                    out.emplace_back(b->text(), drawn(b));
                else if (dynamic_cast<const StepArrow*>(w))
                    out.emplace_back(QStringLiteral("arrow"), drawn(w));
            }
        }
        return out;
    }
    void closePopup()
    {
        if (QvPopupOverlay* o = popup())
            QTest::keyClick(o, Qt::Key_Escape);
        clock.flush();
    }
};

}  // namespace

TEST_F(PopupColoursTest, TheBarMenusCountTheEndPanelAndTheSteppersReadInEveryScheme)
{
    // The window sets a style sheet (for its tooltips) and its scheme's palette, as the program does.
    const QString sheetBefore = qApp->styleSheet();
    const QPalette paletteBefore = qApp->palette();
    qApp->setStyleSheet(QStringLiteral("QToolTip { color: black; }"));
    const auto restore = qScopeGuard([&] {
        qApp->setStyleSheet(sheetBefore);
        qApp->setPalette(paletteBefore);
    });
    Song s = state().song();
    s.bars.set(1, s.bars[1]->copyShared({.endBarline = Barline::repeatEnd}));
    state().replaceSong(s, std::nullopt);
    clock.flush();
    const std::vector<std::pair<const char*, const QvScheme*>> schemes{
        {"dunkel", &kQvSchemeDunkel()},
        {"dunkel-ruhig", &kQvSchemeDunkelRuhig()},
        {"hell", &kQvSchemeHell()},
        {"hell-ruhig", &kQvSchemeHellRuhig()},
    };
    for (const auto& [name, scheme] : schemes) {
        QvColors::setAktiv(*scheme);
        qApp->setPalette(QvTheme::forActiveScheme().palette());
        const auto check = [&](const char* popupName, size_t atLeast) {
            SCOPED_TRACE(std::string(name) + ", " + popupName);
            ASSERT_NE(popup(), nullptr);
            const auto texts = contrasts();
            EXPECT_GE(texts.size(), atLeast);
            for (const auto& [text, ratio] : texts)
                EXPECT_GE(ratio, 4.5) << text.toStdString();
            closePopup();
        };
        showBarMenuPopup(state(), page.get(), clock, 0, QPointF(300, 300), false);
        clock.flush();
        check("bar menu", 3);  // the dot, "Bars:", the count
        showEndInsertPopup(state(), page.get(), clock, QPointF(300, 300));
        clock.flush();
        check("lines at the end", 5);  // the dot, "Bars:", the count, the hint, two buttons
        showRepeatCountStepperPopup(state(), page.get(), clock, 1, QPointF(300, 300));
        clock.flush();
        check("repeat count", 3);  // "2×" and its two arrows
    }
}

}  // namespace popup_colours_test
