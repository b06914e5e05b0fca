/*
 * Runs MusicXML imports and exports through a tab's buses and checks the song, the settings, the
 * messages and the files that come out. An import is finished when requestImport returns; an
 * export stops at the save dialog until the test completes files.answer, and the file is written
 * within that call. The fixture hands the page its document services and has a temporary folder of
 * its own, so the tests can compare exact texts and folder contents. Written files are read back,
 * by the importer or as plain XML, to see what an export really put into them.
 */
#include "io/io_test_support.h"
#include "io/musicxml_import.h"
#include "io/musicxml_test_support.h"
#include "model/enum_names.h"
#include "model/vrn_file.h"
#include "page_sheet_fixture.h"
#include "shell/fake_document_ports.h"
#include "shell/musicxml_export_bus.h"
#include "shell/musicxml_import_bus.h"
#include "shell/song_info_bus.h"

#include <pugixml.hpp>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <tuple>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace musicxml_runs_test {

using namespace std::chrono_literals;

namespace {

using namespace sheet_test;

QString fixturePath()
{
    return QDir(qEnvironmentVariable("VARNEL_TEST_DATA_DIR")).filePath(QStringLiteral("musicxml/lead_sheet.musicxml"));
}

// Save requests are recorded and left open until the test answers them; the other two choosers
// hand back a Pending that nothing here completes. The copy returned and the member answer share
// one result, which is how completing answer reaches the page.
class FileDialogsByHand : public FileDialogPort {
public:
    Pending<std::optional<QString>> chooseFile(const FileDialogRequest&) override { return {}; }
    Pending<std::optional<QString>> chooseSaveLocation(const SaveDialogRequest& dialogRequest) override
    {
        asked.push_back(dialogRequest);
        // A new Pending for each request: the one before may be completed already, and a second
        // export must wait for its own answer.
        answer = Pending<std::optional<QString>>();
        return answer;
    }
    Pending<std::optional<QString>> chooseFolder(const std::optional<QString>&) override { return {}; }
    std::vector<SaveDialogRequest> asked;
    Pending<std::optional<QString>> answer;
};

// A page on a real tab with file dialogs answered by the test, writing into a folder of its own.
class MusicXmlRuns : public PageSheetFixture {
protected:
    // The page is given a pointer to docs, which points to files. Members of this class die before
    // the base class destructor runs, so leaving the disposal to the rig would end the page after
    // its file dialogs were gone. The reset leaves a null page, and the rig's destructor then has
    // nothing to do.
    ~MusicXmlRuns() override
    {
        if (page)
            page->dispose();
        page.reset();
    }

    // Used instead of the rig's start(), which would build the page with no document services.
    // English is set first because the messages compared here are in English, and the flush runs
    // what the page put off to its first frames, so that this work does not fall into the test.
    PageSheetState& begin(SongPtr song)
    {
        settings.setLanguage(AppLanguage::en);
        SheetServices all = services();
        all.documents = &docs;
        page = std::make_unique<PageSheetState>(config(), all);
        page->initState();
        page->setSong(std::move(song));
        scheduler.flush();
        return *page;
    }

    QStringList messageTexts() const
    {
        QStringList out;
        for (const auto& m : messages.messages)
            out << m.text;
        return out;
    }

    QTemporaryDir dir;
    FileDialogsByHand files;
    // Holds the address of files. The other four services are null, so the runs tested here have
    // to get by with the dialogs alone.
    DocumentServices docs{&files, nullptr, nullptr, nullptr, nullptr};
};

}  // namespace

