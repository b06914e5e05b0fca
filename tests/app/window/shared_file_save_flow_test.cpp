#include "real_dialogs_rig.h"

#include "io/atomic_write.h"
#include "model/vrn_file.h"
#include "shell/dokument_tab.h"
#include "support/qstring_printer.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace shared_file_save_flow_test {

namespace {

class SharedFileSave : public RealDialogsWindow {};

// The chords of bars 0 to 3 in the song file.
QStringList chordsIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("unreadable")};
    const Song s = VrnFile::decodeUtf8(file.readAll());
    QStringList out;
    for (size_t i = 0; i < 4 && i < s.bars.size(); ++i)
        out << (s.bars[i]->chordBars.empty() ? QStringLiteral("-") : s.bars[i]->chordBars[0].chord);
    return out;
}

// Another running program saves the file this window has open, as its save does: a new file renamed
// over the old one.
void anotherProgramSaves(const QString& path, const QStringList& chords)
{
    Song theirs = VrnFile::decodeUtf8(R"({"formatVersion":1,"song":{"title":"Blues","bars":[{},{},{},{}]}})");
    for (int i = 0; i < chords.size(); ++i) {
        ChordBar chord;
        chord.lengthBeats = 4.0;
        chord.chord = chords[i];
        theirs.bars.set(size_t(i), theirs.bars[size_t(i)]->copyShared({.chordBars = std::vector{chord}}));
    }
    atomicWrite(path, VrnFile::encodeUtf8(theirs, VrnEditorState{}));
}

// Two programs on one file: this window (B) and another (A) open Blues.vrn; A saves Am7 and Dm7, then
// B's save of Em7 asks before it overwrites them. Cancel writes nothing, Overwrite writes B's song;
// after A saves again, B's next save asks again and goes under another name, and B's saves there ask
// nothing.
TEST_F(SharedFileSave, ASaveOverAnotherProgramsSaveAsksFirst)
{
    const QString path = folder.filePath(QStringLiteral("Blues.vrn"));
    anotherProgramSaves(path, {});
    state->dateiInTabOeffnen(path);
    settle();
    DokumentTab& b = state->aktiv();
    ASSERT_EQ(b.songInfoBus.filePath(), path);

    anotherProgramSaves(path, {QStringLiteral("Am7"), QStringLiteral("Dm7")});
    typeChord(0, QStringLiteral("Em7"));
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(dialogText().contains(QStringLiteral("“Blues.vrn” has been changed"))) << dialogText().toStdString();
    EXPECT_EQ(chordsIn(path), (QStringList{"Am7", "Dm7", "-", "-"}));
    clickInDialog(QStringLiteral("Cancel"));
    EXPECT_EQ(chordsIn(path), (QStringList{"Am7", "Dm7", "-", "-"}));
    EXPECT_TRUE(b.songInfoBus.dirty());

    key(Qt::Key_S, Qt::ControlModifier);
    clickInDialog(QStringLiteral("Overwrite"));
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_EQ(chordsIn(path), (QStringList{"Em7", "-", "-", "-"}));
    EXPECT_FALSE(b.songInfoBus.dirty());

    anotherProgramSaves(path, {QStringLiteral("Am7"), QStringLiteral("Dm7"), QStringLiteral("G7")});
    typeChord(1, QStringLiteral("A7"));
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_NE(topDialog(), nullptr) << "A saved the file again";
    clickInDialog(QStringLiteral("Save As…"));
    ASSERT_EQ(files.saveRequests.size(), 1u);
    const QString mine = folder.filePath(QStringLiteral("Blues B.vrn"));
    files.saveAnswer.complete(mine);
    settle();
    EXPECT_EQ(chordsIn(mine), (QStringList{"Em7", "A7", "-", "-"}));
    EXPECT_EQ(chordsIn(path), (QStringList{"Am7", "Dm7", "G7", "-"}));
    EXPECT_FALSE(b.songInfoBus.dirty());
    EXPECT_EQ(b.songInfoBus.filePath(), mine);

    typeChord(2, QStringLiteral("D7"));
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(topDialog(), nullptr) << "nobody else wrote the new file";
    EXPECT_EQ(chordsIn(mine), (QStringList{"Em7", "A7", "D7", "-"}));
}

}  // namespace

}  // namespace shared_file_save_flow_test
