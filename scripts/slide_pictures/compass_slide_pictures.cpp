#include "compass_slide_pictures.h"

#include "app/sheet/sheet_page.h"
#include "app/toolbar/song_toolbar.h"
#include "app/window/app_shell.h"
#include "app/window/main_window_view.h"
#include "app/window/varnel_app.h"
#include "app/window/workspace.h"
#include "base/fake_scheduler.h"
#include "i18n/qv_strings.h"
#include "model/app_version.h"
#include "model/song.h"
#include "settings/app_settings.h"
#include "settings/app_settings_controller.h"
#include "settings/preferences_store.h"
#include "shell/app_shell_state.h"
#include "shell/dokument_tab.h"
#include "shell/whats_new_store.h"
#include "sheet/paint/bar_element.h"
#include "sheet/state/page_sheet.h"
#include "theme/qv_colors.h"
#include "widgets/help_slideshow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace compass_slide_pictures {

namespace {

using namespace std::chrono_literals;

// The bars the pictures show: the second line, away from the clef and key name at a line's start,
// the song's header above and the status pill over the first line. A bar about as wide as a
// picture; two bars side by side narrower, so that they fill more of theirs.
constexpr int kBarsPerLine = 6;
constexpr int kBar = kBarsPerLine + 1;
constexpr int kPairBarsPerLine = 8;
constexpr int kPairBar = kPairBarsPerLine + 1;

// Staff steps of a C minor seventh's tones in the treble clef (0 is the middle line, B4).
constexpr int kStepG = -2;
constexpr int kStepEb = -4;
constexpr int kStepC = 1;

// Where beat 3 lies across a bar's staff (the staff has an inset before its first beat).
constexpr double kBeat3 = 0.55;

BarPtr chordBar(const QString& chord)
{
    Bar bar;
    bar.chordBars = {ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = chord}};
    return std::make_shared<const Bar>(std::move(bar));
}

// Two lines of bars with a chord each and no notes; the pictured bars hold C minor.
SongPtr chordsOnly(int barsPerLine)
{
    Song song;
    for (int i = 0; i < 2 * barsPerLine; ++i) {
        const bool pictured = i == barsPerLine + 1 || i == barsPerLine + 2;
        const char* chord = pictured ? "Cm7" : i % 2 ? "Fm7" : "G7";
        song.bars.push_back(chordBar(QString::fromLatin1(chord)));
    }
    song.barsPerLine = barsPerLine;
    song.modus = SongModus::modeB;
    return std::make_shared<const Song>(std::move(song));
}

AppSettings pictureSettings()
{
    AppSettings s;
    s.language = AppLanguage::en;
    s.languagePrompted = true;
    s.tutorialAtStart = false;
    s.askTitleOnNewSong = false;
    s.autoUpdateCheck = false;
    s.startViewRaw = StartView::lastUsed;
    s.startupMode = AppStartupMode::emptySheet;
    s.globalModus = SongModus::modeB;
    s.noteInputScheme = NoteInputScheme::varnel;
    s.zoomFitMode = false;
    s.zoomLevel = 1.0;
    return s;
}

class Window {
public:
    Window()
    {
        // The start shows what's new once per build: this build's list counts as seen.
        QSettingsPreferencesStore().setValue(WhatsNewStore::key, app_version::build());
        root_ = std::make_unique<VarnelApp>(pictureSettings(), [](const AppSettings&) {}, clock_);
        root_->frame()->resize(1400, 900);
        root_->frame()->show();
        settle();
        clock_.advance(5s); // the splash has gone
        settle();
    }

    void settle()
    {
        clock_.flush();
        QApplication::processEvents();
        clock_.flush();
        QApplication::processEvents();
    }

    QWidget& frame() const { return *root_->frame(); }
    QvMainWindowView& view() const { return *root_->shell()->view(); }
    SheetPage& page() const { return *static_cast<SheetPage*>(view().activeWorkspace()->page()); }
    PageSheetState& state() const { return page().state(); }
    DokumentTab& tab() const { return root_->shell()->state().aktiv(); }
    AppSettingsController& settings() const { return root_->settings(); }
    FakeScheduler& clock() { return clock_; }

    // A fresh song and the settings a user starts a slide's steps with: no mode, no selection.
    void reset(int barsPerLine)
    {
        state().exitNoteEditMode();
        settings().setActiveTupletRatio(1);
        settings().setActiveNote(1.0);
        settings().setSubdivisionsPerBeat(2.0);
        state().setSong(chordsOnly(barsPerLine));
        pointerAway();
        page().setFocus(Qt::OtherFocusReason);
        settle();
    }