TEST_F(MusicXmlRuns, AnImportRequestOpensTheFileAsANewUnsavedDocument)
{
    begin(songWithChords(4));
    // An edit first, so that the history has a step which the import must clear.
    page->updateBar(0, page->song().bars[0]->copyShared({.chordBars = std::vector{chordAt(0, 4, QStringLiteral("G7"))}}));
    ASSERT_TRUE(page->history().canUndo());
    tab.musicXmlImportBus.requestImport(fixturePath());
    EXPECT_FALSE(tab.musicXmlImportBus.path());
    const Song& s = page->song();
    EXPECT_EQ(s.title, QStringLiteral("Harbour Lights"));
    ASSERT_EQ(barCount(s), 6);
    EXPECT_EQ(s.bars[0]->chordBars.front().chord, QStringLiteral("F"));
    EXPECT_EQ(s.bars[0]->notes.front().pitchMidi, 69);
    EXPECT_EQ(s.voltaPairs.size(), 1u);
    EXPECT_EQ(s.autoChordNotesMode, AutoChordNotesMode::triad);
    EXPECT_FALSE(page->filePath());
    EXPECT_FALSE(page->history().canUndo());
    // Dirty although there is nothing to undo: the imported song has no song file yet, as the
    // missing file path shows.
    EXPECT_TRUE(tab.songInfoBus.dirty());
    const AppSettings& a = settings.settings();
    EXPECT_EQ(a.globalModus, SongModus::modeB);
    EXPECT_EQ(a.subdivisionsPerBeat, 2.0);
    EXPECT_FALSE(a.slashesActive);
    EXPECT_TRUE(a.showNotationInModeB);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Opened: lead_sheet.musicxml"));
    EXPECT_EQ(messages.messages[0].duration, 2000ms);
}

TEST_F(MusicXmlRuns, AnArchiveIsUnpackedOnTheWay)
{
    begin(songWithChords(2));
    // The ending is in capitals and still has to be recognised, and the score lies in a subfolder
    // that the container's entry names.
    const QString path = dir.filePath(QStringLiteral("Harbour.MXL"));
    io_test::writeFile(path, musicxml_test::zipOf({{"META-INF/container.xml", musicxml_test::containerXml({QStringLiteral("s/lead.xml")})},
                                                   {"s/lead.xml", io_test::readFile(fixturePath())}}));
    tab.musicXmlImportBus.requestImport(path);
    EXPECT_EQ(page->song().title, QStringLiteral("Harbour Lights"));
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Opened: Harbour.MXL")});
}

TEST_F(MusicXmlRuns, AFileThatCannotBeReadLeavesTheDocumentAsItWas)
{
    begin(songWithChords(3));
    // Kept as a pointer: comparing it at the end shows that the song was not even replaced by an
    // equal one.
    const SongPtr before = page->songPtr();
    const QString timewise = dir.filePath(QStringLiteral("t.xml"));
    io_test::writeFile(timewise, "<score-timewise/>");
    const QString broken = dir.filePath(QStringLiteral("b.mxl"));
    // Plain XML under an archive's name: the content does not pass as a zip, whatever its root
    // element is.
    io_test::writeFile(broken, "<score-partwise/>");
    const QString hollow = dir.filePath(QStringLiteral("h.mxl"));
    io_test::writeFile(hollow, musicxml_test::zipOf({{"META-INF/container.xml",
                                                      musicxml_test::containerXml({QStringLiteral("gone.xml")})}}));
    tab.musicXmlImportBus.requestImport(dir.filePath(QStringLiteral("missing.musicxml")));
    tab.musicXmlImportBus.requestImport(timewise);
    tab.musicXmlImportBus.requestImport(broken);
    tab.musicXmlImportBus.requestImport(hollow);
    const QStringList texts = messageTexts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], QStringLiteral("Error while reading: The file cannot be opened: file or folder not found\n") +
                            dir.filePath(QStringLiteral("missing.musicxml")));
    // In the interface language only: neither German nor libzip's own reason reaches the user.
    EXPECT_EQ(texts[1], QStringLiteral("Invalid file: Not supported: expected <score-partwise>, found <score-timewise>"));
    EXPECT_EQ(texts[2], QStringLiteral("Invalid file: The file is not a valid .mxl file"));
    EXPECT_EQ(texts[3], QStringLiteral("Invalid file: “gone.xml” is missing from the .mxl"));
    EXPECT_EQ(page->songPtr(), before);
    EXPECT_FALSE(tab.songInfoBus.dirty());
    EXPECT_EQ(settings.settings().globalModus, SongModus::modeA);
}

