/*
 * Pins the colour schemes and what is derived from them (surfaces, theme, style sheet, chord box
 * paint) to literal values. QvColors keeps the active scheme and the chord colour preset as
 * process-wide state, so the fixture sets both again before each test. A test then switches scheme
 * or preset and reads the derived values anew, because surfaces and themes are built from whatever
 * is active at the time of the call. The last two tests make that switch through an
 * AppSettingsController, which passes its settings on to QvColors.
 */
#include "settings/app_settings_controller.h"
#include "settings/app_settings_scope.h"
#include "theme/qv_colors.h"
#include "theme/qv_scheme.h"
#include "theme/qv_surface.h"
#include "theme/qv_theme.h"

#include <QLabel>

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <cmath>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace theme_test {

namespace {

// Goes through fromRgba because QColor's constructor from a QRgb drops the alpha byte: 0x1AFFFFFF
// would become opaque white instead of white at 26/255.
QColor argb(QRgb v)
{
    return QColor::fromRgba(v);
}

// Every colour field of a scheme, by name.
std::vector<std::pair<const char*, QColor>> colorsOf(const QvScheme& s)
{
    // The order is part of the contract: EveryColourOfTheBaseSchemes compares its rows with this
    // list by index. A new colour field needs an entry here, a row at the same place there and a
    // higher count in the first test.
    return {{"appBg", s.appBg},
            {"barBg", s.barBg},
            {"workBg", s.workBg},
            {"songToolbarBg", s.songToolbarBg},
            {"menuDropdownBg", s.menuDropdownBg},
            {"panelBg", s.panelBg},
            {"text", s.text},
            {"textSecondary", s.textSecondary},
            {"textTertiary", s.textTertiary},
            {"menuText", s.menuText},
            {"border", s.border},
            {"borderMid", s.borderMid},
            {"accent", s.accent},
            {"accentLight", s.accentLight},
            {"accentBorder", s.accentBorder},
            {"danger", s.danger},
            {"dangerLight", s.dangerLight},
            {"dangerMuted", s.dangerMuted},
            {"success", s.success},
            {"shortcutHint", s.shortcutHint},
            {"closeDot", s.closeDot},
            {"overlayInk", s.overlayInk},
            {"veil", s.veil},
            {"sheet", s.sheet},
            {"sheetEdge", s.sheetEdge}};
}

// A function-local static because the message handler that fills it is a plain function pointer
// and so cannot capture a local list. It lives as long as the process, so a test clears it before
// use.
QStringList& warnings()
{
    static QStringList w;
    return w;
}

// Each test starts from the state the process starts with.
class ThemeTest : public ::testing::Test {
protected:
    // Tests leave their last scheme and preset behind and nothing resets them afterwards, so a
    // test that relies on the dark scheme or on blaugrau gets them from here.
    void SetUp() override
    {
        QvColors::setAktiv(kQvSchemeDunkel());
        QvColors::applyChordColorPreset(ChordColorPreset::blaugrau);
    }
};

}  // namespace

TEST_F(ThemeTest, SchemesHoldTheirTwentyFiveColours)
{
    // Counts the entries of colorsOf, so a field added to QvScheme is noticed here once it is
    // listed there.
    EXPECT_EQ(colorsOf(kQvSchemeDunkel()).size(), 25u);
    const QvScheme& d = kQvSchemeDunkel();
    const QvScheme& h = kQvSchemeHell();
    EXPECT_EQ(d.name, QStringLiteral("dunkel"));
    EXPECT_FALSE(d.istHell);
    EXPECT_EQ(d.appBg, argb(0xFF292A33));
    EXPECT_EQ(d.border, argb(0x1AFFFFFF));
    EXPECT_EQ(d.accentLight, argb(0x2964A2FF));
    // Alpha 0: the dark scheme draws no visible edge around the sheet, while the light one has an
    // opaque edge.
    EXPECT_EQ(d.sheetEdge, argb(0x00000000));
    EXPECT_EQ(d.overlayFactor, 1.0);
    EXPECT_EQ(h.name, QStringLiteral("hell"));
    EXPECT_TRUE(h.istHell);
    EXPECT_EQ(h.appBg, argb(0xFFE4E6ED));
    EXPECT_EQ(h.borderMid, argb(0x47000000));
    EXPECT_EQ(h.veil, argb(0x52000000));
    EXPECT_EQ(h.sheetEdge, argb(0xFFB0A797));
    EXPECT_EQ(h.overlayFactor, 1.55);
}

// Every colour of the two base schemes, in field order, as published.
TEST_F(ThemeTest, EveryColourOfTheBaseSchemes)
{
    struct Row {
        const char* field;
        // Kept as raw 32-bit values and compared through rgba(), so alpha is checked together with
        // the three colour channels.
        QRgb dunkel;
        QRgb hell;
    };
    const Row rows[] = {
        {"appBg", 0xFF292A33, 0xFFE4E6ED},         {"barBg", 0xFF505870, 0xFFC9CFDE},
        {"workBg", 0xFF454750, 0xFFC4C9D6},        {"songToolbarBg", 0xFF30323C, 0xFFEDEEF3},
        {"menuDropdownBg", 0xFF343641, 0xFFF7F8FB}, {"panelBg", 0xFF444858, 0xFFE9EBF1},
        {"text", 0xFFF0F0F0, 0xFF2B2F38},          {"textSecondary", 0xFFB0B8CC, 0xFF565C6B},
        {"textTertiary", 0xFF9AAAC0, 0xFF6B7280},  {"menuText", 0xFFF0F0F0, 0xFF3A3F4B},
        {"border", 0x1AFFFFFF, 0x26000000},        {"borderMid", 0x2EFFFFFF, 0x47000000},
        {"accent", 0xFF64A2FF, 0xFF2F6FD0},        {"accentLight", 0x2964A2FF, 0x1F2F6FD0},
        {"accentBorder", 0x7364A2FF, 0x732F6FD0},  {"danger", 0xFFE05050, 0xFFC63A3A},
        {"dangerLight", 0x26E05050, 0x1FC63A3A},   {"dangerMuted", 0xFFC0696B, 0xFFA85B5D},
        {"success", 0xFF3FAA6E, 0xFF2A7F52},       {"shortcutHint", 0xFFE6BE5B, 0xFF8A6413},
        {"closeDot", 0xFFE8913C, 0xFFC56E14},      {"overlayInk", 0xFFFFFFFF, 0xFF000000},
        {"veil", 0x8A000000, 0x52000000},          {"sheet", 0xFFF5F5F5, 0xFFFFFFFF},
        {"sheetEdge", 0x00000000, 0xFFB0A797},
    };
    const auto dunkel = colorsOf(kQvSchemeDunkel());
    const auto hell = colorsOf(kQvSchemeHell());
    // Must stop the test on a mismatch: the loop indexes both colour lists by row number and would
    // read past their end if the table were longer.
    ASSERT_EQ(std::size(rows), dunkel.size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].field);
        // Catches a table and a colorsOf list that are in different order. The std::string is
        // needed because comparing two const char* compares addresses, not letters.
        EXPECT_EQ(std::string(dunkel[i].first), rows[i].field);
        EXPECT_EQ(dunkel[i].second.rgba(), rows[i].dunkel);
        EXPECT_EQ(hell[i].second.rgba(), rows[i].hell);
    }

    // The chord colour presets: fill, border and the gradient's bottom colour.
    struct Preset {
        ChordColorPreset preset;
        QRgb fill, border, bottom;
    };
    const Preset presets[] = {
        {ChordColorPreset::blaugrau, 0xFFCFD8E5, 0xFF6E7689, 0xFFACB8D2},
        {ChordColorPreset::warmSand, 0xFFF2EEDA, 0xFFB8AE94, 0xFFDDD2BC},
        {ChordColorPreset::sageMint, 0xFFEAEFE5, 0xFF94A597, 0xFFB9C8BC},
    };
    for (const Preset& p : presets) {
        SCOPED_TRACE(valueName(p.preset).toStdString());
        const ChordColorPresetColors c = chordColorsFor(p.preset);
        EXPECT_EQ(c.fill.rgba(), p.fill);
        EXPECT_EQ(c.border.rgba(), p.border);
        EXPECT_EQ(c.bottom.rgba(), p.bottom);
        // From here on the values are read through the active preset rather than from the lookup
        // by name, which shows that applying a preset reaches both the fill and the border of the
        // sheet's chords.
        QvColors::applyChordColorPreset(p.preset);
        EXPECT_EQ(QvColors::sheetChord().rgba(), p.fill);
        EXPECT_EQ(QvColors::sheetChordBorder().rgba(), p.border);
    }
}

