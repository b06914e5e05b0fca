#include "main_window_rig.h"

#include "app/sheet/sheet_page.h"
#include "app/window/dokument_tab_leiste.h"
#include "app/window/main_window_view.h"
#include "app/window/workspace.h"
#include "io/file_open_channel.h"
#include "io/local_file_open_host.h"
#include "io/whole_file_read.h"
#include "model/vrn_file.h"
#include "shell/dokument_tab.h"
#include "shell/host_file_open.h"
#include "support/qstring_printer.h"
#include "support/special_files.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <span>
#include <utility>
#include <vector>

// Files that cannot be opened, chosen with File > Open (Ctrl+O) through the real window or named at
// the start: each is refused with a message that says why, and the tab strip stays as it was; the
// next good file opens in the first tab.
namespace refused_open_flow_test {

namespace {

struct Flow : MainWindowRig {
    explicit Flow(AppLanguage language = AppLanguage::en, FileOpenPort* fileOpen = nullptr)
        : MainWindowRig(language, fileOpen)
    {
    }

    const Song& song() { return static_cast<SheetPage*>(activePage())->state().song(); }
    std::vector<const DokumentTab*> strip() const
    {
        std::vector<const DokumentTab*> tabs;
        for (const auto& tab : state->tabs())
            tabs.push_back(tab.get());
        return tabs;
    }
    QString message() { return view->messageBar()->isVisible() ? view->messageBar()->text() : QString(); }