TEST_F(MusicXmlRuns, ANotificationWithoutAPathDoesNothing)
{
    begin(songWithChords(2));
    const SongPtr before = page->songPtr();
    emit tab.musicXmlImportBus.changed();
    EXPECT_EQ(page->songPtr(), before);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(MusicXmlRuns, AnExportRequestAsksWhereAndWritesTheSong)
{
    settings.setProjectFolderPath(dir.path());
    Song song = *songWithChords(2);
    song.title = QStringLiteral("Autumn  Leaves");
    begin(std::make_shared<const Song>(song));
    tab.musicXmlExportBus.requestExport();
    // The request is taken as soon as the dialog opens, not when it is answered.
    EXPECT_FALSE(tab.musicXmlExportBus.pending());
    ASSERT_EQ(files.asked.size(), 1u);
    const SaveDialogRequest& q = files.asked[0];
    EXPECT_EQ(q.filterGroup, QStringLiteral("MusicXML"));
    EXPECT_EQ(q.fileExtensions, QStringList{QStringLiteral("musicxml")});
    // The run of two spaces in the title becomes one underscore here, while the start folder keeps
    // the title as it is.
    EXPECT_EQ(q.proposal, QStringLiteral("Autumn_Leaves.musicxml"));
    EXPECT_EQ(q.startFolder, QDir(dir.path()).filePath(QStringLiteral("Export/Autumn  Leaves")));

    // Answered without an ending, so the export has to add .musicxml itself.
    files.answer.complete(dir.filePath(QStringLiteral("Leaves")));
    const QString written = dir.filePath(QStringLiteral("Leaves.musicxml"));
    ASSERT_TRUE(QFile::exists(written));
    const Song back = MusicXmlImport::decode(io_test::readFile(written));
    EXPECT_EQ(back.title, QStringLiteral("Autumn Leaves"));
    EXPECT_EQ(back.bars[1]->chordBars.front().chord, QStringLiteral("C1"));
    EXPECT_EQ(status.message(), QStringLiteral("Saved: Leaves.musicxml"));
    EXPECT_FALSE(tab.songInfoBus.dirty());

    // Cancelled: nothing is written; a folder that does not exist: the message bar says so.
    tab.musicXmlExportBus.requestExport();
    files.answer.complete(std::nullopt);
    tab.musicXmlExportBus.requestExport();
    files.answer.complete(dir.filePath(QStringLiteral("no/such/folder/x.musicxml")));
    // The saved export reported through the status overlay and the cancelled one said nothing, so
    // the single message belongs to the failed save.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.startsWith(QStringLiteral("Error while saving: ")));
    EXPECT_TRUE(messages.messages[0].text.endsWith(dir.filePath(QStringLiteral("no/such/folder/x.musicxml"))));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.musicxml")}), QStringList{QStringLiteral("Leaves.musicxml")});
}

// The file writes the notes as the sheet draws them: under the key-based display the key's own
// B flat carries no accidental, under the chord-based one it shows its flat as on the sheet.
TEST_F(MusicXmlRuns, AnExportWritesTheSignsTheSheetShows)
{
    Song song;
    // Two flats are B flat and E flat, and pitch 70 is the B flat above middle C, so the note lies
    // in the key.
    song.keySigFlats = 2;
    Bar bar;
    bar.chordBars = {ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = QStringLiteral("Bb")}};
    bar.notes = {Note{.startBeat = 0, .lengthBeats = 4, .pitchMidi = 70}};
    song.bars = {std::make_shared<const Bar>(bar)};
    begin(std::make_shared<const Song>(song));
    // Each call exports anew under its own name, with the display mode set before the request so
    // that the export sees it. A missing accidental gives an empty string, because pugixml answers
    // a search without a match with a null node whose text is empty.
    const auto accidentalOf = [this](const QString& name, AccidentalDisplayMode display) {
        settings.setAccidentalDisplayMode(display);
        tab.musicXmlExportBus.requestExport();
        files.answer.complete(dir.filePath(name));
        const QByteArray text = io_test::readFile(dir.filePath(name + QStringLiteral(".musicxml")));
        pugi::xml_document doc;
        doc.load_buffer(text.constData(), size_t(text.size()));
        return QString::fromUtf8(doc.select_node("//note/accidental").node().text().get());
    };
    EXPECT_EQ(accidentalOf(QStringLiteral("keys"), AccidentalDisplayMode::keyBased), QString());
    EXPECT_EQ(accidentalOf(QStringLiteral("chords"), AccidentalDisplayMode::chordBased), QStringLiteral("flat"));
}

