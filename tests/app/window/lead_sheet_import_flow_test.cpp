#include "main_window_rig.h"

#include "app/sheet/sheet_page.h"
#include "i18n/qv_strings.h"
#include "support/midi_file_notes.h"
#include "support/qstring_printer.h"
#include "widgets/message_bar.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

// Lead sheets as other notation programs write them, imported with File ▸ Import ▸ MusicXML through
// the real window: a tune that starts with a pickup, a tempo given as a metronome mark in another
// beat than the quarter, and a compound time signature; and of each kind of music a lead sheet has no
// place for, a tune that holds it. The song is checked for what a musician reads beside the source
// (the first and the last bar, the time signature and the tempo), a pickup song's MIDI export for when
// its first note sounds, and the message bar for what the import could not keep.
namespace lead_sheet_import_flow_test {

namespace {

struct Flow : MainWindowRig {
    explicit Flow(AppLanguage language = AppLanguage::en)
        : MainWindowRig(language, nullptr, nullptr, true), texts(language)
    {
    }

    const Song& song() { return static_cast<SheetPage*>(activePage())->state().song(); }
    QString message() { return view->messageBar()->isVisible() ? view->messageBar()->text() : QString(); }

    void importFile(const QString& path)
    {
        chooseInMenuBar(MenuBarMenu::file, texts.fileImport(), texts.fileImportMusicXml());
        files.openAnswer.complete(path);
        settle();
    }
    // File ▸ Export ▸ MIDI, written into the documents folder; the bytes written.
    QByteArray exportMidi()
    {
        chooseInMenuBar(MenuBarMenu::file, en.fileExport(), en.fileExportMidi());
        files.saveAnswer.complete(docs.filePath(QStringLiteral("export")));
        settle();
        QFile f(docs.filePath(QStringLiteral("export.mid")));
        QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        f.close();
        f.remove();
        return bytes;
    }