    // File > Open (Ctrl+O), the path chosen; how long the window took until it answered.
    std::chrono::steady_clock::duration open(const QString& path)
    {
        const auto begun = std::chrono::steady_clock::now();
        key(Qt::Key_O, Qt::ControlModifier);
        files.openAnswer.complete(path);
        settle();
        return std::chrono::steady_clock::now() - begun;
    }
    // The window as a fresh start leaves it: one tab, the new song without a file, untouched, and
    // nothing among the recent files.
    void expectUntouched(const std::vector<const DokumentTab*>& fresh, size_t newSongBars)
    {
        EXPECT_EQ(strip(), fresh);
        EXPECT_EQ(song().bars.size(), newSongBars) << "the new song as it was";
        EXPECT_EQ(song().title, QString());
        EXPECT_EQ(state->aktiv().songInfoBus.filePath(), std::nullopt);
        EXPECT_FALSE(state->aktiv().songInfoBus.dirty());
        EXPECT_TRUE(state->incomingTabs().empty());
        EXPECT_EQ(view->tabBar()->knopf(0)->label(), QvStrings(settings.settings().language).tabUnbenannt());
        EXPECT_EQ(state->recentFiles().paths(), QStringList{});
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = docs.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << name.toStdString();
        return path;
    }
    // A file of the size whose bytes are nothing (a sparse file costs no disk).
    QString ofSize(const QString& name, qint64 size)
    {
        const QString path = docs.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
            ADD_FAILURE() << "cannot make " << name.toStdString();
        return path;
    }
};

QByteArray songFile(const char* title, int bars)
{
    return QByteArray(R"({"formatVersion": 1, "song": {"title": ")") + title + R"(", "bars": [{})" +
           QByteArray(",{}").repeated(bars - 1) + "]}}";
}

using special_files::BoundSocket;
using special_files::FedPipe;
using special_files::linkTo;

// What a pipe's late writer hands a window that waited for it: a song it would open.
const QByteArray kSongThroughAPipe =
    R"({"formatVersion": 1, "song": {"title": "Through the pipe", "bars": [{}, {}, {}, {}, {}, {}, {}]}})";
// The window answers before the pipe's writer comes.
constexpr std::chrono::milliseconds kWriterComes = std::chrono::seconds(2);

}  // namespace

TEST(RefusedOpenFlow, ARefusedFileIsNamedAndChangesNoTab)
{
    Flow f;
    const QByteArray good = songFile("Good", 4);
    // A song at the size bound: the song, then blanks up to 64 MiB.
    QByteArray atBound = songFile("At the bound", 4);
    atBound += QByteArray(kMaxWholeFileBytes - atBound.size(), ' ');
    struct Case {
        const char* name;
        QString path;
        QString message;
    };
    const Case refused[] = {
        {"cut off", f.write(QStringLiteral("cut.vrn"), good.chopped(4)), QStringLiteral("“cut.vrn” is damaged: it ends early.")},
        {"a picture", f.write(QStringLiteral("picture.vrn"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)),
         QStringLiteral("“picture.vrn” is not a song file.")},
        {"another JSON file", f.write(QStringLiteral("empty.vrn"), "{}"), QStringLiteral("“empty.vrn” is not a song file.")},
        {"one byte past the size bound", f.ofSize(QStringLiteral("large.vrn"), kMaxWholeFileBytes + 1),
         QStringLiteral("Error while reading: The file is larger than 64 MiB\n") + f.docs.filePath(QStringLiteral("large.vrn"))},
        {"one bar past the bar bound", f.write(QStringLiteral("bars.vrn"), songFile("Bars", VrnFile::kMaxBars + 1)),
         QStringLiteral("“bars.vrn” has too many bars for a lead sheet (more than 100000).")},
        {"a note where its bar has ended",
         f.write(QStringLiteral("outside.vrn"), R"({"formatVersion": 1, "song": {"bars": [{}, {"notes": [{"startBeat": 4,
            "lengthBeats": 1, "pitchMidi": 60}]}]}})"),
         QStringLiteral("“outside.vrn” is damaged: bar 2 holds a note outside the bar.")},
    };
    const std::vector<const DokumentTab*> fresh = f.strip();
    ASSERT_EQ(fresh.size(), 1u);
    const size_t newSongBars = f.song().bars.size();
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        f.open(c.path);
        EXPECT_EQ(f.message(), c.message);
        EXPECT_EQ(f.strip(), fresh);
        EXPECT_EQ(f.song().bars.size(), newSongBars) << "the new song as it was";
        EXPECT_EQ(f.state->aktiv().songInfoBus.filePath(), std::nullopt);
        EXPECT_FALSE(f.state->aktiv().songInfoBus.dirty());
    }

    // The next file opens in the first tab, also one at the size bound.
    f.open(f.write(QStringLiteral("at-bound.vrn"), atBound));
    EXPECT_EQ(f.strip(), fresh);
    EXPECT_EQ(f.song().title, QStringLiteral("At the bound"));
    EXPECT_EQ(f.state->aktiv().songInfoBus.filePath(), f.docs.filePath(QStringLiteral("at-bound.vrn")));

    // With a song file in front, a refused file's new tab goes again and the song stays in front. The
    // files past a bound go the same way as those above; once is enough for them. (The bound on the
    // JSON tree's values, slow to reach, is the reader's own test; its message is the bar bound's kind.)
    for (const Case& c : std::span(refused).first(3)) {
        SCOPED_TRACE(c.name);
        f.open(c.path);
        EXPECT_EQ(f.message(), c.message);
        EXPECT_EQ(f.strip(), fresh);
        EXPECT_EQ(f.song().title, QStringLiteral("At the bound"));
    }
}

// A file enters the recent files once it is open, never before: refused files chosen in the open
// dialog stay out of them, and a refused file does not push a listed one down.
TEST(RefusedOpenFlow, ARefusedFileStaysOutOfTheRecentFiles)
{
    Flow f;
    ASSERT_TRUE(QDir(f.docs.path()).mkpath(QStringLiteral("empty")));
    ASSERT_TRUE(QDir(f.docs.path()).mkpath(QStringLiteral("picture")));
    struct Case {
        const char* name;
        QString path;
        QString message;
    };
    // Both named x.vrn, as a new user's tries were.
    const Case refused[] = {
        {"an empty file", f.write(QStringLiteral("empty/x.vrn"), {}), QStringLiteral("“x.vrn” is empty.")},
        {"a picture", f.write(QStringLiteral("picture/x.vrn"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)),
         QStringLiteral("“x.vrn” is not a song file.")},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        f.open(c.path);
        EXPECT_EQ(f.message(), c.message);
        EXPECT_EQ(f.state->recentFiles().paths(), QStringList{});
    }

    const QString good = f.write(QStringLiteral("good.vrn"), songFile("Good", 4));
    f.open(good);
    EXPECT_EQ(f.song().title, QStringLiteral("Good"));
    EXPECT_EQ(f.state->recentFiles().paths(), QStringList{good});
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        f.open(c.path);
        EXPECT_EQ(f.message(), c.message);
        EXPECT_EQ(f.state->recentFiles().paths(), QStringList{good});
    }
}