// The file closes its second ending (bar 4) without a double barline and ends bar 5 with one. Imported,
// the song keeps the barlines as the file writes them, and written again the file has no barline the
// source did not have. A song file's second ending still closes with a double barline on opening.
TEST_F(MusicXmlRuns, AnImportedSecondEndingKeepsTheBarlineTheFileGivesIt)
{
    settings.setProjectFolderPath(dir.path());
    begin(songWithChords(2));
    tab.musicXmlImportBus.requestImport(fixturePath());
    const auto endBarlines = [this] {
        QStringList ends;
        for (const BarPtr& bar : page->song().bars)
            ends << valueName(bar->endBarline);
        return ends.join(u' ');
    };
    ASSERT_EQ(page->song().voltaPairs.size(), 1u);
    ASSERT_EQ(page->song().voltaPairs[0].endings[1].lastBar, 3);
    EXPECT_EQ(endBarlines(), QStringLiteral("repeatStart normal repeatEnd normal doubleBarline finalDouble"));

    tab.musicXmlExportBus.requestExport();
    files.answer.complete(dir.filePath(QStringLiteral("again")));
    const QByteArray text = io_test::readFile(dir.filePath(QStringLiteral("again.musicxml")));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(text.constData(), size_t(text.size())));
    // XPath counts from 1, so measure 4 is the song's bar 3. The result is the bar style followed
    // by the ending, such as "light-light" or "ending2-discontinue"; trimming removes the leading
    // space when a barline has an ending but no style.
    const auto rightBarline = [&doc](int measure) {
        const pugi::xml_node b =
            doc.select_node(QStringLiteral("//measure[%1]/barline[@location='right']").arg(measure).toUtf8().constData()).node();
        QString w = QString::fromUtf8(b.child_value("bar-style"));
        if (const pugi::xml_node ending = b.child("ending"))
            w += QStringLiteral(" ending%1-%2").arg(QString::fromUtf8(ending.attribute("number").value()),
                                                    QString::fromUtf8(ending.attribute("type").value()));
        return w.trimmed();
    };
    EXPECT_EQ(rightBarline(4), QStringLiteral("ending2-discontinue"));
    EXPECT_EQ(rightBarline(5), QStringLiteral("light-light"));

    const QString songFile = dir.filePath(QStringLiteral("lights.vrn"));
    // The same imported song now goes through the song file's format. Just the fourth word differs
    // from the list above: normal becomes doubleBarline when the file is opened.
    io_test::writeFile(songFile, VrnFile::encodeUtf8(MusicXmlImport::decode(io_test::readFile(fixturePath())), {}));
    page->openSongAt(songFile);
    EXPECT_EQ(endBarlines(), QStringLiteral("repeatStart normal repeatEnd doubleBarline doubleBarline finalDouble"));
}

// The part list names the instrument the song plays with, by its name in every interface language,
// and its General MIDI program.
TEST_F(MusicXmlRuns, AnExportNamesTheInstrumentTheSongPlaysWith)
{
    begin(songWithChords(1));
    // Set after begin(), which chooses English: the names in the file must not turn German with
    // the interface.
    settings.setLanguage(AppLanguage::de);
    // The programs in the file count from 1: patch 0 is written as 1 and patch 48 as 49. Patch 128
    // is the drum kit and starts again at 1 rather than 129.
    const std::tuple<int, const char*> cases[] = {{0, "Grand Piano 1"}, {48, "Strings 49"}, {128, "Drum Kit 1"}};
    for (const auto& [patch, written] : cases) {
        settings.setInstrumentPatch(patch);
        const QString name = QStringLiteral("patch%1").arg(patch);
        tab.musicXmlExportBus.requestExport();
        files.answer.complete(dir.filePath(name));
        const QByteArray text = io_test::readFile(dir.filePath(name + QStringLiteral(".musicxml")));
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(text.constData(), size_t(text.size())));
        const pugi::xml_node part = doc.select_node("//score-part").node();
        EXPECT_EQ(QString::fromUtf8(part.child("score-instrument").child_value("instrument-name")) + u' ' +
                      QString::fromUtf8(part.child("midi-instrument").child_value("midi-program")),
                  QString::fromUtf8(written));
    }
}

}  // namespace musicxml_runs_test