TEST_F(ThemeTest, CalmVariantsDifferFromTheirBaseOnlyInBarBackgroundAndName)
{
    struct Case {
        QvSchemeName name;
        // Pointers to the schemes themselves: the accessors return references, so the calm variant
        // is compared with the real base and not with a copy.
        const QvScheme* base;
        const char* expectedName;
        QRgb barBg;
    };
    const Case cases[] = {
        {QvSchemeName::dunkelRuhig, &kQvSchemeDunkel(), "dunkel-ruhig", 0xFF313644},
        {QvSchemeName::hellRuhig, &kQvSchemeHell(), "hell-ruhig", 0xFFE6E8F0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedName);
        const QvScheme& calm = schemeFor(c.name);
        EXPECT_EQ(calm.name, QString::fromLatin1(c.expectedName));
        EXPECT_EQ(calm.barBg, argb(c.barBg));
        // Makes sure the variant really departs from its base; the literal check above would still
        // pass if the base had the same bar colour.
        EXPECT_NE(calm.barBg, c.base->barBg);
        EXPECT_EQ(calm.istHell, c.base->istHell);
        EXPECT_EQ(calm.overlayFactor, c.base->overlayFactor);
        const auto calmColors = colorsOf(calm), baseColors = colorsOf(*c.base);
        for (size_t i = 0; i < calmColors.size(); ++i) {
            // Skips the one field that may differ. The name is compared as text, so the entry's
            // position in the list does not matter.
            if (std::string(calmColors[i].first) != "barBg") {
                EXPECT_EQ(calmColors[i].second, baseColors[i].second) << calmColors[i].first;
            }
        }
        EXPECT_EQ(&schemeFor(c.name), &calm);  // made once
    }
    EXPECT_EQ(schemeFor(QvSchemeName::dunkel), kQvSchemeDunkel());
    EXPECT_EQ(schemeFor(QvSchemeName::hell), kQvSchemeHell());
}

