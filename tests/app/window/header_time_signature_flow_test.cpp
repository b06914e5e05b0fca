#include "real_dialogs_rig.h"

#include "app/dialogs/header_settings_dialog_view.h"
#include "app/sheet/form_dialogs_view.h"
#include "model/bar_timing.h"
#include "shell/dokument_tab.h"
#include "support/qstring_printer.h"

#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// The song header's time signature stepped down in the real window, over a song whose last bar holds
// a triplet on its last two beats: the step that would cut the bars asks first, as a signature set
// from a bar does; Cancel leaves the song as it was, and Cut and set cuts every bar, writing the
// triplet out inside its bar. The song is checked after every step.
namespace header_time_signature_flow_test {

namespace {

constexpr double kThird = 1.0 / 3.0;

Note note(double start, double length, int pitch, std::optional<int> tripletSlot = std::nullopt)
{
    Note n;
    n.startBeat = start;
    n.lengthBeats = length;
    n.pitchMidi = pitch;
    if (tripletSlot) {
        n.tupletRatio = 3;
        n.tupletIndex = tripletSlot;
    }
    return n;
}

class HeaderTimeSignatureFlow : public RealDialogsWindow {
protected:
    // Four bars of 4/4; the fourth holds G7 and a half note followed by a quarter-note triplet.
    void openSong()
    {
        Bar last;
        last.chordBars = {ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = QStringLiteral("G7")}};
        last.notes = {note(0, 2, 67), note(2, 2 * kThird, 69, 0), note(2 + 2 * kThird, 2 * kThird, 71, 1),
                      note(2 + 4 * kThird, 2 * kThird, 72, 2)};
        Song s = song();
        s.timeSigNumerator = 4;
        s.timeSigDenominator = 4;
        s.bars = {std::make_shared<const Bar>(), std::make_shared<const Bar>(), std::make_shared<const Bar>(),
                  std::make_shared<const Bar>(last)};
        state->aktiv().songIoBus.requestAdopt(s);
        settle();
    }

    // The header's signature, and the last bar's chords and notes: "4/4 | G7 0+4 | 0+2:67 2+0.6667:69/3 …".
    QString shown()
    {
        const Song& s = song();
        const Bar& bar = *s.bars.back();
        QStringList chords;
        for (const ChordBar& c : bar.chordBars)
            chords << QStringLiteral("%1 %2+%3").arg(c.chord).arg(c.startBeat).arg(c.lengthBeats);
        QStringList notes;
        for (const Note& n : bar.notes)
            notes << QStringLiteral("%1+%2:%3%4")
                         .arg(n.startBeat)
                         .arg(QString::number(n.lengthBeats, 'g', 4))
                         .arg(n.pitchMidi.value_or(-1))
                         .arg(n.tupletRatio ? QStringLiteral("/3") : QString());
        return QStringLiteral("%1/%2 | %3 | %4")
            .arg(s.timeSigNumerator)
            .arg(s.timeSigDenominator)
            .arg(chords.join(u' '), notes.join(u' '));
    }
    // Whether every triplet of the song ends inside its bar.
    bool tripletsInsideTheirBars()
    {
        const Song& s = song();
        for (int b = 0; b < int(s.bars.size()); ++b)
            for (const Note& n : s.bars[size_t(b)]->notes)
                if (n.tupletRatio && n.startBeat + n.lengthBeats > barLengthInBeatsAt(s, b) + 1e-4)
                    return false;
        return true;
    }
    // The cut question on top (a view without a meta object of its own, found by its type).
    TimeSigCutDialog* cutQuestion()
    {
        QvOverlayDialog* top = topDialog();
        if (!top)
            return nullptr;
        for (QWidget* w : top->findChildren<QWidget*>())
            if (auto* cut = dynamic_cast<TimeSigCutDialog*>(w))
                return cut;
        return nullptr;
    }
    void numeratorDown(HeaderSettingsPanel* panel)
    {
        QTest::mouseClick(panel->numerator()->downArrow(), Qt::LeftButton);
        settle();
    }
};

const QString kAsOpened = QStringLiteral("4/4 | G7 0+4 | 0+2:67 2+0.6667:69/3 2.66667+0.6667:71/3 3.33333+0.6667:72/3");
const QString kCut = QStringLiteral("3/4 | G7 0+3 | 0+2:67 2+1:69");

}  // namespace

TEST_F(HeaderTimeSignatureFlow, AShorterSignatureAsksAndCutsEveryTripletInsideItsBar)
{
    openSong();
    ASSERT_EQ(shown(), kAsOpened);
    const bool dirtyAsOpened = state->aktiv().songInfoBus.dirty();

    HeaderSettingsPanel* panel = openHeader();
    ASSERT_NE(panel, nullptr);
    numeratorDown(panel);
    TimeSigCutDialog* question = cutQuestion();
    ASSERT_NE(question, nullptr) << "the step asks before it cuts";
    EXPECT_EQ(question->lines(),
              (QStringList{QStringLiteral("One bar becomes shorter than its content. Applying will cut whatever runs "
                                          "past the new end of the bar:"),
                           QStringLiteral("Bar 4: 1 chord, 3 notes")}));
    EXPECT_EQ(shown(), kAsOpened) << "nothing changes while the question is open";

    clickInDialog(QStringLiteral("Cancel"));
    ASSERT_EQ(cutQuestion(), nullptr);
    ASSERT_EQ(topDialog()->findChild<HeaderSettingsPanel*>(), panel) << "the song header stays open";
    EXPECT_EQ(shown(), kAsOpened);
    EXPECT_EQ(panel->numerator()->valueText(), QStringLiteral("4"));
    EXPECT_EQ(state->aktiv().songInfoBus.dirty(), dirtyAsOpened);
    EXPECT_FALSE(state->aktiv().undoRedoBus.canUndo()) << "a cancelled step leaves no undo step";

    numeratorDown(panel);
    ASSERT_NE(cutQuestion(), nullptr);
    clickInDialog(QStringLiteral("Cut and set"));
    ASSERT_EQ(cutQuestion(), nullptr);
    EXPECT_EQ(shown(), kCut);
    EXPECT_TRUE(tripletsInsideTheirBars());
    EXPECT_EQ(panel->numerator()->valueText(), QStringLiteral("3"));

    // A longer signature cuts nothing and asks nothing.
    QTest::mouseClick(panel->numerator()->upArrow(), Qt::LeftButton);
    settle();
    EXPECT_EQ(cutQuestion(), nullptr);
    EXPECT_EQ(shown(), QStringLiteral("4/4 | G7 0+3 | 0+2:67 2+1:69"));

    key(Qt::Key_Escape);
    ASSERT_EQ(topDialog(), nullptr);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown(), kAsOpened) << "one undo step takes the whole opening back";
}

}  // namespace header_time_signature_flow_test