    QvStrings texts;
    QvStrings en{AppLanguage::en};
};

QString fixture(const char* name)
{
    return QDir(qEnvironmentVariable("VARNEL_TEST_DATA_DIR"))
        .filePath(QStringLiteral("musicxml/%1.musicxml").arg(QString::fromLatin1(name)));
}

// A bar as "start-length:pitch" for each note and "chord@start+length" for each chord.
QString barInWords(const Bar& bar)
{
    QStringList words;
    for (const Note& n : bar.notes)
        words << QStringLiteral("%1-%2:%3")
                     .arg(n.startBeat)
                     .arg(n.lengthBeats)
                     .arg(n.isRest ? QStringLiteral("r") : QString::number(n.pitchMidi.value_or(-1)));
    for (const ChordBar& c : bar.chordBars)
        words << QStringLiteral("%1@%2+%3").arg(c.chord).arg(c.startBeat).arg(c.lengthBeats);
    return words.join(u' ');
}

// The title, time signature and tempo, how many bars, then the first bar and, of a longer song, the last.
QString songInWords(const Song& s)
{
    QString words = QStringLiteral("%1 %2/%3 at %4, %5 bars")
                        .arg(s.title)
                        .arg(s.timeSigNumerator)
                        .arg(s.timeSigDenominator)
                        .arg(s.tempoBpm)
                        .arg(s.bars.size());
    if (!s.bars.empty())
        words += QStringLiteral(" | ") + barInWords(*s.bars.front());
    if (s.bars.size() > 1)
        words += QStringLiteral(" | last: ") + barInWords(*s.bars.back());
    return words;
}

}  // namespace

TEST(LeadSheetImportFlow, APickupTheBeatOfAMetronomeMarkAndACompoundSignatureComeInAsWritten)
{
    struct Case {
        const char* file;
        QString song;     // in front after the import
        QString refusal{};  // the message bar's, for a file refused
        // A pickup song's MIDI export: the ticks of the first melody key and the first chord key.
        std::optional<std::int64_t> firstMelodyTick{};
        std::optional<std::int64_t> firstChordTick{};
    };
    // The song in front when a file is refused, still in front after it.
    const QString fiveEighths = QStringLiteral("Three Plus Two 5/8 at 120, 1 bars | 0-0.5:69 0.5-0.5:71 1-0.5:72 "
                                               "1.5-0.5:74 2-0.5:76 Am@0+1.5 Em@1.5+1");
    const Case cases[] = {
        // The two eighths on the fourth beat, the rest before them; a 4/4 bar is 3,840 ticks.
        {"pickup_two_eighths",
         QStringLiteral("Pickup in Four 4/4 at 120, 3 bars | 3-0.5:67 3.5-0.5:69 | last: 0-4:74 G7@0+4"), {}, 3 * 960,
         4 * 960},
        // The quarter on the third beat; the last bar of two beats, which completes it, keeps its downbeat.
        {"pickup_one_quarter", QStringLiteral("Pickup in Three 3/4 at 120, 3 bars | 2-1:62 | last: 0-2:69 D7@0+3"), {},
         2 * 960, 3 * 960},
        // A dotted quarter at 100 is 150 quarters a minute, a half at 72 is 144.
        {"metronome_dotted_quarter", QStringLiteral("Dotted Beat 6/8 at 150, 1 bars | 0-1.5:74 1.5-1.5:69 D@0+3")},
        {"metronome_half", QStringLiteral("Half Beat 2/2 at 144, 1 bars | 0-2:65 2-2:69 F@0+4")},
        // Five eighths, every one kept.
        {"time_three_plus_two_eighths", fiveEighths},
        // 36 eighths: refused, and the tab strip stays as it was.
        {"time_longer_than_a_bar", fiveEighths,
         QStringLiteral("Invalid file: The time signature “12+12+12/8” adds up to more beats than a bar can hold")},
    };
    Flow f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const size_t tabs = f.state->tabs().size();
        f.importFile(fixture(c.file));
        EXPECT_EQ(songInWords(f.song()), c.song);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(f.message(), c.refusal);
            EXPECT_EQ(f.state->tabs().size(), tabs);
        }
        if (c.firstMelodyTick) {
            const midi_file::Heard heard = midi_file::read(f.exportMidi());
            EXPECT_EQ(midi_file::firstStrikeOn(heard, 1), *c.firstMelodyTick) << "the melody";
            EXPECT_EQ(midi_file::firstStrikeOn(heard, 0), *c.firstChordTick) << "the chords";
        }
    }
}

