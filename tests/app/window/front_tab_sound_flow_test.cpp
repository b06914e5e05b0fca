#include "main_window_rig.h"

#include "app/menu/menu_bar.h"
#include "app/menu/menu_trigger.h"
#include "app/sheet/sheet_page.h"
#include "app/window/dokument_tab_leiste.h"
#include "audio/playback_events.h"
#include "i18n/qv_strings.h"
#include "model/vrn_file.h"
#include "sheet/paint/bar_element.h"
#include "support/bundled_fonts.h"
#include "support/midi_file_notes.h"
#include "support/qstring_printer.h"
#include "support/song_form_builder.h"
#include "widgets/popup_overlay.h"

#include <QByteArray>
#include <QFile>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// With two songs open, what Space plays and what the WAV and MIDI exports write is the song of the
// tab in front, however it came there: a click on its tab after another song opened into a new tab,
// or a file a second start of the program handed over into a new tab. The song in front is checked
// after every step, in the real window with the program's own engine on stand-in synthesizers.
namespace front_tab_sound_flow_test {

namespace {

// Four bars at 120 BPM whose first two are played three times: C F | C F | C F | G C.
Song ownSong()
{
    Song::Patch patch;
    patch.title = QStringLiteral("Own song");
    patch.tempoBpm = 120;
    return song_form_test::formSong("|:+c=C c=F+:|3 c=G c=C").copyWith(patch);
}

// A chord's lowest key by name, as the sheet spells the chords of these songs.
QString keyName(int key)
{
    static const char* const names[] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    return QString::fromLatin1(names[key % 12]);
}

// The lowest key struck at each moment, one chord each, by name in time order.
struct ChordsStruck {
    std::map<std::int64_t, int> lowest;

    void strike(std::int64_t at, int key)
    {
        auto [it, fresh] = lowest.try_emplace(at, key);
        if (!fresh)
            it->second = std::min(it->second, key);
    }
    QString names() const
    {
        QStringList out;
        for (const auto& [at, key] : lowest)
            out << keyName(key);
        return out.join(u' ');
    }
};

// What a MIDI file holds: its track name, its tempo, the lowest key of every chord struck (channel
// 0, in time order), and the tick of its last note-off.
struct MidiHeard {
    QString name;
    std::uint32_t microsPerQuarter = 0;
    ChordsStruck chords;
    std::int64_t lastOff = -1;
};

MidiHeard readMidi(const QByteArray& file)
{
    const midi_file::Heard read = midi_file::read(file);
    MidiHeard heard{read.name, read.microsPerQuarter, {}, read.lastOff};
    for (const midi_file::Strike& s : read.strikes)
        if (s.channel == 0)
            heard.chords.strike(s.tick, s.key);
    return heard;
}

struct Flow : MainWindowRig {
    Flow() : MainWindowRig(AppLanguage::en, nullptr, nullptr, true)
    {
        QFile f(ownPath);
        if (!f.open(QIODevice::WriteOnly) || f.write(VrnFile::encodeUtf8(ownSong(), {})) < 0)
            ADD_FAILURE() << "cannot write the song file";
    }

    SheetPage& page() { return *static_cast<SheetPage*>(activePage()); }
    // The song in front: its title and how many bars it has, and how many tabs are open.
    QString songNow()
    {
        const Song& s = page().state().song();
        return QStringLiteral("%1, %2 bars, tabs: %3").arg(s.title).arg(s.bars.size()).arg(state->tabs().size());
    }

