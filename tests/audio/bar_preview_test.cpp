#include "audio/bar_preview.h"

#include "base/fake_scheduler.h"
#include "audio/fake_audio_engine.h"

#include <gtest/gtest.h>

namespace bar_preview_test {

using namespace std::chrono_literals;

// The engine's audition calls in order, as "+key" and "-key".
class AuditionLog : public FakeAudioEngine {
public:
    void auditionNoteOn(int key, int) override { log.push_back("+" + std::to_string(key)); }
    void auditionNoteOff(int key) override { log.push_back("-" + std::to_string(key)); }
    std::vector<int> chordPreviewKeys(const QString& chord) const override
    {
        return chord == QLatin1String("C") ? std::vector<int>{48, 60, 64, 67} : std::vector<int>{};
    }
    std::vector<std::string> log;
};

Note note(double start, double length, std::optional<int> pitch, bool rest = false)
{
    return Note{.startBeat = start, .lengthBeats = length, .isRest = rest, .pitchMidi = pitch};
}

TEST(BarPreview, ChordForTheBarNotesAtTheirBeatsCutAtTheBarEnd)
{
    FakeScheduler scheduler;
    AuditionLog engine;
    BarPreview preview(engine, scheduler);
    // Tempo 0 counts as 120: 500 ms a beat. A 4-beat bar: the chord for 2000 ms; a note of length 0
    // lasts half a beat; one longer than the rest of the bar ends with it; one at beat 4 is not heard.
    preview.play(0, QStringLiteral("C"),
                 {note(1, 0, 72), note(3, 4, 74), note(4, 1, 76), note(2, 1, 0, true), note(2, 1, std::nullopt)}, 4.0);
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+48", "+60", "+64", "+67"}));
    EXPECT_EQ(engine.previewStops, 1);
    engine.log.clear();
    scheduler.advance(500ms);
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+72"}));
    scheduler.advance(249ms);
    EXPECT_EQ(engine.log.size(), 1u);
    scheduler.advance(1ms);
    EXPECT_EQ(engine.log.back(), "-72");
    scheduler.advance(750ms);  // 1500 ms
    EXPECT_EQ(engine.log.back(), "+74");
    scheduler.advance(500ms);  // 2000 ms: the chord and the cut note end together
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+72", "-72", "+74", "-48", "-60", "-64", "-67", "-74"}));
    EXPECT_EQ(preview.pendingTimers(), 5);  // fired ones stay listed until the next play or stop
    EXPECT_TRUE(preview.heldKeys().empty());
}

TEST(BarPreview, ANewPreviewEndsTheOneBeforeAndBlankChordsPlayOnlyNotes)
{
    FakeScheduler scheduler;
    AuditionLog engine;
    BarPreview preview(engine, scheduler);
    preview.play(120, QStringLiteral("C"), {note(0, 1, 72), note(2, 1, 74)}, 4.0);
    scheduler.advance(100ms);
    engine.log.clear();
    preview.play(120, QStringLiteral("  "), {note(0, 1, 60)}, 4.0);
    // The held chord and note go first, then only the new note sounds.
    EXPECT_EQ(engine.log, (std::vector<std::string>{"-48", "-60", "-64", "-67", "-72", "+60"}));
    engine.log.clear();
    scheduler.advance(3000ms);
    EXPECT_EQ(engine.log, (std::vector<std::string>{"-60"}));  // nothing of the first preview

    preview.play(120, QStringLiteral("N.C."), {note(0, 1, 65)}, 4.0);
    preview.stop();
    EXPECT_EQ(engine.log, (std::vector<std::string>{"-60", "+65", "-65"}));
    EXPECT_EQ(preview.pendingTimers(), 0);
}

}  // namespace bar_preview_test
