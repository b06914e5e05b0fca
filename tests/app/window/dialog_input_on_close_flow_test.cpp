#include "real_dialogs_rig.h"

#include "app/menu/menu_bar.h"
#include "app/sheet/form_dialogs_view.h"
#include "app/sheet/form_popups_view.h"
#include "app/window/main_window_view.h"
#include "model/vrn_file.h"
#include "support/qstring_printer.h"

#include <QCloseEvent>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QWindow>
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

// What the musician typed into a dialog over the window, not applied yet, when the program is asked
// to end: it reaches the song, and the close question that follows asks about it. Cancel keeps the
// program with the text in the song; Save writes it into the file.
namespace dialog_input_on_close_flow_test {

namespace {

// The window's close goes through the view's question, as the program's shell has it.
struct CloseGate : QObject {
    QvMainWindowView* view = nullptr;
    bool eventFilter(QObject*, QEvent* e) override
    {
        return e->type() == QEvent::Close && view && !view->mayClose(static_cast<QCloseEvent*>(e));
    }
};

class DialogInputOnClose : public RealDialogsWindow {
protected:
    DialogInputOnClose()
    {
        gate.view = view;
        window.installEventFilter(&gate);
    }
    ~DialogInputOnClose() override { window.removeEventFilter(&gate); }

    // Verse 1 of the first three bars.
    QString lyrics()
    {
        QStringList out;
        for (size_t i = 0; i < 3; ++i)
            out << song().bars[i]->lyrics;
        return out.join(u'|');
    }
    static QString fileLyrics(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("no file");
        const Song saved = VrnFile::decodeUtf8(file.readAll());
        QStringList out;
        for (size_t i = 0; i < 3 && i < saved.bars.size(); ++i)
            out << saved.bars[i]->lyrics;
        return out.join(u'|');
    }

