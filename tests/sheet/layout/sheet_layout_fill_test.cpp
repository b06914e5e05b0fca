#include "sheet/layout/sheet_layout.h"

#include "base/fake_text_metrics.h"
#include "io/musicxml_import.h"
#include "model/bar.h"
#include "model/note.h"
#include "model/song_lines.h"
#include "model/vrn_file.h"
#include "model/volta.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace sheet_layout_fill_test {

namespace {

// The song the layout benchmark lays out: two chords, a melody and two verses in every bar, a
// repeat's end every 16 bars.
std::shared_ptr<const Song> benchSong(int bars)
{
    static const std::array<const char*, 8> kChords = {"Cmaj7", "A7b9", "Dm7", "G7", "Ebmaj7", "F#m7b5", "B7", "Em"};
    Song song;
    song.keySigFlats = 1;
    for (int index = 0; index < bars; ++index) {
        Bar bar;
        const int t = index % 5;
        for (int i = 0; i < 4; ++i)
            bar.notes.push_back(Note{.startBeat = double(i), .lengthBeats = 1.0, .pitchMidi = 64 + t + i});
        bar.chordBars.push_back(ChordBar{.startBeat = 0.0, .lengthBeats = 2.0, .chord = kChords[size_t(index % 8)]});
        bar.chordBars.push_back(
            ChordBar{.startBeat = 2.0, .lengthBeats = 2.0, .chord = kChords[size_t((index + 3) % 8)]});
        bar.lyrics = QStringLiteral("la la la");
        bar.moreVerses = {QStringLiteral("lo lo lo")};
        if (index % 16 == 15)
            bar.endBarline = Barline::repeatEnd;
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    return std::make_shared<const Song>(std::move(song));
}

// Bars that change what a line and its bars look like, spread over many blocks of lines: metres,
// hidden bars, a multi-bar rest, labels, marks, jumps, barlines, looks, line breaks and endings.
std::shared_ptr<const Song> variedSong()
{
    Song song;
    for (int i = 0; i < 700; ++i) {
        Bar bar;
        bar.chordBars.push_back(ChordBar{.startBeat = 0.0, .lengthBeats = i % 7 == 0 ? 6.0 : 4.0, .chord = "C7"});
        if (i % 3 == 0)
            bar.notes.push_back(Note{.startBeat = double(i % 4), .lengthBeats = 0.5, .pitchMidi = 60 + i % 12});
        if (i % 41 == 5) {
            bar.timeSigNum = 3;
            bar.timeSigDen = 4;
        }
        if (i % 83 == 40) {
            bar.timeSigNum = 4;
            bar.timeSigDen = 4;
        }
        bar.hidden = i % 97 == 11;
        if (i % 53 == 20)
            bar.sectionLabel = QStringLiteral("B");
        bar.segnoMarker = i % 61 == 7;
        if (i % 71 == 30)
            bar.jumpInstruction = JumpInstruction::dsAlCoda;
        static const std::array<Barline, 6> kEnds = {Barline::repeatStart, Barline::repeatEnd, Barline::repeatBoth,
                                                     Barline::doubleBarline, Barline::finalDouble, Barline::finalThin};
        if (i % 9 == 8)
            bar.endBarline = kEnds[size_t(i / 9 % kEnds.size())];
        bar.leadingRepeat = i % 89 == 0;
        if (i % 31 == 4)
            bar.modus = BarModus::modeB;
        if (i % 47 == 10)
            bar.modus = BarModus::modeA;
        if (i % 37 == 6)
            bar.slashes = BarSlashes::on;
        if (i % 43 == 9)
            bar.showNotation = BarShowNotation::on;
        bar.breakAfter = i % 67 == 66;
        if (i % 29 == 3)
            bar.lyrics = QStringLiteral("la");
        if (i == 300)
            bar.multiRestCount = 3;
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    song.voltaPairs = {VoltaPair(130, 131, 132, 133), VoltaPair(510, 511, 512, 512)};
    return std::make_shared<const Song>(std::move(song));
}

// The example songs and the test files' songs, by name.
std::vector<std::pair<std::string, std::shared_ptr<const Song>>> fileSongs()
{
    std::vector<std::pair<std::string, std::shared_ptr<const Song>>> songs;
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QDir examples(qEnvironmentVariable("VARNEL_ASSET_DIR") + QStringLiteral("/examples"));
    const QDir data(qEnvironmentVariable("VARNEL_TEST_DATA_DIR"));
    QStringList vrn;
    for (const QString& name : examples.entryList({QStringLiteral("*.vrn")}, QDir::Files, QDir::Name))
        vrn << examples.filePath(name);
    vrn << data.filePath(QStringLiteral("print/foot_of_pages.vrn"));
    for (const QString& path : vrn)
        songs.emplace_back(QFileInfo(path).fileName().toStdString(),
                           std::make_shared<const Song>(VrnFile::decodeUtf8(read(path))));
    for (const char* name : {"musicxml/lead_sheet.musicxml", "musicxml/chord_kinds.musicxml"})
        songs.emplace_back(name, std::make_shared<const Song>(
                                     MusicXmlImport::decode(read(data.filePath(QString::fromLatin1(name))))));
    return songs;
}

struct Sheet {
    const char* name;
    bool print;
    AppSettings settings;
};

std::vector<Sheet> sheets()
{
    AppSettings modeB = AppSettings::defaults();
    modeB.globalModus = SongModus::modeB;
    AppSettings notes = AppSettings::defaults();
    notes.showNotationInModeA = true;
    return {{"screen", false, AppSettings::defaults()},
            {"screen, mode B", false, modeB},
            {"screen, notes in mode A", false, notes},
            {"print", true, AppSettings::defaults()}};
}

// Where the lines lie, as found before any line is worked out, equals where the lines worked out at
// once lie.
void expectPlacedAsAtOnce(const SheetLayout& asRead, const SheetLayout& atOnce)
{
    ASSERT_EQ(asRead.lineCount(), atOnce.lineCount());
    for (int l = -1; l <= atOnce.lineCount() + 1; ++l)
        ASSERT_EQ(asRead.lineTopY(l), atOnce.lineTopY(l)) << "line " << l;
    for (int l = 0; l < atOnce.lineCount(); l += 7) {
        const double y = atOnce.line(l).top + 30.0;
        ASSERT_EQ(asRead.linesBetween(y, y + 900.0, 5.0), atOnce.linesBetween(y, y + 900.0, 5.0)) << "line " << l;
    }
    EXPECT_EQ(asRead.heightPx(), atOnce.heightPx());
    ASSERT_EQ(asRead.headBar().has_value(), atOnce.headBar().has_value());
    if (atOnce.headBar())
        EXPECT_EQ(asRead.headBar()->box, atOnce.headBar()->box);
}

// Every line and bar of the layout equals the one worked out with its lines.
void expectAsAtOnce(const SheetLayout& asRead, const SheetLayout& atOnce)
{
    ASSERT_EQ(asRead.lineCount(), atOnce.lineCount());
    ASSERT_EQ(asRead.barCount(), atOnce.barCount());
    for (int l = 0; l < atOnce.lineCount(); ++l)
        ASSERT_TRUE(asRead.line(l) == atOnce.line(l)) << "line " << l;
    for (int b = 0; b < atOnce.barCount(); ++b) {
        ASSERT_NE(asRead.bar(b), nullptr) << "bar " << b;
        ASSERT_TRUE(*asRead.bar(b) == *atOnce.bar(b)) << "bar " << b;
    }
    EXPECT_EQ(asRead.bar(-1), nullptr);
    EXPECT_EQ(asRead.bar(atOnce.barCount()), nullptr);
    EXPECT_EQ(asRead.heightPx(), atOnce.heightPx());
}

}  // namespace

// The lines and bars worked out when first read, in any order, are those worked out at once, for
// the benchmark's songs, a song that changes every look a bar can take, the example songs and the
// test files' songs, on screen and in print; the lines are found by height before any is worked out.
TEST(SheetLayoutWhenRead, EqualsTheLinesAndBarsWorkedOutAtOnce)
{
    const FakeTextMetrics metrics;
    auto songs = fileSongs();
    ASSERT_GE(songs.size(), 4u) << "the example songs are missing";
    songs.emplace_back("benchmark song of 500 bars", benchSong(500));
    songs.emplace_back("benchmark song of 5,000 bars", benchSong(5000));
    songs.emplace_back("varied song", variedSong());
    for (const auto& [name, song] : songs) {
        ASSERT_GT(song->bars.size(), 0u) << name;
        for (const Sheet& sheet : sheets()) {
            SCOPED_TRACE(name + ", " + sheet.name);
            const SheetLayout atOnce(song, sheet.settings, sheet.print, metrics, {}, SheetLayout::Fill::atOnce);
            const SheetLayout asRead(song, sheet.settings, sheet.print, metrics);
            expectPlacedAsAtOnce(asRead, atOnce);
            // The last line first, then a bar in the middle: blocks are worked out out of order.
            ASSERT_TRUE(asRead.line(asRead.lineCount() - 1) == atOnce.line(atOnce.lineCount() - 1));
            ASSERT_NE(asRead.bar(asRead.barCount() / 2), nullptr);
            expectAsAtOnce(asRead, atOnce);
        }
    }
}

// A layout made from the layout before an edit equals the edited song's layout worked out at once,
// whether the blocks it takes over and the blocks it copies had their lines and bars worked out or not.
TEST(SheetLayoutWhenRead, EditsTakeOverBlocksWorkedOutOrNot)
{
    const FakeTextMetrics metrics;
    const auto song = variedSong();
    const auto editAt = [&](int bar, const Bar::Patch& patch) {
        Song edited = *song;
        edited.bars.set(size_t(bar), edited.bars[size_t(bar)]->copyShared(patch));
        auto after = std::make_shared<const Song>(std::move(edited));
        carryLineIndex(*song, *after);
        return after;
    };
    const struct {
        const char* name;
        std::shared_ptr<const Song> after;
    } edits[] = {
        {"a chord in the middle", editAt(350, {.chordBars = std::vector<ChordBar>{{.lengthBeats = 4.0, .chord = "F"}}})},
        {"a verse that makes the lines below move", editAt(200, {.lyrics = QStringLiteral("la"),
                                                                 .moreVerses = std::vector<QString>{"lo", "li"}})},
        {"3/4 from the first bar on", editAt(0, {.timeSigNumerator = 3, .timeSigDenominator = 4})},
        {"a label on the first bar lowers the header", editAt(0, {.sectionLabel = QStringLiteral("A")})},
        {"a jump text added", editAt(420, {.jumpInstruction = JumpInstruction::dc})},
    };
    for (const Sheet& sheet : sheets()) {
        // A layout worked out at once depends on nothing but its song and sheet: one for every read
        // compared with it.
        const SheetLayout songAtOnce(song, sheet.settings, sheet.print, metrics, {}, SheetLayout::Fill::atOnce);
        for (const auto& edit : edits) {
            const SheetLayout atOnce(edit.after, sheet.settings, sheet.print, metrics, {}, SheetLayout::Fill::atOnce);
            // Before the edit: none read, the edited block read, every block read.
            for (const int read : {0, 1, 2}) {
                SCOPED_TRACE(std::string(sheet.name) + ", " + edit.name + ", read before: " + std::to_string(read));
                const SheetLayout before(song, sheet.settings, sheet.print, metrics);
                if (read == 1)
                    before.bar(350);
                for (int b = 0; read == 2 && b < before.barCount(); ++b)
                    before.bar(b);
                const SheetLayout made(before, edit.after, sheet.settings, sheet.print, metrics);
                expectPlacedAsAtOnce(made, atOnce);
                expectAsAtOnce(made, atOnce);
                // The layout before still answers for its own song.
                expectAsAtOnce(before, songAtOnce);
            }
        }
    }
}

// Threads reading the same layout's lines and bars at once, as painting and an export may, all read
// those worked out at once.
TEST(SheetLayoutWhenRead, ThreadsReadingAtOnceReadTheSameLinesAndBars)
{
    const FakeTextMetrics metrics;
    AppSettings modeB = AppSettings::defaults();
    modeB.globalModus = SongModus::modeB;
    const auto song = benchSong(3000);
    const SheetLayout atOnce(song, modeB, false, metrics, {}, SheetLayout::Fill::atOnce);
    const SheetLayout asRead(song, modeB, false, metrics);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Each thread walks the bars from another place, so they meet in blocks still to be worked out.
            const int n = asRead.barCount();
            for (int k = 0; k < n; ++k) {
                const int b = (k + t * n / 4) % n;
                if (!(*asRead.bar(b) == *atOnce.bar(b)) || !(asRead.line(atOnce.bar(b)->line) == atOnce.line(atOnce.bar(b)->line)))
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace sheet_layout_fill_test
