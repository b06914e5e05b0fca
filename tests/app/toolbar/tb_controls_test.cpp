/*
 * Tests the single controls of the top tool bar on a bare window, without a tab or a song. A
 * control is built from an environment (clock, settings, scale, hand-back of the keyboard) and
 * then given a spec that says how it looks and what a tap does. Applying another spec to the same
 * control changes it in place, and the tests lean on that to compare states. Hover comes from
 * enter events sent by hand, and tooltips and the hand-back wait for the fake clock to move.
 */
#include "app/toolbar/metro_group.h"
#include "app/toolbar/tb_controls.h"
#include "base/fake_scheduler.h"
#include "settings/app_settings_controller.h"
#include "theme/qv_colors.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace tb_controls_test {

using namespace std::chrono_literals;

namespace {

struct ControlRig {
    ControlRig()
    {
        window.resize(300, 100);
        window.show();
    }
    // Returns a new environment at each call. A test that watches the hand-back sets unfocus on
    // its own copy before it builds the control from it.
    TbEnv env() { return TbEnv{&clock, &settings, scale, {}}; }
    // Sent straight to the widget, so the hover does not depend on where the real pointer is; it
    // is handled before the call returns.
    static void enter(QWidget* w)
    {
        const QPointF at = QPointF(w->rect().center());
        QEnterEvent e(at, w->mapTo(w->window(), at), w->mapToGlobal(at));
        QApplication::sendEvent(w, &e);
    }

    FakeScheduler clock;
    // The save callback does nothing, so no setting leaves the test.
    AppSettingsController settings{AppSettings{}, [](const AppSettings&) {}};
    double scale = 1.0;
    // The controls are its children and are deleted with it. Declared last, it goes first, while
    // the clock and the settings that the controls point to still exist.
    QWidget window;
};

} // namespace

TEST(TbControls, AnEmptyTooltipMeansNoTooltip)
{
    ControlRig rig;
    auto* button = new TbBtn(rig.env(), &rig.window);
    TbControl spec;
    spec.label = QStringLiteral("↓");
    spec.onTap = [] {};
    button->apply(spec);
    button->place({10, 10});
    button->show();
    ControlRig::enter(button);
    rig.clock.advance(2s);
    EXPECT_FALSE(button->shownTip());
    // Given a text while the pointer rests on it, it shows after the delay of a new rest only.
    spec.tooltip = QStringLiteral("PDF export");
    // The pointer has been resting for two seconds by now, yet the new text must not pop up at
    // once.
    button->apply(spec);
    EXPECT_FALSE(button->shownTip());
}

TEST(TbControls, ButtonsSizeToTheirContentAndTheBarScale)
{
    ControlRig rig;
    auto* button = new TbBtn(rig.env(), &rig.window);
    TbControl spec;
    spec.label = QStringLiteral("↓");
    spec.fontSize = 13.0;
    spec.padX = 9.0;
    button->apply(spec);
    EXPECT_EQ(button->naturalSize().height(), 28.0);
    EXPECT_GE(button->naturalSize().width(), 28.0) << "at least square";
    // A fixed width wins over the content.
    spec.width = 99.0;
    button->apply(spec);
    EXPECT_EQ(button->naturalSize(), QSizeF(99.0, 28.0));
    // The natural size stays unscaled, the widget's size does not: 99 x 1.5 = 148.5 becomes 149,
    // and 28 x 1.5 = 42.
    button->setScale(1.5);
    button->place({0, 0});
    EXPECT_EQ(button->size(), QSize(149, 42));
}

TEST(TbControls, ATooLongFlyoutLabelIsCutWithAnEllipsis)
{
    ControlRig rig;
    auto* flyout = new FlyoutBtn(rig.env(), &rig.window);
    TbControl spec;
    spec.kind = TbControlKind::flyout;
    spec.width = 46.0;
    spec.label = QStringLiteral("1/16");
    flyout->apply(spec);
    EXPECT_EQ(flyout->shownLabel(), QStringLiteral("1/16"));
    // Same width of 46 as before, so only the longer text can cause the cut. The ellipsis is a
    // single character, and the shown text has to be shorter than the label even with it.
    spec.label = QStringLiteral("Drawbar Organ");
    flyout->apply(spec);
    const QString shown = flyout->shownLabel();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LT(shown.size(), spec.label.size());
    // The leading null character keeps this value apart from a row whose value is simply "footer".
    EXPECT_EQ(FlyoutBtn::footerValue(), QString(QChar(0)) + QStringLiteral("footer"));
}

TEST(TbControls, PlayButtonLooksFollowPlayingItsBackgroundTheHover)
{
    ControlRig rig;
    auto* play = new PlayButton(rig.env(), &rig.window);
    TbControl spec;
    spec.kind = TbControlKind::play;
    play->apply(spec);
    play->place({0, 0});
    play->show();
    EXPECT_EQ(play->naturalSize(), QSizeF(44.0, 28.0));
    EXPECT_EQ(play->glyphColor(), QvColors::accent());
    EXPECT_EQ(play->borderColor(), QvColors::accentBorder());
    EXPECT_EQ(play->background(), QvColors::accentLight());
    // Only the flag changes between the two looks, so each difference below comes from playing and
    // not from the hover, which follows separately.
    spec.playing = true;
    play->apply(spec);
    EXPECT_EQ(play->glyphColor(), QvColors::danger());
    EXPECT_EQ(play->borderColor(), QvColors::accent());
    EXPECT_EQ(play->background(), QvColors::accentLight()) << "playing alone leaves the background";
    ControlRig::enter(play);
    EXPECT_EQ(play->background(), QvColors::overlay(0.14));
}