TEST_F(ThemeTest, OverlayTintsAreStrongerOnLightSchemes)
{
    // The expected alpha is the given alpha times the scheme's overlayFactor, held to 0..1. On the
    // light scheme 0.06 × 1.55 = 0.093 and 0.5 × 1.55 = 0.775, while 1.0 × 1.55 = 1.55 is held at
    // 1. On the dark scheme the factor is 1, so 0.06 stays. NaN compares false with both limits
    // and would pass through a plain clamp, yet the result has to be 0.
    struct Case {
        const QvScheme* scheme;
        double alpha;
        QColor ink;
        double expectedAlpha;
    };
    const Case cases[] = {
        {&kQvSchemeHell(), 1.0, Qt::black, 1.0},       // 1.55 clamped
        {&kQvSchemeDunkel(), 0.06, Qt::white, 0.06},
        {&kQvSchemeHell(), 0.06, Qt::black, 0.093},
        {&kQvSchemeDunkel(), -0.5, Qt::white, 0.0},
        {&kQvSchemeHellRuhig(), 0.5, Qt::black, 0.775},
        {&kQvSchemeDunkel(), std::nan(""), Qt::white, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme->name.toStdString() + " " + std::to_string(c.alpha));
        QvColors::setAktiv(*c.scheme);
        const QColor tint = QvColors::overlay(c.alpha);
        // rgb() reports full alpha whatever the colour's own, so this compares the ink alone and
        // leaves the alpha to the next check.
        EXPECT_EQ(tint.rgb(), c.ink.rgb());
        // The tolerance is tighter than an 8-bit alpha can meet: 0.093 would round to 24/255 =
        // 0.0941, off by 0.0011. The tint therefore has to be made from a fractional alpha.
        EXPECT_NEAR(tint.alphaF(), c.expectedAlpha, 1e-4);
    }
}