    // The pointer leaves the sheet, as a user moves it aside once the keys drive the compass.
    void pointerAway()
    {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&page(), &leave);
        settle();
    }

    // A key as the keyboard sends it: through the window to the focused view.
    void key(Qt::Key k, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            QTest::sendKeyEvent(QTest::Click, frame().windowHandle(), k, QString(), Qt::NoModifier);
            settle();
        }
    }

    // A point on the staff of a bar, at a share of its width and a staff step (4.5 px apart on the
    // screen), in the page's pixels.
    QPoint staffPoint(int bar, double across, int step) const
    {
        const QRectF staff = page().page().barElement(bar)->geometry().staff;
        const QPointF at(staff.left() + staff.width() * across, staff.center().y() - step * 4.5);
        return page().toWidget(QRectF(at, QSizeF())).topLeft().toPoint();
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent e(type, at, page().mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(&page(), &e);
        settle();
    }

    // A click on the staff takes effect once the double-click time has passed without a second.
    void click(QPoint at)
    {
        mouse(QEvent::MouseMove, at);
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton);
        clock_.advance(std::chrono::milliseconds(QApplication::doubleClickInterval() + 1));
        settle();
    }

    void cursorAt(int bar, double beat, int step)
    {
        state().melody().setCompassCursor(CompassCursor{bar, beat, step});
    }

    // Up or Down until the compass cursor stands on the staff step.
    void cursorTo(int step)
    {
        const std::optional<CompassCursor>& cursor = state().noteEntry().compassCursor;
        const int from = cursor ? cursor->step : step;
        key(step > from ? Qt::Key_Up : Qt::Key_Down, std::abs(step - from));
    }

    // A melody as a user writes it with the compass: to each step in turn, and Enter.
    void write(std::initializer_list<int> steps)
    {
        for (int step : steps) {
            cursorTo(step);
            key(Qt::Key_Return);
        }
    }

    // The bars from first to last with a margin, from the window as it is on the screen once the
    // status pill and the note's name over its bar have faded; widened by the bars' neighbours to the
    // slide's proportions, or, when wider, with paper above and below.
    QImage shown(int first, int last)
    {
        clock_.advance(12s);
        settle();
        const QRectF sheet = page().page().barElement(first)->geometry().rect.united(
            page().page().barElement(last)->geometry().rect);
        QRectF r = page().toWidget(sheet.adjusted(-10.0, -8.0, 10.0, 8.0));
        const double ratio = double(kWidth) / kHeight;
        if (r.width() / r.height() < ratio)
            r.adjust(-(r.height() * ratio - r.width()) / 2.0, 0.0, (r.height() * ratio - r.width()) / 2.0, 0.0);
        const QRect inFrame = r.toAlignedRect().translated(page().mapTo(&frame(), QPoint()));
        QImage shot = frame().grab(inFrame).toImage();
        shot.setDevicePixelRatio(1.0); // counted in the screen's pixels from here on
        const int paperHeight = int(std::lround(shot.width() / ratio));
        if (paperHeight <= shot.height())
            return fitted(shot);
        QImage paper(shot.width(), paperHeight, QImage::Format_RGB32);
        paper.fill(QvColors::sheet());
        QPainter(&paper).drawImage(0, (paperHeight - shot.height()) / 2, shot);
        return fitted(paper);
    }

    static QImage fitted(const QImage& shot)
    {
        return shot.scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    }

private:
    FakeScheduler clock_;
    std::unique_ptr<VarnelApp> root_;
};

// What a slide's steps expect of the song or the compass; a problem names the slide and what differs.
class Checks {
public:
    Checks(QStringList& problems, int slide) : problems_(problems), slide_(slide) {}
    void expect(bool holds, const char* what)
    {
        if (!holds)
            problems_ << QStringLiteral("slide %1: %2").arg(slide_).arg(QString::fromUtf8(what));
    }

private:
    QStringList& problems_;
    int slide_;
};

const std::vector<Note>& notesOf(const Window& w, int bar)
{
    return w.state().song().bars[size_t(bar)]->notes;
}

bool cursorIs(const Window& w, int bar, double beat, std::optional<int> step = std::nullopt)
{
    const std::optional<CompassCursor>& c = w.state().noteEntry().compassCursor;
    return c && c->bar == bar && std::abs(c->beat - beat) < 1e-6 && (!step || c->step == *step);
}

// The compass tool as the song tool bar shows it now.
std::optional<StItem> compassTool(const Window& w)
{
    // The buttons are no QObject classes of their own: findChildren cannot tell them by type.
    for (QWidget* child : w.view().songToolbar()->findChildren<QWidget*>())
        if (const auto* b = dynamic_cast<const StBtn*>(child); b && b->item().tool == StTool::kompass)
            return b->item();
    return std::nullopt;
}