    QPoint inWindow(QWidget* w, QPoint at) { return w->mapTo(&window, at); }
    void click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(window.windowHandle(), button, {}, inWindow(w, at));
        settle();
    }
    void clickRow(QvPopupOverlay* o, const QString& label)
    {
        const auto& rows = o->config().entries;
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[std::size_t(i)].label == label)
                return click(o, o->rowRect(i).center().toPoint());
        ADD_FAILURE() << "no row " << label.toStdString();
    }
    // File ▸ the submenu ▸ its row.
    void fileMenu(const QString& submenu, const QString& row)
    {
        QWidget* file = view->menuBar()->trigger(MenuBarMenu::file);
        click(file, file->rect().center());
        QvPopupOverlay* menu = popup();
        ASSERT_NE(menu, nullptr);
        clickRow(menu, submenu);
        ASSERT_NE(menu->submenu(), nullptr);
        clickRow(menu->submenu(), row);
    }
    void openExample() { fileMenu(en.fileExampleSongs(), QStringLiteral("Amazing Grace")); }
    // A right click low in the bar selects it; Escape leaves its menu and keeps the bar selected.
    void selectBar(int bar)
    {
        const QRectF box = page().toWidget(page().page().barElement(bar)->geometry().rect);
        click(&page(), QPointF(box.center().x(), box.bottom() - 6.0).toPoint(), Qt::RightButton);
        key(Qt::Key_Escape);
    }
    void clickTab(int index)
    {
        DokumentTabKnopf* tab = view->tabBar()->knopf(index);
        click(tab, QPoint(12, tab->height() / 2));
    }
    // File > Open (Ctrl+O), the own song chosen.
    void openOwnSong()
    {
        key(Qt::Key_O, Qt::ControlModifier);
        files.openAnswer.complete(ownPath);
        settle();
    }
    // A later start of the program named the own song's file, and the host handed it over.
    void secondStart()
    {
        fileOpen.open(ownPath);
        settle();
    }

    // Space, and what the engine then plays: the lowest key of every chord in playing order, the bars
    // in that order, and the beats from the first chord struck to the last released. Space again stops.
    struct Played {
        ChordsStruck chords;
        std::vector<int> order;
        double beats = 0.0;
    };
    Played playAndStop()
    {
        key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        Played played;
        EXPECT_TRUE(ownEngine->isPlaying());
        const playback::Timeline& t = ownEngine->timeline();
        played.order = t.playbackOrder.value_or(std::vector<int>{});
        std::optional<std::int64_t> first;
        std::int64_t last = 0;
        for (const playback::SeqEvent& e : t.events) {
            if (e.channel != playback::kChordChannel)
                continue;
            if (e.on) {
                played.chords.strike(e.frame, e.key);
                first = first ? std::min(*first, e.frame) : e.frame;
            } else {
                last = std::max(last, e.frame);
            }
        }
        played.beats = first ? double(last - *first) / (playback::kSampleRate * t.secondsPerBeat) : 0.0;
        key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        EXPECT_FALSE(ownEngine->isPlaying());
        return played;
    }
    // File ▸ Export ▸ the format, the proposed name taken in the documents folder; the name proposed
    // and the bytes written.
    std::pair<QString, QByteArray> exportAs(const QString& row, const QString& extension)
    {
        const size_t asked = files.saveRequests.size();
        fileMenu(en.fileExport(), row);
        // The WAV is rendered in steps before the save dialog comes.
        for (int step = 0; step < 50 && files.saveRequests.size() == asked; ++step)
            settle();
        if (files.saveRequests.size() == asked) {
            ADD_FAILURE() << "no save dialog";
            return {};
        }
        const QString proposed = files.saveRequests.back().proposal;
        files.saveAnswer.complete(docs.filePath(QStringLiteral("export")));
        settle();
        QFile f(docs.filePath(QStringLiteral("export.") + extension));
        QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        f.close();
        f.remove();
        return {proposed, bytes};
    }

    QvStrings en{AppLanguage::en};
    const QString ownPath = docs.filePath(QStringLiteral("own.vrn"));
};

// The bars are clicked where the sheet draws them with the program's fonts.
class FrontTabSoundFlow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }
};

}  // namespace