    CloseGate gate;
};

// The ways the program is asked to end, each in a window of its own: the window manager's close (the
// window's native close, which Alt+F4 and the title bar's cross send), the command of File › Exit
// (whose menu is shut while a dialog lies over the window), which closes the window, and the
// application's quit (the session's end), which closes its windows.
enum class Way { windowManagersClose, fileExit, applicationQuit };

class LyricsOnClose : public DialogInputOnClose, public ::testing::WithParamInterface<Way> {
protected:
    void close()
    {
        switch (GetParam()) {
        case Way::windowManagersClose: window.windowHandle()->close(); break;
        case Way::fileExit: view->menuBar()->inputs().onQuit(); break;
        case Way::applicationQuit: {
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(qApp, &quit);
            break;
        }
        }
        settle();
    }
};

TEST_P(LyricsOnClose, TypedLyricsReachTheSongAndTheCloseQuestionAsksAboutThem)
{
    key(Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
    auto* verse = qobject_cast<QTextEdit*>(QApplication::focusWidget());
    ASSERT_NE(verse, nullptr) << "the lyrics editor has the keyboard";
    QTest::keyClicks(verse, QStringLiteral("la : di : da"));
    settle();
    EXPECT_EQ(lyrics(), QStringLiteral("||")) << "nothing reaches the song before Apply";

    close();
    EXPECT_TRUE(window.isVisible()) << "the program ended without asking";
    EXPECT_EQ(lyrics(), QStringLiteral("la|di|da"));
    ASSERT_NE(topDialog(), nullptr) << "no close question";
    EXPECT_NE(topDialog()->objectName(), QStringLiteral("qvLyricsEditor")) << "the lyrics editor is still open";
    EXPECT_TRUE(dialogText().contains(QStringLiteral("before Varnel Pro closes"))) << dialogText().toStdString();

    // Cancel: the program goes on with the lyrics in the song, one undo step away.
    clickInDialog(QStringLiteral("Cancel"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_EQ(lyrics(), QStringLiteral("la|di|da"));
    EXPECT_TRUE(state->aktiv().songInfoBus.dirty());

    // Asked again, Save writes them, and the window closes.
    close();
    ASSERT_NE(topDialog(), nullptr) << "no close question the second time";
    clickInDialog(QStringLiteral("Save"));
    ASSERT_EQ(files.saveRequests.size(), 1u) << "an untitled song asks where";
    const QString path = folder.filePath(QStringLiteral("Lyrics.vrn"));
    files.saveAnswer.complete(path);
    settle();
    EXPECT_EQ(fileLyrics(path), QStringLiteral("la|di|da"));
    EXPECT_FALSE(window.isVisible()) << "the saved song let the window close";
}

std::string wayName(const ::testing::TestParamInfo<Way>& info)
{
    switch (info.param) {
    case Way::windowManagersClose: return "WindowManagersClose";
    case Way::fileExit: return "FileExit";
    case Way::applicationQuit: return "ApplicationQuit";
    }
    return "?";
}

INSTANTIATE_TEST_SUITE_P(Ways, LyricsOnClose,
                         ::testing::Values(Way::windowManagersClose, Way::fileExit, Way::applicationQuit), wayName);

// The time signature dialog over an empty song's first bar, the window closed by the window manager:
// a signature changed there is set, and the close question asks about it; one left as it was sets
// nothing, and the clean song lets the window close at once. A signature that would cut what the bars
// hold asks first, and the window stays until that question is answered.
struct TimeSigCase {
    const char* name;
    int numeratorDown;       // presses of the numerator's down arrow
    bool chordOnBeatFour;    // the first bars hold a chord on beat 4, which a 3/4 bar cannot
    const char* afterClose;  // the first bar's signature after the close, "-" for none
    const char* asked;       // the dialog then on top: "close", "cut" or "-" (the window has closed)
};

const TimeSigCase kTimeSigCases[] = {
    {"Changed", 1, false, "3/4", "close"},
    {"Unchanged", 0, false, "-", "-"},
    {"CuttingAsksFirst", 1, true, "-", "cut"},
};

class TimeSigOnClose : public DialogInputOnClose, public ::testing::WithParamInterface<size_t> {
protected:
    template <typename T>
    T* inTopDialog()
    {
        QvOverlayDialog* top = topDialog();
        if (!top)
            return nullptr;
        for (QWidget* w : top->findChildren<QWidget*>())
            if (auto* t = dynamic_cast<T*>(w))
                return t;
        return nullptr;
    }
    QString firstBarsSignature()
    {
        const Bar& bar = *song().bars[0];
        return bar.hasTimeSigChange() ? QStringLiteral("%1/%2").arg(*bar.timeSigNum).arg(*bar.timeSigDen)
                                      : QStringLiteral("-");
    }
    QString asked()
    {
        if (!window.isVisible())
            return QStringLiteral("-");
        if (inTopDialog<TimeSigCutDialog>())
            return QStringLiteral("cut");
        return dialogText().contains(QStringLiteral("before Varnel Pro closes")) ? QStringLiteral("close")
                                                                                 : dialogText();
    }
};

TEST_P(TimeSigOnClose, ASignatureShownWhenTheWindowClosesIsSetBeforeTheCloseQuestion)
{
    const TimeSigCase& c = kTimeSigCases[GetParam()];
    if (c.chordOnBeatFour) {
        Song s = song();
        for (size_t i = 0; i < 4; ++i)
            s.bars.set(i, s.bars[i]->copyShared({.chordBars = std::vector<ChordBar>{
                                                     ChordBar{.startBeat = 3.0, .lengthBeats = 1.0, .chord = "G"}}}));
        state->aktiv().songIoBus.requestAdopt(s);
        settle();
        ASSERT_EQ(song().bars[3]->chordBars.size(), 1u);
    }
    page().state().songForm().openTimeSigDialog(0);
    settle();
    auto* sig = inTopDialog<TimeSigDialog>();
    ASSERT_NE(sig, nullptr);
    for (int i = 0; i < c.numeratorDown; ++i)
        QTest::mouseClick(sig->numerator()->downArrow(), Qt::LeftButton);
    settle();
    EXPECT_EQ(firstBarsSignature(), QStringLiteral("-")) << "nothing reaches the song before Set";

    window.windowHandle()->close();
    settle();
    EXPECT_EQ(firstBarsSignature(), QString::fromLatin1(c.afterClose));
    EXPECT_EQ(asked(), QString::fromLatin1(c.asked));
    if (QString::fromLatin1(c.asked) != QStringLiteral("cut"))
        return;
    // The cut agreed, the signature is set and the next close asks about it.
    auto* cut = inTopDialog<TimeSigCutDialog>();
    ASSERT_NE(cut, nullptr);
    QTest::mouseClick(cut->confirmButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(firstBarsSignature(), QStringLiteral("3/4"));
    EXPECT_TRUE(song().bars[3]->chordBars.empty());
    window.windowHandle()->close();
    settle();
    EXPECT_EQ(asked(), QStringLiteral("close"));
}

std::string timeSigCaseName(const ::testing::TestParamInfo<size_t>& info)
{
    return kTimeSigCases[info.param].name;
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeSigOnClose, ::testing::Range<size_t>(0, std::size(kTimeSigCases)),
                         timeSigCaseName);

}  // namespace

}  // namespace dialog_input_on_close_flow_test