TEST_F(ThemeTest, CheckboxLookFollowsTheScheme)
{
    QvColors::setAktiv(kQvSchemeHell());
    // Light schemes leave the box unfilled, so the border has to be there in both states; on the
    // dark scheme the accent fill takes the border's place in the true state.
    EXPECT_EQ(QvColors::checkboxFill().alpha(), 0);
    auto side = QvColors::checkboxSide();
    EXPECT_EQ(side.forState(true), (QvBorderSide{kQvSchemeHell().borderMid, 1.0}));
    EXPECT_EQ(side.forState(false), (QvBorderSide{kQvSchemeHell().borderMid, 1.0}));

    QvColors::setAktiv(kQvSchemeDunkel());
    EXPECT_EQ(QvColors::checkboxFill(), kQvSchemeDunkel().accent);
    side = QvColors::checkboxSide();
    // nullopt means no border at all, which is different from a border of width 0 or one in a
    // transparent colour.
    EXPECT_EQ(side.forState(true), std::nullopt);
    EXPECT_EQ(side.forState(false), (QvBorderSide{kQvSchemeDunkel().borderMid, 1.0}));
}

TEST_F(ThemeTest, SurfacesAreComputedFromTheActiveSchemeAndChordColours)
{
    QvColors::setAktiv(kQvSchemeHell());
    QvSurface chrome = QvSurface::chrome();
    EXPECT_EQ(chrome.background, kQvSchemeHell().menuDropdownBg);
    EXPECT_EQ(chrome.border.color, kQvSchemeHell().borderMid);
    EXPECT_EQ(chrome.radius, 4.0);
    EXPECT_EQ(chrome.itemStyle, (QvTextStyle{kQvSchemeHell().text, 11.0, 1.2}));
    // A fixed grey that is in neither base scheme's colour table, unlike the item style above,
    // which takes the scheme's text colour.
    EXPECT_EQ(chrome.secondaryStyle, (QvTextStyle{argb(0xFF999999), 10.0, 1.2}));
    EXPECT_EQ(QvTextStyles::chromeMenuItem().color, kQvSchemeHell().text);

    QvColors::setAktiv(kQvSchemeDunkel());
    // Calls chrome() again, since the surface fetched before the switch holds the light scheme's
    // colours.
    EXPECT_EQ(QvSurface::chrome().background, kQvSchemeDunkel().menuDropdownBg);

    QvSurface sheet = QvSurface::sheet();
    EXPECT_EQ(sheet.background, kQvSchemeDunkel().sheet);
    EXPECT_EQ(sheet.radius, 12.0);
    EXPECT_EQ(sheet.itemStyle, (QvTextStyle{argb(0xFF1A1A1A), 12.0, 1.2}));
    // The sheet's border comes from the chord colour preset and not from the scheme. This value is
    // the border of blaugrau, which SetUp applied; the switch to warmSand below changes it while
    // the scheme stays dark.
    EXPECT_EQ(sheet.border.color, argb(0xFF6E7689));
    QvColors::applyChordColorPreset(ChordColorPreset::warmSand);
    EXPECT_EQ(QvSurface::sheet().border.color, argb(0xFFB8AE94));
}