// A tap does its work at once and hands the keyboard back after the frame, like a choice in a
// list does: whatever had the focus before (a text field of the bar, the window) gives it up.
TEST(TbControls, ATapHandsTheKeyboardBackAfterTheFrame)
{
    // The four kinds of control share a base class, through which the loop places, shows and
    // clicks them; only the way they are made differs.
    struct Case {
        const char* name;
        std::function<TbControlView*(const TbEnv&, QWidget*, std::function<void()>)> make;
    };
    const auto spec = [](TbControlKind kind, std::function<void()> onTap) {
        TbControl c;
        c.kind = kind;
        c.label = QStringLiteral("Go");
        c.onTap = std::move(onTap);
        return c;
    };
    const std::vector<Case> cases{
        {"button",
         [&](const TbEnv& env, QWidget* parent, std::function<void()> onTap) {
             auto* b = new TbBtn(env, parent);
             b->apply(spec(TbControlKind::button, std::move(onTap)));
             return b;
         }},
        {"play",
         [&](const TbEnv& env, QWidget* parent, std::function<void()> onTap) {
             auto* b = new PlayButton(env, parent);
             b->apply(spec(TbControlKind::play, std::move(onTap)));
             return b;
         }},
        {"toggle",
         [&](const TbEnv& env, QWidget* parent, std::function<void()> onTap) {
             auto* b = new IconBtn(env, parent);
             b->apply(spec(TbControlKind::icon, std::move(onTap)));
             return b;
         }},
        {"metronome",
         [&](const TbEnv& env, QWidget* parent, std::function<void()> onTap) {
             auto* m = new MgPart(env, parent);
             // This part takes its state and its tap directly instead of through a spec.
             m->set(false, std::move(onTap), QString());
             return m;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlRig rig;
        std::vector<std::string> log;
        TbEnv env = rig.env();
        // Set before the control is made, because the control gets its environment in its
        // constructor.
        env.unfocus = [&log] { log.push_back("unfocus"); };
        TbControlView* control = c.make(env, &rig.window, [&log] { log.push_back("tap"); });
        control->place({0, 0});
        control->show();
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
        // Before the flush the log holds only the tap; the hand-back joins it afterwards. One log
        // for both also proves their order.
        EXPECT_EQ(log, std::vector<std::string>{"tap"});
        rig.clock.flush();
        EXPECT_EQ(log, (std::vector<std::string>{"tap", "unfocus"}));
        // A press that leaves the control before its release is no tap, and hands nothing back.
        log.clear();
        QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
        // The release goes to the same control but at a point 20 px outside its top left corner,
        // as when the user changes their mind and drags away.
        QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
        rig.clock.flush();
        EXPECT_TRUE(log.empty());
    }
}

TEST(TbControls, AControlGoneWithItsOwnTapHandsNothingBack)
{
    ControlRig rig;
    int unfocused = 0;
    TbEnv env = rig.env();
    env.unfocus = [&unfocused] { ++unfocused; };
    auto* button = new TbBtn(env, &rig.window);
    TbControl spec;
    spec.label = QStringLiteral("Close");
    // The tap removes its own button, like a close button does. deleteLater lets the running click
    // finish before the object goes.
    spec.onTap = [button] { button->deleteLater(); };
    button->apply(spec);
    button->place({0, 0});
    button->show();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    // Deferred deletes wait for an event loop, which does not run here, so they are sent by hand.
    // This has to come before the flush: otherwise the button would still be there when its
    // hand-back falls due.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rig.clock.flush();
    EXPECT_EQ(unfocused, 0);
}

TEST(TbControls, AnActiveDisabledToggleKeepsItsColoursButNotItsHover)
{
    ControlRig rig;
    auto* toggle = new IconBtn(rig.env(), &rig.window);
    int taps = 0;
    TbControl spec;
    spec.kind = TbControlKind::icon;
    spec.glyph = TbGlyph::threeNotes;
    spec.active = true;
    spec.disabled = true;
    spec.onTap = [&] { ++taps; };
    toggle->apply(spec);
    toggle->place({0, 0});
    toggle->show();
    EXPECT_EQ(toggle->contentColor(), QvColors::accent());
    EXPECT_EQ(toggle->background(), QvColors::accentLight());
    EXPECT_EQ(toggle->cursor().shape(), Qt::ArrowCursor);
    // Counted against the last click of this test, at the same point on the same control, which
    // does raise the counter once the toggle is enabled.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(14, 14));
    EXPECT_EQ(taps, 0);
    // Not active, disabled and hovered: the rest tint, not the hover tint.
    spec.active = false;
    toggle->apply(spec);
    ControlRig::enter(toggle);
    EXPECT_EQ(toggle->background(), QvColors::overlay(0.06));
    spec.disabled = false;
    // No new enter event is sent: the hover noted while the toggle was disabled shows as soon as
    // it is enabled, and the tint goes from 0.06 to 0.12.
    toggle->apply(spec);
    EXPECT_EQ(toggle->background(), QvColors::overlay(0.12));
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(14, 14));
    EXPECT_EQ(taps, 1);
}

} // namespace tb_controls_test