// The tool's button, large, with its letter; without its caption, which is a word of the interface's
// language (its room stays, empty, below the glyph).
QImage toolButton(Window& w, StItem item)
{
    item.label.clear();
    item.showLetter = true;
    item.onTap = nullptr;
    item.flyout.reset();
    StBtn button(w.clock(), item, nullptr);
    button.setScale(2.6);
    button.place(QPointF());
    const double dpr = w.frame().devicePixelRatioF();
    QImage image(QSize(kWidth, kHeight) * dpr / 2.0, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(QvColors::songToolbarBg());
    QPainter p(&image);
    const QSizeF room = QSizeF(kWidth, kHeight) / 2.0;
    const QSizeF size = button.size();
    // On the tool bar's colour, as in the bar, not on the window's background.
    button.render(&p, QPoint(int((room.width() - size.width()) / 2.0), int((room.height() - size.height()) / 2.0)),
                  QRegion(), QWidget::DrawChildren);
    p.end();
    return Window::fitted(image);
}

} // namespace

} // namespace compass_slide_pictures

CompassSlidePictures takeCompassSlidePictures()
{
    using namespace compass_slide_pictures;
    CompassSlidePictures out;
    Window w;
    const std::vector<HelpSlide> slides = kompassHelpSlides(QvStrings(AppLanguage::en), NoteInputScheme::varnel);
    const auto take = [&](int slide, const std::function<QImage(Checks&)>& steps, int barsPerLine = kBarsPerLine) {
        w.reset(barsPerLine);
        Checks checks(out.problems, slide);
        QImage image = steps(checks);
        const HelpSlide& help = slides.at(size_t(slide - 1));
        if (!help.image) {
            out.problems << QStringLiteral("slide %1 has no picture path").arg(slide);
            return;
        }
        out.pictures.push_back({slide, *help.image, std::move(image)});
    };

    // Activate Compass: the tool that K switches on.
    take(2, [&](Checks& c) {
        w.key(Qt::Key_K);
        c.expect(w.tab().noteEditModeController.active(), "K switches the compass on");
        const std::optional<StItem> tool = compassTool(w);
        c.expect(tool && tool->active && tool->letter == QStringLiteral("k"), "the tool shows it is on, under k");
        return toolButton(w, tool.value_or(StItem{}));
    });

    // The cursor becomes the Compass: over a staff, the small compass and the preview note.
    take(3, [&](Checks& c) {
        w.key(Qt::Key_K);
        c.expect(w.state().melody().zeigtKompassGlyph(), "the compass follows the pointer");
        w.mouse(QEvent::MouseMove, w.staffPoint(kBar, kBeat3, kStepC));
        c.expect(w.state().noteEntry().staffHoverBars.count(kBar) == 1, "the pointer is over the staff");
        return w.shown(kBar, kBar);
    });

    // Placing the Compass: a click sets a note, and the ring shows it is the compass.
    take(4, [&](Checks& c) {
        w.key(Qt::Key_K);
        w.click(w.staffPoint(kBar, kBeat3, kStepC));
        w.pointerAway();
        const std::optional<NoteRef> selected = w.state().selection().selectedNote;
        c.expect(selected && selected->bar == kBar, "the click placed the compass note");
        c.expect(notesOf(w, kBar).size() == 1 && notesOf(w, kBar)[0].startBeat == 2.0, "on beat 3");
        return w.shown(kBar, kBar);
    });

    // Compass and chords: on E♭ of C minor the preview turns green and takes its flat by itself.
    take(5, [&](Checks& c) {
        w.key(Qt::Key_K);
        w.cursorAt(kBar, 0.0, kStepC);
        w.write({kStepC, kStepG});
        w.cursorTo(kStepEb);
        c.expect(notesOf(w, kBar).size() == 2, "two notes placed");
        c.expect(cursorIs(w, kBar, 2.0, kStepEb), "the cursor stands on E flat");
        return w.shown(kBar, kBar);
    });

    // Entering notes: Enter places the note and the cursor jumps on by its value.
    take(6, [&](Checks& c) {
        w.key(Qt::Key_K);
        w.cursorAt(kBar, 0.0, kStepC);
        w.write({kStepC, kStepG, kStepC});
        c.expect(notesOf(w, kBar).size() == 3, "three quarters placed");
        c.expect(cursorIs(w, kBar, 3.0), "the cursor waits on beat 4");
        return w.shown(kBar, kBar);
    });

    // Landing on a note: back on a note of the same pitch, the dot over the preview.
    take(7, [&](Checks& c) {
        w.key(Qt::Key_K);
        w.cursorAt(kBar, 0.0, kStepC);
        w.write({kStepC, kStepG});
        w.key(Qt::Key_Left, 2);
        c.expect(notesOf(w, kBar).size() == 2, "two quarters placed");
        c.expect(cursorIs(w, kBar, 1.0, kStepG), "the cursor is back on the second note");
        return w.shown(kBar, kBar);
    });

    // Changing note values: a quarter, a beat skipped with the arrow (a rest), two eighths, two
    // sixteenths.
    take(8, [&](Checks& c) {
        w.key(Qt::Key_K);
        w.cursorAt(kBar, 0.0, kStepC);
        w.key(Qt::Key_4);
        w.write({kStepC});
        w.key(Qt::Key_Right, 2);
        w.key(Qt::Key_8);
        w.write({kStepG, kStepEb});
        w.key(Qt::Key_6);
        w.write({kStepG, kStepC});
        const std::vector<Note>& notes = notesOf(w, kBar);
        c.expect(notes.size() == 5 && notes[0].lengthBeats == 1.0 && notes[1].startBeat == 2.0 &&
                     notes[2].lengthBeats == 0.5 && notes[4].lengthBeats == 0.25,
                 "a quarter, a beat left free, two eighths and two sixteenths");
        return w.shown(kBar, kBar);
    });

    // Triplets: 8 and 3, then three times Enter.
    take(9, [&](Checks& c) {
        w.key(Qt::Key_K);
        w.cursorAt(kBar, 0.0, kStepC);
        w.key(Qt::Key_4);
        w.write({kStepC});
        w.key(Qt::Key_8);
        w.key(Qt::Key_3);
        w.write({kStepG, kStepEb, kStepG});
        w.key(Qt::Key_4);
        w.write({kStepC});
        const std::vector<Note>& notes = notesOf(w, kBar);
        int triplets = 0;
        for (const Note& n : notes)
            triplets += n.tupletRatio == 3 ? 1 : 0;
        c.expect(notes.size() == 5 && triplets == 3, "a quarter, an eighth triplet and a quarter placed");
        return w.shown(kBar, kBar);
    });

    // Tricky at first: the same two quarters in both bars; in the second an eighth placed right
    // after the first quarter has shortened it.
    take(10, [&](Checks& c) {
        w.key(Qt::Key_K);
        w.key(Qt::Key_4);
        for (int bar : {kPairBar, kPairBar + 1}) {
            w.cursorAt(bar, 0.0, kStepC);
            w.write({kStepC, kStepG});
        }
        w.cursorAt(kPairBar + 1, 0.5, kStepEb);
        w.key(Qt::Key_8);
        w.write({kStepEb});
        // The cursor would stand over the second quarter: Escape ends the compass.
        w.key(Qt::Key_Escape);
        c.expect(!w.tab().noteEditModeController.active(), "Escape ended the compass");
        const std::vector<Note>& before = notesOf(w, kPairBar);
        const std::vector<Note>& after = notesOf(w, kPairBar + 1);
        c.expect(before.size() == 2 && before[0].lengthBeats == 1.0, "the first bar keeps its quarters");
        c.expect(after.size() == 3 && after[0].lengthBeats == 0.5 && after[1].startBeat == 0.5,
                 "the eighth after the first quarter shortened it");
        return w.shown(kPairBar, kPairBar + 1);
    }, kPairBarsPerLine);

    // Delete and Escape: Backspace took the compass note; its beat is a rest and the cursor waits
    // there.
    take(11, [&](Checks& c) {
        w.key(Qt::Key_K);
        w.cursorAt(kBar, 0.0, kStepC);
        w.key(Qt::Key_4);
        w.write({kStepC, kStepG, kStepC});
        w.key(Qt::Key_Left, 4);
        w.write({kStepG}); // on the second note: it becomes the compass
        const std::optional<NoteRef> selected = w.state().selection().selectedNote;
        c.expect(selected && selected->bar == kBar && selected->noteIdx == 1, "Enter made the second note the compass");
        w.key(Qt::Key_Backspace);
        c.expect(notesOf(w, kBar).size() == 2, "Backspace deleted it");
        c.expect(cursorIs(w, kBar, 1.0), "the cursor waits where it was");
        return w.shown(kBar, kBar);
    });
    return out;
}

QStringList writeCompassSlidePictures(const CompassSlidePictures& pictures, const QString& assetFolder)
{
    QStringList problems;
    for (const CompassSlidePicture& p : pictures.pictures) {
        const QString file = QDir(assetFolder).filePath(p.assetPath + QStringLiteral(".png"));
        QDir().mkpath(QFileInfo(file).path());
        if (!p.image.save(file, "PNG", 9))
            problems << QStringLiteral("could not write %1").arg(file);
    }
    return problems;
}