TEST_F(ThemeTest, ThemeOfTheActiveScheme)
{
    QvColors::setAktiv(kQvSchemeDunkel());
    const QvTheme dark = QvTheme::forActiveScheme();
    EXPECT_TRUE(dark.dark());
    EXPECT_EQ(dark.colorScheme.primary, kQvSchemeDunkel().accent);
    EXPECT_EQ(dark.colorScheme.onError, argb(0xFF000000));
    // The colour scheme's background is separate from the page's: the window colour of the palette
    // further down is the scheme's appBg, 0xFF292A33, and not this value.
    EXPECT_EQ(dark.colorScheme.background, argb(0xFF121212));
    EXPECT_EQ(dark.colorScheme.onBackground, argb(0xFFFFFFFF));
    EXPECT_EQ(dark.fontFamily, QStringLiteral("IBM Plex Sans"));
    EXPECT_EQ(dark.fontFallbacks, (QStringList{QStringLiteral("Apple Symbols"), QStringLiteral("Apple Color Emoji")}));
    EXPECT_EQ(dark.font().families().front(), QStringLiteral("IBM Plex Sans"));
    EXPECT_EQ(dark.iconColor, kQvSchemeDunkel().textSecondary);
    EXPECT_EQ(dark.tooltip.background, kQvSchemeDunkel().panelBg);
    EXPECT_EQ(dark.tooltip.waitMs, 500);

    const QPalette palette = dark.palette();
    EXPECT_EQ(palette.color(QPalette::Window), kQvSchemeDunkel().appBg);
    EXPECT_EQ(palette.color(QPalette::WindowText), kQvSchemeDunkel().text);
    EXPECT_EQ(palette.color(QPalette::Highlight), kQvSchemeDunkel().accent);
    EXPECT_EQ(palette.color(QPalette::ToolTipBase), kQvSchemeDunkel().panelBg);

    const QString css = dark.styleSheet();
    EXPECT_TRUE(css.contains(QStringLiteral("QToolTip"))) << css.toStdString();
    // HexArgb writes alpha first, as Qt style sheets read eight-digit colours, so panelBg appears
    // as #ff444858. The search is case-sensitive and QColor::name gives lower-case digits.
    EXPECT_TRUE(css.contains(kQvSchemeDunkel().panelBg.name(QColor::HexArgb))) << css.toStdString();
    EXPECT_TRUE(css.contains(QStringLiteral("padding: 4px 9px"))) << css.toStdString();
    EXPECT_TRUE(css.contains(QStringLiteral("font-size: 10pt"))) << css.toStdString();
    // Qt takes the sheet without complaint.
    warnings().clear();
    // Qt reports a style sheet it cannot parse as a warning and carries on, so the messages are
    // the sign of a fault. While this handler is installed they go into the list instead of to the
    // previous handler; debug messages are dropped.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        if (type != QtDebugMsg)
            warnings() << m;
    });
    {
        // Being a widget, the label needs a running QApplication. The inner block destroys it
        // while the handler is still installed, so messages from its destruction are collected
        // too.
        QLabel probe;
        probe.setStyleSheet(css);
        // Applies the style now; otherwise Qt would put it off until the label is shown, which
        // never happens here.
        probe.ensurePolished();
    }
    // Put back before anything is checked. An ASSERT between installing and restoring would return
    // early and leave the handler in place for later tests.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('\n')).toStdString();

    QvColors::setAktiv(kQvSchemeHell());
    const QvTheme light = QvTheme::forActiveScheme();
    EXPECT_FALSE(light.dark());
    EXPECT_EQ(light.colorScheme.onError, argb(0xFFFFFFFF));
    EXPECT_EQ(light.colorScheme.background, argb(0xFFFFFFFF));
    EXPECT_EQ(light.colorScheme.onBackground, argb(0xFF000000));
    EXPECT_EQ(light.palette().color(QPalette::Window), kQvSchemeHell().appBg);
    EXPECT_NE(light, dark);
}

