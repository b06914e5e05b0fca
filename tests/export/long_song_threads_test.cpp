#include "export/print_sheet.h"

#include "base/background_work.h"
#include "base/fake_text_metrics.h"
#include "io/preset_store.h"
#include "model/vrn_file.h"
#include "settings/fake_preferences_store.h"
#include "sheet/layout/sheet_layout.h"
#include "sheet/state/page_sheet_fixture.h"
#include "shell/document_services.h"
#include "shell/fake_document_ports.h"
#include "shell/fake_ports.h"
#include "shell/preset_bus.h"
#include "shell/recent_files_controller.h"
#include "shell/song_io_bus.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

// A long song with the program's threads at work, as a musician goes through it: edited, its crash
// backup's text made on the program's pool while the sheet is scrolled through and edited further,
// saved, and printed with the PDF's own threads. Run by the test program of the threads too, under
// ThreadSanitizer.
namespace long_song_threads_test {

using namespace sheet_test;
using namespace std::chrono_literals;

namespace {

// Every bar with two chords, four notes and a verse.
SongPtr longSong(int bars)
{
    Song song;
    song.title = QStringLiteral("Long Song");
    for (int i = 0; i < bars; ++i) {
        Bar bar;
        bar.chordBars = {chordAt(0, 2, QStringLiteral("Am7")), chordAt(2, 2, QStringLiteral("D7"))};
        for (int n = 0; n < 4; ++n)
            bar.notes.push_back(Note{.startBeat = double(n), .lengthBeats = 1.0, .pitchMidi = 60 + (i + n) % 12});
        bar.lyrics = QStringLiteral("la la");
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    return std::make_shared<const Song>(std::move(song));
}

QStringList chordNames(const Song& song)
{
    QStringList names;
    for (size_t b = 0; b < song.bars.size(); ++b)
        for (const ChordBar& chord : song.bars[b]->chordBars)
            names << chord.chord;
    return names;
}

class LongSongThreads : public PageSheetFixture {
protected:
    // The page goes before the services it was given.
    ~LongSongThreads() override
    {
        if (page)
            page->dispose();
        page.reset();
    }

    PageSheetState& begin(SongPtr song)
    {
        SheetServices all = services();
        all.documents = &docs;
        page = std::make_unique<PageSheetState>(config(), all);
        page->initState();
        page->setSong(std::move(song));
        scheduler.flush();
        return *page;
    }

    void setChord(int bar, const QString& chord)
    {
        page->updateBar(bar, page->song().bars[size_t(bar)]->copyShared(
                                 {.chordBars = std::vector{chordAt(0, 4, chord)}}));
    }

    QTemporaryDir dir;
    ThreadPoolWork pool;
    FakeFileDialogs files;
    FakeDocumentDialogs questions;
    FakeDialogs dialogs;
    FakeBackupStore store;
    FakePreferencesStore prefs;
    PresetStore presets{dir.filePath(QStringLiteral("presets")), dir.filePath(QStringLiteral("factory.vrn"))};
    DocumentServices docs{&files, &questions, &dialogs, &store, &presets, &pool};
    const FakeTextMetrics metrics;
};

}  // namespace

TEST_F(LongSongThreads, BackedUpWhileScrolledAndEditedThenSavedAndPrinted)
{
    begin(longSong(2000));
    setChord(0, QStringLiteral("G7"));
    ASSERT_TRUE(tab.songInfoBus.dirty());

    // The backup's tick: its text is made on the pool from the song of the tick.
    scheduler.advance(2min);
    const SongPtr atTick = page->songPtr();
    // Meanwhile the sheet is scrolled through from its top, each line and its bars laid out as they
    // come into view, and edited and undone on the way.
    const SheetLayout screen(page->songPtr(), settings.settings(), false, metrics);
    int seen = 0;
    for (int l = 0; l < screen.lineCount(); ++l) {
        const LineGeometry& line = screen.line(l);
        for (int b = line.firstBar; b < line.firstBar + line.barCount; ++b)
            seen += screen.bar(b) ? 1 : 0;
        if (l % 50 == 49) {
            setChord(l, QStringLiteral("D%1").arg(l));
            if (l % 100 == 99)
                page->undo();
        }
    }
    EXPECT_EQ(seen, 2000);
    while (store.calls.empty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const Song backedUp = VrnFile::decode(store.calls[0].text);
    EXPECT_EQ(chordNames(backedUp), chordNames(*atTick)) << "the backup holds the song of its tick, whole";

    // Saved under a name, and read back as it is now.
    tab.songIoBus.requestSaveAs();
    const QString path = dir.filePath(QStringLiteral("Long Song.vrn"));
    files.saveAnswer.complete(path);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(chordNames(VrnFile::decodeUtf8(saved.readAll())), chordNames(page->song()));
    EXPECT_FALSE(tab.songInfoBus.dirty());

    // Printed: the pages painted here, the document written on its thread, the pictures encoded on
    // the encoders' threads.
    const PrintSheet sheet(page->songPtr(), settings.settings(), metrics);
    const std::optional<QByteArray> pdf = PdfExporter::build(sheet.request(std::nullopt, std::nullopt), &sheet.page());
    ASSERT_TRUE(pdf);
    EXPECT_TRUE(pdf->startsWith("%PDF"));
}

}  // namespace long_song_threads_test