// Each kind of music the song has no place for, in a tune of its own: the song is read as near to
// the file as it holds, and the message bar says what it could not keep and how much of it; a tune
// that loses nothing, the opening pickup and a short last bar included, says it was opened.
TEST(LeadSheetImportFlow, WhatTheSongCannotKeepIsSaid)
{
    struct Case {
        const char* file;
        QString song;
        QString message;
    };
    const Case cases[] = {
        // 96 from the start; the 132 of bar 2 and the 72 of bar 4 change it, the 132 of bar 3 does not.
        {"tempo_changes", QStringLiteral("Tempo Changes 4/4 at 96, 4 bars | 0-4:72 | last: 0-4:72"),
         QStringLiteral("Imported: 2 tempo changes could not be kept")},
        // The only mark, in bar 3, is a change from the 120 the bars before it play at.
        {"tempo_late", QStringLiteral("Tempo Late 4/4 at 120, 3 bars | 0-4:67 | last: 0-4:71"),
         QStringLiteral("Imported: 1 tempo change could not be kept")},
        // Of eight thirty-seconds on the first beat, C, E, G and B keep a sixteenth each.
        {"thirty_seconds",
         QStringLiteral("Thirty Seconds 4/4 at 120, 1 bars | 0-0.25:60 0.25-0.25:64 0.5-0.25:67 0.75-0.25:71 1-3:72"),
         QStringLiteral("Imported: 4 notes shorter than a sixteenth could not be kept")},
        {"grace_notes", QStringLiteral("Grace Notes 4/4 at 120, 1 bars | 0-1:72 1-1:76 2-2:79"),
         QStringLiteral("Imported: 2 grace notes could not be kept")},
        // The melody's grace notes on its own staff and on the lower one; not the hidden one, nor the
        // accompaniment's.
        {"grace_notes_other_staff",
         QStringLiteral("Grace Across 4/4 at 120, 2 bars | 0-1:72 1-1:76 2-2:67 C@0+4 | last: 0-2:74 2-2:71 G7@0+4"),
         QStringLiteral("Imported: 3 grace notes could not be kept")},
        // Fifteen sixteenths in the time of four quarters and two triplets inside them, on the sixteenth
        // grid: the last note of the first triplet and the first of the second find no sixteenth there.
        {"nested_tuplets",
         QStringLiteral("Fifteen Against Four 4/4 at 120, 2 bars | 0-0.25:72 0.25-0.25:74 0.5-0.25:76 0.75-0.25:77 "
                        "1-0.25:79 1.25-0.25:79 1.5-0.25:77 1.75-0.5:76 2.25-0.25:74 2.5-0.25:71 2.75-0.25:72 "
                        "3-0.25:74 3.25-0.25:76 3.5-0.25:77 3.75-0.25:79 C@0+1.5 G7@1.5+2.5 | last: 0-4:72 C@0+4"),
         QStringLiteral("Imported: 2 notes shorter than a sixteenth could not be kept")},
        // E a quarter tone flat on E, C three quarters sharp on C sharp; an F sharp written 1.0 is a sharp.
        {"quarter_tones", QStringLiteral("Quarter Tones 4/4 at 120, 1 bars | 0-1:64 1-1:61 2-2:66"),
         QStringLiteral("Imported: 2 quarter-tone alterations could not be kept")},
        // The later of the two names at one place; the next bar's chords where the file puts them.
        {"chords_at_one_place",
         QStringLiteral("Chords at One Place 4/4 at 120, 2 bars | 0-4:76 G7@0+4 | last: 0-2:77 2-2:74 F@0+2 G@2+2"),
         QStringLiteral("Imported: 1 chord symbol without a place of its own could not be kept")},
        // Both halves of the bar split at the repeat sign become whole bars.
        {"incomplete_bar", QStringLiteral("Incomplete Bar 4/4 at 120, 4 bars | 0-4:72 | last: 0-4:77"),
         QStringLiteral("Imported: 2 incomplete bars could not be kept")},
        {"notes_past_bar_end", QStringLiteral("Past the End 3/4 at 120, 2 bars | 0-1:72 1-1:74 2-1:76 | last: 0-3:79"),
         QStringLiteral("Imported: 1 note past the end of its bar could not be kept")},
        {"several_losses",
         QStringLiteral("Several Losses 4/4 at 96, 2 bars | 0-0.25:72 0.25-0.25:76 0.5-0.5:79 1-3:76 C@0+4 | "
                        "last: 0-2:69 2-2:71 Dm7@0+2 G7@2+2"),
         QStringLiteral("Imported: 1 tempo change, 2 notes shorter than a sixteenth, 1 grace note and 1 chord symbol "
                        "without a place of its own could not be kept")},
        // Nothing to say: the two seconds of "Opened:" have passed while the import settled.
        {"pickup_one_quarter", QStringLiteral("Pickup in Three 3/4 at 120, 3 bars | 2-1:62 | last: 0-2:69 D7@0+3"), {}},
    };
    Flow f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        f.importFile(fixture(c.file));
        EXPECT_EQ(songInWords(f.song()), c.song);
        EXPECT_EQ(f.message(), c.message);
    }

    Flow german(AppLanguage::de);
    german.importFile(fixture("several_losses"));
    EXPECT_EQ(german.message(), QStringLiteral("Importiert: 1 Tempowechsel, 2 Noten kürzer als ein Sechzehntel, "
                                               "1 Vorschlagsnote und 1 Akkordsymbol ohne eigenen Platz konnten nicht "
                                               "übernommen werden"));
}

}  // namespace lead_sheet_import_flow_test