TEST_F(FrontTabSoundFlow, SpaceAndTheAudioExportsTakeTheSongOfTheTabInFront)
{
    struct Step {
        const char* name;
        std::function<void(Flow&)> act;
        QString songAfter;
    };
    struct Sequence {
        const char* name;
        std::vector<Step> steps;
    };
    const QString own = QStringLiteral("Own song, 4 bars, tabs: %1");
    const QString grace = QStringLiteral("Amazing Grace, 16 bars, tabs: %1");
    const Sequence sequences[] = {
        {"an example opened into a new tab, then the first tab clicked",
         {{"File > Open the own song", [](Flow& f) { f.openOwnSong(); }, own.arg(1)},
          {"File > Example Songs > Amazing Grace", [](Flow& f) { f.openExample(); }, grace.arg(2)},
          {"bar 5 of Amazing Grace selected", [](Flow& f) { f.selectBar(4); }, grace.arg(2)},
          {"the first tab clicked", [](Flow& f) { f.clickTab(0); }, own.arg(2)}}},
        {"a second start's file handed into a new tab",
         {{"File > Example Songs > Amazing Grace", [](Flow& f) { f.openExample(); }, grace.arg(1)},
          {"bar 5 of Amazing Grace selected", [](Flow& f) { f.selectBar(4); }, grace.arg(1)},
          {"the own song handed over by a second start", [](Flow& f) { f.secondStart(); }, own.arg(2)}}},
        {"a second start's file that is open in the tab behind",
         {{"File > Open the own song", [](Flow& f) { f.openOwnSong(); }, own.arg(1)},
          {"File > Example Songs > Amazing Grace", [](Flow& f) { f.openExample(); }, grace.arg(2)},
          {"bar 5 of Amazing Grace selected", [](Flow& f) { f.selectBar(4); }, grace.arg(2)},
          {"the own song handed over by a second start", [](Flow& f) { f.secondStart(); }, own.arg(2)}}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        Flow f;
        for (const Step& step : sequence.steps) {
            SCOPED_TRACE(step.name);
            step.act(f);
            ASSERT_EQ(f.songNow(), step.songAfter);
        }

        // Bars 1 and 2 three times, then bars 3 and 4: 32 beats.
        const Flow::Played played = f.playAndStop();
        EXPECT_EQ(played.chords.names(), QStringLiteral("C F C F C F G C"));
        EXPECT_EQ(played.order, (std::vector<int>{0, 1, 0, 1, 0, 1, 2, 3}));
        EXPECT_DOUBLE_EQ(played.beats, 32.0);
        EXPECT_EQ(f.songNow(), own.arg(2));

        // Once through in stored order: 16 beats of 960 ticks, 500,000 µs a quarter at 120 BPM.
        const auto [midiName, midi] = f.exportAs(f.en.fileExportMidi(), QStringLiteral("mid"));
        EXPECT_EQ(midiName, QStringLiteral("Own song.mid"));
        const MidiHeard heard = readMidi(midi);
        EXPECT_EQ(heard.name, QStringLiteral("Own song"));
        EXPECT_EQ(heard.microsPerQuarter, 500000u);
        EXPECT_EQ(heard.chords.names(), QStringLiteral("C F G C"));
        EXPECT_EQ(heard.lastOff, 16 * 960);
        EXPECT_EQ(f.songNow(), own.arg(2));

        // The last chord ends at beat 16, frame 352,800; blocks of 512 frames start while below
        // 352,800 + 88,200 = 441,000: 862 blocks, 441,344 frames, 882,688 bytes after the header.
        const auto [wavName, wav] = f.exportAs(f.en.fileExportAudio(), QStringLiteral("wav"));
        EXPECT_EQ(wavName, QStringLiteral("Own song.wav"));
        ASSERT_GE(wav.size(), 44);
        EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 40), 882688u);
        EXPECT_EQ(wav.size(), 44 + 882688);
        EXPECT_EQ(f.songNow(), own.arg(2));
    }
}

}  // namespace front_tab_sound_flow_test
