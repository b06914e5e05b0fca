#include "widgets/app_theme.h"

#include "theme/qv_theme.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace app_theme_test {

namespace {

// The shapes of the window that once kept a font from before the theme: a plain child, a bar with a
// tool-tip style sheet of its own and a label inside it, and a label that sets its own size.
struct Tree {
    std::unique_ptr<QWidget> top = std::make_unique<QWidget>();
    QLabel* plain = nullptr;
    QWidget* bar = nullptr;
    QLabel* inBar = nullptr;
    QLabel* sized = nullptr;

    Tree()
    {
        auto* layout = new QVBoxLayout(top.get());
        plain = new QLabel(QStringLiteral("Grand Piano"));
        layout->addWidget(plain);
        bar = new QWidget;
        bar->setStyleSheet(QStringLiteral("QToolTip { color: #123456; }"));
        layout->addWidget(bar);
        inBar = new QLabel(QStringLiteral("Playback"), bar);
        sized = new QLabel(QStringLiteral("Transposition"));
        QFont f;
        f.setPixelSize(21);
        sized->setFont(f);
        layout->addWidget(sized);
        top->show();
    }

    std::vector<QWidget*> widgets() const { return {top.get(), plain, bar, inBar, sized}; }
};

// Every test starts from an application without the theme: another font, no style sheet.
class AppTheme : public ::testing::Test {
protected:
    void SetUp() override
    {
        font_ = QApplication::font();
        palette_ = QApplication::palette();
        sheet_ = qApp->styleSheet();
        qApp->setStyleSheet(QString());
        QFont before;
        before.setFamilies({QStringLiteral("DejaVu Sans")});
        QApplication::setFont(before);
    }
    void TearDown() override
    {
        qApp->setStyleSheet(sheet_);
        QApplication::setFont(font_);
        QApplication::setPalette(palette_);
    }

    // What a scheme change hands over: other colours, so another palette and style sheet.
    static QvTheme otherScheme(QvTheme theme)
    {
        theme.pageBackground = QColor(0x20, 0x22, 0x28);
        theme.tooltip.background = QColor(0x30, 0x33, 0x3A);
        theme.tooltip.textStyle.color = QColor(0xEE, 0xEE, 0xEE);
        return theme;
    }

    // The widgets of a tree made before the theme against those of a tree made under it.
    static void expectSameAsMadeNow(const Tree& old, const QvTheme& theme)
    {
        const Tree fresh;
        const std::vector<QWidget*> a = old.widgets();
        const std::vector<QWidget*> b = fresh.widgets();
        for (size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(a[i]->font().toString(), b[i]->font().toString());
            EXPECT_EQ(a[i]->font().families(), theme.font().families());
            EXPECT_EQ(a[i]->sizeHint().width(), b[i]->sizeHint().width());
            EXPECT_EQ(a[i]->sizeHint().height(), b[i]->sizeHint().height());
            EXPECT_EQ(a[i]->palette().color(QPalette::Window), theme.pageBackground);
        }
        EXPECT_EQ(old.sized->font().pixelSize(), 21);
    }

    QFont font_;
    QPalette palette_;
    QString sheet_;
};

}  // namespace

TEST_F(AppTheme, WidgetsMadeBeforeTheThemeTakeItsFontAsWidgetsMadeAfterDo)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    loadBundledFonts(BundledFonts::firstFrame);
    const Tree before;
    ASSERT_EQ(before.inBar->font().families(), QStringList{QStringLiteral("DejaVu Sans")});
    const QvTheme theme = QvTheme::forActiveScheme();
    applyAppTheme(theme);
    expectSameAsMadeNow(before, theme);
}

TEST_F(AppTheme, ASchemeChangeLeavesTheFontsAsAFreshStartHasThem)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    loadBundledFonts(BundledFonts::firstFrame);
    const QvTheme theme = QvTheme::forActiveScheme();
    applyAppTheme(theme);
    const Tree atStart;
    const QvTheme dark = otherScheme(theme);
    applyAppTheme(dark);
    expectSameAsMadeNow(atStart, dark);
    applyAppTheme(theme);
    expectSameAsMadeNow(atStart, theme);
}

}  // namespace app_theme_test
