// Any bytes as a song file. What decodes must survive everything the sheet and playback do with a song
// (playback order, arrangement check, line layout, transposition) with their promises kept, and must
// be written back to bytes that read and write again unchanged. The reader that reads a file straight from
// its text must read it exactly as the one through the JSON tree.

#include "model/arrangement_check.h"
#include "model/bar_timing.h"
#include "model/chord_syntax.h"
#include "model/chord_tones.h"
#include "model/playback_order.h"
#include "model/song_lines.h"
#include "model/transpose.h"
#include "model/vrn_direct_reader_p.h"
#include "model/vrn_file.h"
#include "support/song_dump.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Aborts on the first broken promise, after naming it on stderr, so the fuzzer keeps the input as
// a crash. Because a failed check never returns, later code may rely on what an earlier one
// proved, such as indexing with a bar already found to be in range.
void require(bool ok, const char* promise)
{
    if (!ok) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

// Must run before checkReport, which indexes the song's bars with the entries of this order
// unchecked.
void checkOrder(const Song& song, const DetailedPlaybackOrder& expansion)
{
    const auto n = static_cast<std::int64_t>(song.bars.size());
    // The cap grows with the song: 10 bars allow 768 entries, an empty song 128. It is worked out
    // in 64 bits so that the product cannot overflow an int.
    require(static_cast<std::int64_t>(expansion.order.size()) <= 64 * n + 128, "the order stays within the step limit");
    for (const int bar : expansion.order)
        require(bar >= 0 && bar < n, "the order plays bars of the song");
    // Starting from 0 and demanding a strict increase means a jump stands at 1 or later and no two
    // share a position. A jump may stand at order.size(), just past the last entry.
    int previous = 0;
    for (const auto& [position, jump] : expansion.jumps) {
        require(position > previous && position <= static_cast<int>(expansion.order.size()),
                "jumps stand at increasing positions of the order");
        require(expansion.jumpAt(position) == jump, "a jump is found at its position");
        previous = position;
    }
}

void checkReport(const Song& song, const ArrangementReport& report, const DetailedPlaybackOrder& expansion)
{
    // Playback passes over hidden bars, so the form the check reports is the expansion without them.
    std::vector<int> sounding;
    for (const int bar : expansion.order) {
        if (!song.bars[static_cast<size_t>(bar)]->hidden)
            sounding.push_back(bar);
    }
    require(report.order == sounding, "the check reports the played order");
    size_t played = 0;
    size_t segments = 0;
    for (const ArrangementSegment& segment : report.segments) {
        require(segment.firstBar <= segment.lastBar, "a segment runs forward");
        // The count is inclusive, so bars 3 to 5 add 3. The check above has to come first: a
        // backward segment would give a negative number that wraps when cast to size_t.
        played += static_cast<size_t>(segment.lastBar - segment.firstBar + 1);
        ++segments;
    }
    require(segments == report.segments.size(), "the segments are as many as listed");
    require(played == report.order.size(), "the segments cover the played order");
    for (size_t k = 0; k < report.issues.size(); ++k) {
        const ArrangementIssue& issue = report.issues[k];
        // With two bools, != is an exclusive or: an ablaufDrehtSich finding must have no bar, and
        // a finding of another kind must have one.
        require(issue.bar.has_value() != (issue.kind == ArrangementIssueKind::ablaufDrehtSich),
                "every finding but the endless form names a bar");
        // Equal severities may follow each other; only a drop from one finding to the next fails.
        // The k == 0 test keeps the index k - 1 inside the list.
        require(k == 0 || report.issues[k - 1].severity <= issue.severity, "errors come before hints");
    }
}

void checkLines(const Song& song)
{
    const int n = static_cast<int>(song.bars.size());
    const std::vector<int>& starts = *lineStarts(song);
    require(starts.empty() == (n == 0), "a song with bars has lines");
    // The first line must start at bar 0 and each later one strictly after its predecessor, so no
    // line is empty or repeated.
    for (size_t l = 0; l < starts.size(); ++l)
        require(starts[l] < n && (l == 0 ? starts[l] == 0 : starts[l] > starts[l - 1]), "lines start in order");
    int barsInLines = 0;
    for (int l = 0; l < lineCount(song); ++l) {
        barsInLines += barsInLine(song, l);
        const std::vector<int> heads = slotHeadsInLine(song, l);
        require(static_cast<int>(heads.size()) == slotsInLine(song, l), "slots and slot heads agree");
        require(std::is_sorted(heads.begin(), heads.end()), "slot heads ascend");
    }
    require(barsInLines == n, "the lines hold every bar once");
    for (int b = 0; b < n; ++b) {
        const int line = lineOfBar(song, b);
        // The line is a half-open range: a line starting at bar 8 with 4 bars holds 8 to 11, and
        // bar 12 belongs to the next.
        require(firstBarOfLine(song, line) <= b && b < firstBarOfLine(song, line) + barsInLine(song, line),
                "a bar lies in its line");
        require(colOfBar(song, b) == b - firstBarOfLine(song, line), "the column counts from the line's start");
        if (const std::optional<int> head = multiRestHeadOf(song, b)) {
            // The length is asked of the head, not of b, since b may be a later bar of the block.
            // A head at 4 with length 3 covers bars 4, 5 and 6.
            const std::optional<int> length = multiRestLengthIn(song.bars, *head);
            require(length && *head <= b && b < *head + *length, "a bar lies in the block of its head");
        }
        // No reason returned means a two-bar rest may start at b, and then both bars must be
        // blank. The reverse is not demanded: a blank pair may still be blocked. The b + 1 < n
        // test guards the access to the second bar.
        if (b + 1 < n && !multiRestBlockReason(song, b, 2)) {
            require(song.bars[static_cast<size_t>(b)]->isBlankForMultiRest() &&
                        song.bars[static_cast<size_t>(b) + 1]->isBlankForMultiRest(),
                    "only blank bars become a multi-bar rest");
        }
        for (const int step : {1, -1}) {
            if (const std::optional<int> next = nextMarkableBar(song, b, step)) {
                // Multiplying by the step checks both directions at once: from bar 5 with step -1,
                // bar 3 gives 2 and passes, while bar 5 itself gives 0 and fails. The range is
                // proved here before the next check indexes with it.
                require(*next >= 0 && *next < n && (*next - b) * step > 0, "the marking moves the right way");
                require(!song.bars[static_cast<size_t>(*next)]->hidden && !isCoveredByMultiRest(song, *next),
                        "the marking lands on a markable bar");
            }
        }
    }
}

// What a song file brings reaches the sheet and playback within what they can show and play.
void checkRanges(const Song& song)
{
    using R = VrnValueRanges;
    require(song.tempoBpm >= R::kMinTempoBpm && song.tempoBpm <= R::kMaxTempoBpm, "the tempo is one playback takes");
    require(song.barsPerLine >= 1 && song.barsPerLine <= R::kMaxBarsPerLine, "bars per line the tool bar offers");
    require(song.keySigSharps >= 0 && song.keySigSharps <= 7 && song.keySigFlats >= 0 && song.keySigFlats <= 7,
            "a key signature of seven signs at most");
    require(std::abs(song.transpose) <= R::kMaxTranspose, "a transposition of two octaves at most");
    for (int b = 0; b < barCount(song); ++b) {
        const Bar& bar = barAtIndex(song, b);
        const double length = barLengthInBeatsAt(song, b);
        require(length > 0 && length <= 128, "a bar lasts some beats");
        require(b == 0 || !bar.leadingRepeat, "only the first bar opens with a repeat of its own");
        require(bar.repeatCount >= R::kMinRepeatCount && bar.repeatCount <= R::kMaxRepeatCount,
                "a repeat plays as often as its stepper offers");
        for (const Note& note : bar.notes) {
            // Only the end has a tolerance: in a bar of 4 beats, a note at 3.5 may last 0.50005
            // beats but not 0.6. The start must lie strictly before the bar's end.
            require(note.startBeat >= 0 && note.startBeat < length && note.lengthBeats >= R::kShortestLength &&
                        note.startBeat + note.lengthBeats <= length + 1e-4,
                    "a note sounds inside its bar, at least as long as the shortest the program writes");
            require(!note.pitchMidi || (*note.pitchMidi >= 0 && *note.pitchMidi <= 127), "a pitch is a MIDI key");
        }
        // Unlike a note, a chord is not held to end inside its bar; only its start and its
        // shortest length are checked.
        for (const ChordBar& chord : bar.chordBars)
            require(chord.startBeat >= 0 && chord.startBeat < length && chord.lengthBeats >= R::kShortestLength,
                    "a chord starts inside its bar, at least as long as the shortest the program writes");
    }
    for (const VoltaPair& pair : song.voltaPairs)
        for (const VoltaEnding& ending : pair.endings)
            require(inSong(song, ending.firstBar) && inSong(song, ending.lastBar) && ending.firstBar <= ending.lastBar,
                    "a volta stands on bars of the song");
}

std::vector<int> shifted(const std::vector<int>& tones, int n)
{
    std::vector<int> out;
    // In C++ the remainder keeps the sign, so 12 is added before the second one: 2 moved by -5
    // gives -3, then 9.
    for (const int pc : tones)
        out.push_back(((pc + n) % 12 + 12) % 12);
    // Wrapping can break the order: 0, 4, 7 moved by 5 becomes 5, 9, 0. Sorting makes the result
    // comparable with the tones of the moved chord.
    std::sort(out.begin(), out.end());
    return out;
}

void checkTransposition(const SongPtr& song, int n)
{
    const SongPtr moved = verschoben(song, n);
    require(moved->bars.size() == song->bars.size(), "transposition keeps the bars");
    for (size_t b = 0; b < song->bars.size(); ++b) {
        const std::vector<ChordBar>& before = song->bars[b]->chordBars;
        const std::vector<ChordBar>& after = moved->bars[b]->chordBars;
        require(before.size() == after.size(), "transposition keeps the chords");
        for (size_t c = 0; c < before.size(); ++c) {
            const QString& text = before[c].chord;
            // Chords without tones, without a root at the start or not in normalised form are only
            // counted, because the tone comparison is made for stored chords alone.
            const std::optional<std::vector<int>> tones = ChordTones::tones(text);
            // A stored chord with its root at the start sounds the same tones moved by n.
            if (tones && ChordTones::parseRoot(text) && ChordSyntax::normalize(text, true) == text)
                require(ChordTones::tones(after[c].chord) == shifted(*tones, n), "transposed chords sound moved");
        }
    }
    // The way back goes to the original's transpose value rather than by -n, and only the number
    // of bars is compared, not the chords.
    require(transposeSongTo(moved, song->transpose)->bars.size() == song->bars.size(), "transposing back works");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // The direct reader takes a file only where the tree reader reads it to the very same document, and
    // refuses one only where the tree reader refuses it alike.
    std::optional<VrnDocument> direct;
    // The direct reader has three outcomes: a document, a refusal with its problem, or neither. In
    // the last case nothing is compared and the input goes straight on to the decoding below.
    std::optional<VrnProblem> directRefusal;
    try {
        direct = readSongFileDirect(bytes);
    } catch (const VrnDecodeError& error) {
        directRefusal = error.problem();
    }
    if (direct || directRefusal) {
        std::optional<VrnDocument> tree;
        std::optional<VrnProblem> treeRefusal;
        try {
            tree = readSongFileThroughTree(bytes);
        } catch (const VrnDecodeError& error) {
            treeRefusal = error.problem();
        }
        // This works both ways: a document needs one from the tree reader, and a refusal leaves
        // direct empty, so the tree reader must have none either. It also makes dereferencing the
        // tree's document below valid.
        require(tree.has_value() == direct.has_value(), "the direct reader takes no file the tree reader refuses");
        require(!directRefusal || directRefusal == treeRefusal, "both readers refuse a file alike");
        if (direct)
            require(song_dump::dump(*direct) == song_dump::dump(*tree), "both readers read a file alike");
    }
    const std::optional<VrnEditorState> state = VrnFile::decodeEditorStateUtf8(bytes);
    Song decoded;
    try {
        decoded = VrnFile::decodeUtf8(bytes);
    } catch (const VrnDecodeError&) {
        // Refusing a file is a proper outcome, not a broken promise. Only VrnDecodeError counts as
        // a refusal; another exception would escape and end the run.
        return 0;
    }
    const auto song = std::make_shared<const Song>(std::move(decoded));
    checkRanges(*song);

    // Expanded once and handed to both checks, so the arrangement report is measured against the
    // very order that checkOrder has bounded.
    const DetailedPlaybackOrder expansion = expandPlaybackOrderDetailed(*song);
    checkOrder(*song, expansion);
    checkReport(*song, checkArrangement(*song), expansion);
    checkLines(*song);
    // The interval follows from the input's size, so the same bytes always repeat the same run. It
    // lies in 1 to 11, never zero or a full octave: 25 bytes give 4.
    checkTransposition(song, 1 + static_cast<int>(size % 11));

    // What the program writes it reads back, and writing that again gives the same bytes.
    const QByteArray once = VrnFile::encodeUtf8(*song, state.value_or(VrnEditorState{}));
    // Decoded outside a try on purpose: a refusal of the program's own output escapes and counts
    // as a failure.
    const Song again = VrnFile::decodeUtf8(once);
    const QByteArray twice =
        VrnFile::encodeUtf8(again, VrnFile::decodeEditorStateUtf8(once).value_or(VrnEditorState{}));
    // The second writing is compared with the first, not with the input, whose own formatting need
    // not survive decoding.
    require(once == twice, "a written song reads and writes back to the same bytes");
    return 0;
}