// A scheme switch through the settings reaches QvColors and the theme before the listeners rebuild.
TEST_F(ThemeTest, SchemeSwitchThroughTheSettingsChangesColoursThemeAndCheckboxes)
{
    AppSettingsController controller(AppSettings::defaults(), AppSettingsController::SaveFn{});
    // SetUp made the dark scheme active, so the light one found here comes from constructing the
    // controller, which applies the default settings at once.
    EXPECT_EQ(QvColors::aktiv(), kQvSchemeHell());
    EXPECT_EQ(QvColors::checkboxFill().alpha(), 0);
    std::vector<QvTheme> rebuilt;
    // The theme is built inside the listener on purpose: if the signal came before QvColors was
    // updated, the stored theme would still be the light one and the check for dark() below would
    // fail.
    QObject::connect(&controller, &Observable::changed, [&] { rebuilt.push_back(QvTheme::forActiveScheme()); });

    controller.setSchemeName(QvSchemeName::dunkel);
    // One switch must give exactly one signal. It is an ASSERT because back() on an empty vector
    // is undefined.
    ASSERT_EQ(rebuilt.size(), 1u);
    EXPECT_TRUE(rebuilt.back().dark());
    EXPECT_EQ(rebuilt.back().pageBackground, kQvSchemeDunkel().appBg);
    EXPECT_EQ(QvColors::appBg(), kQvSchemeDunkel().appBg);
    EXPECT_EQ(QvColors::checkboxFill(), kQvSchemeDunkel().accent);
    EXPECT_EQ(QvColors::checkboxSide().forState(true), std::nullopt);

    controller.setSchemeName(QvSchemeName::hellRuhig);
    EXPECT_EQ(QvColors::barBg(), argb(0xFFE6E8F0));
    EXPECT_FALSE(rebuilt.back().dark());
}

TEST_F(ThemeTest, ChordBoxPaintFollowsTheSettingsInScope)
{
    AppSettingsController controller(AppSettings::defaults(), AppSettingsController::SaveFn{});
    const AppSettingsScope scope(controller);

    // Printing: no fill and a transparent border, whatever the settings.
    EXPECT_EQ(QvColors::sheetChordGradient(scope.of().chordColorPreset,
                                           {.withGradient = scope.of().chordColorWithGradient, .printing = true}),
              std::nullopt);
    // Fully transparent black, not merely alpha 0: the whole 32-bit value is compared.
    EXPECT_EQ(QvColors::sheetChordBorderFor(scope.of().chordColorPreset, true).rgba(), 0x00000000u);

    auto gradient = QvColors::sheetChordGradient(
        scope.of().chordColorPreset, {.withGradient = scope.of().chordColorWithGradient, .printing = false});
    ASSERT_TRUE(gradient.has_value());
    // In this mode the coordinates are fractions of the painted box, so y 1.0 is its bottom edge
    // whatever its size.
    EXPECT_EQ(gradient->coordinateMode(), QGradient::ObjectBoundingMode);
    EXPECT_EQ(gradient->start(), QPointF(0.5, 1.0));  // bottom centre to top centre
    EXPECT_EQ(gradient->finalStop(), QPointF(0.5, 0.0));
    // The bottom colour fades into the fill over the lowest 40 % of the box; the equal stops at
    // 0.4 and 1.0 keep the rest in plain fill.
    const QGradientStops expected{{0.0, argb(0xFFACB8D2)}, {0.4, argb(0xFFCFD8E5)}, {1.0, argb(0xFFCFD8E5)}};
    EXPECT_EQ(gradient->stops(), expected);

    scope.controllerOf().setChordColorPreset(ChordColorPreset::warmSand);
    scope.controllerOf().setChordColorWithGradient(false);
    // scope.of() is read again after the setters, so the new preset and the switched-off gradient
    // both arrive through the scope.
    gradient = QvColors::sheetChordGradient(scope.of().chordColorPreset,
                                            {.withGradient = scope.of().chordColorWithGradient, .printing = false});
    ASSERT_TRUE(gradient.has_value());
    EXPECT_EQ(gradient->start(), QPointF(0.5, 0.0));
    EXPECT_EQ(gradient->finalStop(), QPointF(0.5, 1.0));
    // Without the gradient the result is still a QLinearGradient, with the fill at both ends, so
    // it paints as one colour. nullopt is kept for printing.
    const QGradientStops flat{{0.0, argb(0xFFF2EEDA)}, {1.0, argb(0xFFF2EEDA)}};
    EXPECT_EQ(gradient->stops(), flat);
    EXPECT_EQ(QvColors::sheetChordBorderFor(scope.of().chordColorPreset, false), argb(0xFFB8AE94));
    EXPECT_EQ(QvColors::sheetChordBorderFor(scope.of().chordColorPreset, true).alpha(), 0);
}

}  // namespace theme_test