// Paths that name no regular file (a named pipe, a folder, a device, a socket), chosen in the open
// dialog or named on the command line: each is refused at once with a message that says what it is,
// and no tab changes. A pipe is never opened: its open would hold the window until someone wrote
// into it, and what was written would come in as a song.
TEST(RefusedOpenFlow, WhatIsNoFileIsRefusedFromTheOpenDialogAtOnceAndSaysWhatItIs)
{
    Flow f;
    const QString dir = f.docs.path();
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("Songs.vrn")));
    const FedPipe pipe(dir + QStringLiteral("/x.vrn"), kSongThroughAPipe, kWriterComes);
    // Handed to the MusicXML import by its name.
    const FedPipe scorePipe(dir + QStringLiteral("/score.musicxml"), kSongThroughAPipe, kWriterComes);
    const BoundSocket socket(dir + QStringLiteral("/socket.vrn"));
    struct Case {
        const char* name;
        QString path;
        QString message;
    };
    const Case cases[] = {
        {"a named pipe", dir + QStringLiteral("/x.vrn"),
         QStringLiteral("Error while reading: “x.vrn” is a named pipe, not a file.")},
        {"a named pipe with a MusicXML name", dir + QStringLiteral("/score.musicxml"),
         QStringLiteral("Error while reading: “score.musicxml” is a named pipe, not a file.")},
        {"a folder", dir + QStringLiteral("/Songs.vrn"),
         QStringLiteral("Error while reading: “Songs.vrn” is a folder, not a file.")},
        {"a link to /dev/zero", linkTo(QStringLiteral("/dev/zero"), dir + QStringLiteral("/zero.vrn")),
         QStringLiteral("Error while reading: “zero.vrn” is a device, not a file.")},
        {"a socket", dir + QStringLiteral("/socket.vrn"),
         QStringLiteral("Error while reading: “socket.vrn” is a socket, not a file.")},
    };
    const std::vector<const DokumentTab*> fresh = f.strip();
    ASSERT_EQ(fresh.size(), 1u);
    const size_t newSongBars = f.song().bars.size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(f.open(c.path), kWriterComes) << "the window waited";
        EXPECT_EQ(f.message(), c.message);
        f.expectUntouched(fresh, newSongBars);
    }
    EXPECT_FALSE(pipe.fed()) << "the pipe was opened";
    EXPECT_FALSE(scorePipe.fed()) << "the pipe was opened";
}

