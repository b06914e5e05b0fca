// The note-row layout of every bar of a long song with a dense melody: sixteenth runs, beamed
// eighths, triplets, ties, slurs, chords of two notes and accidentals, in mode B with proportional
// spacing and the key-based accidental display. An edit relays out one bar, so the whole song is
// the worst case of a full rebuild.

#include "sheet/engrave/beat_spacing.h"
#include "sheet/engrave/note_row_layout.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int kBars = 500;

Note pitched(double start, double length, int pitch, BowToNext bow = BowToNext::none)
{
    Note n;
    n.startBeat = start;
    n.lengthBeats = length;
    n.pitchMidi = pitch;
    n.bowToNext = bow;
    return n;
}

Note triplet(double start, int slot, int pitch)
{
    Note n = pitched(start + slot / 3.0, 1.0 / 3.0, pitch);
    n.tupletRatio = 3;
    n.tupletIndex = slot;
    return n;
}

// Four kinds of bar in turn, each transposed a little so steps, signs and stems vary.
BarPtr denseBar(int index)
{
    static const std::array<const char*, 8> kChords = {"Cmaj7", "A7b9", "Dm7", "G7", "Ebmaj7", "F#m7b5", "B7", "Em"};
    const int t = index % 7 - 3;
    auto bar = std::make_shared<Bar>();
    auto& n = bar->notes;
    switch (index % 4) {
    case 0:  // sixteenths and eighths with sharps
        for (int i = 0; i < 8; ++i)
            n.push_back(pitched(i * 0.25, 0.25, 66 + t + (i % 5)));
        for (int i = 0; i < 4; ++i)
            n.push_back(pitched(2 + i * 0.5, 0.5, 61 + t + 2 * i, i == 1 ? BowToNext::slur : BowToNext::none));
        break;
    case 1:  // a triplet, a syncopated tie and a dotted rhythm
        for (int slot = 0; slot < 3; ++slot)
            n.push_back(triplet(0, slot, 70 + t - slot));
        n.push_back(pitched(1, 0.75, 68 + t));
        n.push_back(pitched(1.75, 0.25, 70 + t, BowToNext::tie));
        n.push_back(pitched(2, 1.5, 70 + t));
        n.push_back(pitched(3.5, 0.5, 63 + t));
        break;
    case 2:  // two-note chords in eighths, a rest, ledger lines below
        for (int i = 0; i < 6; ++i) {
            n.push_back(pitched(i * 0.5, 0.5, 57 + t + i));
            n.push_back(pitched(i * 0.5, 0.5, 64 + t + i));
        }
        n.push_back(pitched(3.5, 0.5, 55 + t));
        break;
    default:  // off-beat eighths crossing beats, ledger lines above
        n.push_back(pitched(0, 0.5, 84 + t));
        n.push_back(pitched(0.5, 1, 86 + t, BowToNext::slur));
        n.push_back(pitched(1.5, 1, 81 + t));
        n.push_back(pitched(2.5, 0.5, 79 + t));
        for (int i = 0; i < 4; ++i)
            n.push_back(pitched(3 + i * 0.25, 0.25, 76 + t - i));
        break;
    }
    bar->chordBars.push_back(ChordBar{.startBeat = 0.0, .lengthBeats = 2.0, .chord = kChords[size_t(index % 8)]});
    bar->chordBars.push_back(
        ChordBar{.startBeat = 2.0, .lengthBeats = 2.0, .chord = kChords[size_t((index + 3) % 8)]});
    return bar;
}

std::vector<NotesRow> denseSong()
{
    std::vector<NotesRow> rows;
    rows.reserve(kBars);
    for (int b = 0; b < kBars; ++b) {
        NotesRow row;
        row.bar = denseBar(b);
        row.barIndex = b;
        row.modeB = true;
        row.autoChordNotesMode = AutoChordNotesMode::root;
        row.firstInLine = b % 4 == 0;
        row.lastInLine = b % 4 == 3;
        row.spacing = barBeatSpacing(*row.bar, 4.0);
        if (b % 16 == 0)
            row.timeSig = TimeSigDisplay{4, 4};
        if (b == 7)
            row.selectedNoteIndex = 2;
        rows.push_back(std::move(row));
    }
    return rows;
}

void layoutAllBars(benchmark::State& state, bool print)
{
    std::vector<NotesRow> rows = denseSong();
    NoteRowContext context;
    context.print = print;
    context.keySharps = 1;
    for (NotesRow& r : rows)
        r.scale = print ? 1.5 : 1.0;
    const double width = print ? 300.0 : 310.0;
    const double height = print ? 160.0 : 140.0;
    size_t items = 0;
    for (auto _ : state) {
        items = 0;
        for (const NotesRow& r : rows) {
            const NoteRowLayout layout = layoutNoteRow(r, context, width, height);
            items += layout.items.size();
            benchmark::DoNotOptimize(layout.items.data());
        }
    }
    state.counters["bars"] = kBars;
    state.counters["items"] = double(items);
    state.counters["us_per_bar"] =
        benchmark::Counter(double(kBars), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Goal: all 500 bars in 5 ms or less.
void BM_NoteRowLayout500Bars(benchmark::State& state) { layoutAllBars(state, false); }
void BM_NoteRowLayout500BarsPrint(benchmark::State& state) { layoutAllBars(state, true); }

BENCHMARK(BM_NoteRowLayout500Bars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoteRowLayout500BarsPrint)->Unit(benchmark::kMillisecond);

}  // namespace