// A start that names such a path says so as the open dialog does, instead of starting with an
// untitled song without a word; the same path chosen in the open dialog afterwards gives the same
// message.
TEST(RefusedOpenFlow, WhatIsNoFileNamedAtTheStartIsToldAsTheOpenDialogTellsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Lieder")));
    const FedPipe pipe(dir.filePath(QStringLiteral("x.vrn")), kSongThroughAPipe, kWriterComes);
    linkTo(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.vrn")));
    struct Case {
        const char* name;
        QString argument;  // as typed, taken from the working folder
        QString message;
    };
    const Case cases[] = {
        {"a named pipe", QStringLiteral("x.vrn"), QStringLiteral("Fehler beim Lesen: „x.vrn“ ist eine benannte Pipe, keine Datei.")},
        {"a folder", QStringLiteral("Lieder"), QStringLiteral("Fehler beim Lesen: „Lieder“ ist ein Ordner, keine Datei.")},
        {"a link to /dev/zero", QStringLiteral("zero.vrn"),
         QStringLiteral("Fehler beim Lesen: „zero.vrn“ ist ein Gerät, keine Datei.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start as the program makes it: its arguments, and the host that answers for them.
        FakeScheduler hostClock;
        LocalFileOpenHost host(openableFilesFromArguments({QStringLiteral("varnel"), c.argument}, dir.path()), hostClock);
        HostFileOpen fromHost(&host);
        const auto begun = std::chrono::steady_clock::now();
        Flow f(AppLanguage::de, &fromHost);
        EXPECT_LT(std::chrono::steady_clock::now() - begun, kWriterComes) << "the window waited";
        EXPECT_EQ(f.message(), c.message);
        const std::vector<const DokumentTab*> fresh = f.strip();
        ASSERT_EQ(fresh.size(), 1u);
        const size_t newSongBars = f.song().bars.size();
        f.expectUntouched(fresh, newSongBars);

        EXPECT_LT(f.open(dir.filePath(c.argument)), kWriterComes) << "the window waited";
        EXPECT_EQ(f.message(), c.message);
        f.expectUntouched(fresh, newSongBars);
    }
    EXPECT_FALSE(pipe.fed()) << "the pipe was opened";
}

namespace {

// What the window shows of its songs at one moment: the tab strip as drawn (each tab's label and
// whether it is the one in front), the song of every page on the screen, and what the engine plays.
struct Shown {
    std::vector<std::pair<QString, bool>> strip;
    QStringList pages;
    bool playing = false;
    int stops = 0;
    bool loop = false;
    bool repeat = true;
    bool ownNotesAudio = true;
    bool chordAudio = true;
    bool ownNotesMuted = false;
    bool chordsMuted = false;

    friend bool operator==(const Shown&, const Shown&) = default;
};

void PrintTo(const Shown& s, std::ostream* os)
{
    *os << "strip [";
    for (const auto& [label, front] : s.strip)
        *os << label.toStdString() << (front ? "*" : "") << " ";
    *os << "] pages [" << s.pages.join(QStringLiteral(", ")).toStdString() << "] playing " << s.playing
        << " stops " << s.stops << " loop " << s.loop << " repeat " << s.repeat << " own notes "
        << s.ownNotesAudio << "/" << s.ownNotesMuted << " chords " << s.chordAudio << "/" << s.chordsMuted;
}

QByteArray songWith(const QString& title, const VrnEditorState& state)
{
    Song::Patch patch;
    patch.title = title;
    return VrnFile::encodeUtf8(Song().copyWith(patch), state);
}

// A song opened and playing in front, with its loop on and its own notes silent, as the file it came
// from keeps them.
struct PlayingFlow : Flow {
    PlayingFlow()
    {
        VrnEditorState state;
        state.loopEnabled = true;
        state.repeatPlayback = true;
        state.ownNotesAudioOn = false;
        open(write(QStringLiteral("front.vrn"), songWith(QStringLiteral("In front"), state)));
        key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        playing = shown();
        inFront = &this->state->aktiv();
    }

    Shown shown()
    {
        Shown s;
        DokumentTabLeiste* strip = view->tabBar();
        for (int i = 0; i < strip->knopfCount(); ++i)
            s.strip.emplace_back(strip->knopf(i)->label(), strip->knopf(i)->isActive());
        // The workspace declares no meta object of its own: it is told apart by its type.
        for (QWidget* w : window.findChildren<QWidget*>())
            if (const auto* ws = dynamic_cast<const QvWorkspace*>(w); ws && ws->isVisible() && ws->page())
                s.pages << static_cast<SheetPage*>(ws->page())->state().song().title;
        s.playing = engine->isPlaying();
        s.stops = engine->stops;
        s.loop = engine->loopEnabled();
        s.repeat = engine->repeatPlayback();
        s.ownNotesAudio = settings.settings().ownNotesAudioOn;
        s.chordAudio = settings.settings().autoChordOn;
        s.ownNotesMuted = engine->ownNotesMuted;
        s.chordsMuted = engine->chordsMuted;
        return s;
    }
    // A file chosen in the open dialog, and what the window shows right after the choice and after
    // each frame from then on, until it has settled.
    std::vector<Shown> openFrameByFrame(const QString& path)
    {
        key(Qt::Key_O, Qt::ControlModifier);
        std::vector<Shown> seen{shown()};
        files.openAnswer.complete(path);
        seen.push_back(shown());
        for (int frame = 0; frame < 8; ++frame) {
            clock.advance(std::chrono::milliseconds(16));
            QApplication::processEvents();
            seen.push_back(shown());
        }
        settle();
        seen.push_back(shown());
        return seen;
    }

    Shown playing;
    const DokumentTab* inFront = nullptr;
};

}  // namespace

// A file refused while a song plays in front, seen frame by frame: nothing of a tab shows, and the
// song in front plays on as it was, with its transport and its audio.
TEST(RefusedOpenFlow, ASongPlayingInFrontPlaysOnThroughARefusedOpen)
{
    PlayingFlow f;
    ASSERT_EQ(f.playing.strip, (std::vector<std::pair<QString, bool>>{{QStringLiteral("In front"), true}}));
    ASSERT_EQ(f.playing.pages, QStringList{QStringLiteral("In front")});
    ASSERT_TRUE(f.playing.playing);
    ASSERT_TRUE(f.playing.loop);
    ASSERT_FALSE(f.playing.ownNotesAudio);
    ASSERT_TRUE(f.playing.ownNotesMuted);

    struct Case {
        const char* name;
        QString path;
        QString message;
    };
    const QByteArray good = songWith(QStringLiteral("Good"), {});
    const Case refused[] = {
        {"a song file cut off", f.write(QStringLiteral("cut.vrn"), good.chopped(4)),
         QStringLiteral("“cut.vrn” is damaged: it ends early.")},
        {"a MusicXML file that is none", f.write(QStringLiteral("broken.musicxml"), "<score-partwise"), {}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const std::vector<Shown> seen = f.openFrameByFrame(c.path);
        for (size_t step = 0; step < seen.size(); ++step)
            EXPECT_EQ(seen[step], f.playing) << "step " << step;
        EXPECT_EQ(&f.state->aktiv(), f.inFront);
        EXPECT_EQ(f.state->aktiv().songInfoBus.filePath(), f.docs.filePath(QStringLiteral("front.vrn")));
        EXPECT_FALSE(f.state->aktiv().songInfoBus.dirty());
        EXPECT_TRUE(f.state->incomingTabs().empty());
        EXPECT_FALSE(f.message().isEmpty());
        if (!c.message.isEmpty())
            EXPECT_EQ(f.message(), c.message);
    }
}

// A good file opened while a song plays in front, seen frame by frame: it comes in a new tab in
// front with its own song from the first frame the tab shows, the song in front stopped as a switch
// of tabs stops it; the new tab has a new song's audio and the file's transport and chords.
TEST(RefusedOpenFlow, AGoodFileOpenedWhileASongPlaysComesInANewTabInFront)
{
    PlayingFlow f;
    ASSERT_TRUE(f.playing.playing);
    VrnEditorState taken;
    taken.loopEnabled = false;
    taken.repeatPlayback = false;
    taken.autoChordOn = false;
    const std::vector<Shown> seen =
        f.openFrameByFrame(f.write(QStringLiteral("taken.vrn"), songWith(QStringLiteral("Taken"), taken)));
    Shown opened = f.playing;
    opened.strip = {{QStringLiteral("In front"), false}, {QStringLiteral("Taken"), true}};
    opened.pages = {QStringLiteral("Taken")};
    opened.playing = false;
    opened.stops = f.playing.stops + 1;
    opened.loop = false;
    opened.repeat = false;
    opened.ownNotesAudio = true;
    opened.ownNotesMuted = false;
    opened.chordAudio = false;
    opened.chordsMuted = true;
    bool came = false;
    for (size_t step = 0; step < seen.size(); ++step) {
        came = came || seen[step] == opened;
        EXPECT_EQ(seen[step], came ? opened : f.playing) << "step " << step;
    }
    EXPECT_TRUE(came);
    EXPECT_EQ(f.state->aktiv().songInfoBus.filePath(), f.docs.filePath(QStringLiteral("taken.vrn")));

    // Back to the first song: it kept its transport.
    f.shortcut(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(&f.state->aktiv(), f.inFront);
    EXPECT_TRUE(f.engine->loopEnabled());
    EXPECT_TRUE(f.engine->repeatPlayback());
}

}  // namespace refused_open_flow_test
