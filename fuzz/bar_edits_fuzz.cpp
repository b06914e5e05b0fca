// Any bytes as the choices of a musician at the sheet: a song made from them, with repeats, endings,
// multi-bar rests, hidden bars and signature changes, then a sequence of the sheet's own bar and chord
// commands, each step held to what the song promises: its form stays whole, undo gives back exactly the
// song before the step and redo the song after it, the song saved and opened again is the same song,
// the sheet draws on screen and on paper the form playback reads and what the bars carry where they
// carry it, and the arrangement check reports every flaw of the form. The seeds (fuzz/seeds/bar_edits)
// are recorded sequences that reach deep forms, one of them the sequence that once left a volta group
// overlapping itself: a short run of the unoptimised target gets through little more than its seeds.

#include "sheet/state/edit_sequence.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Each choice reads the next byte (two for a choice among more than 256); past the last byte every
// choice is the first of its range.
class ByteChoices : public sheet_test::EditChoices {
public:
    ByteChoices(const std::uint8_t* data, size_t size) : data_(data), size_(size) {}

    int pick(int lo, int hi) override
    {
        if (hi <= lo)
            return lo;
        const unsigned span = static_cast<unsigned>(hi - lo) + 1;
        unsigned value = next();
        if (span > 256)
            value = value << 8 | next();
        return lo + static_cast<int>(value % span);
    }
    bool spent() const { return at_ >= size_; }

private:
    unsigned next() { return at_ < size_ ? data_[at_++] : 0; }

    const std::uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void require(const std::string& broken, const sheet_test::EditSequence& sequence)
{
    if (broken.empty())
        return;
    std::fprintf(stderr, "broken promise: %s\nafter: %s\n", broken.c_str(),
                 sequence.steps().join(QStringLiteral(" / ")).toUtf8().constData());
    std::abort();
}

// At most this many steps for one input: a longer sequence says little more than several short ones.
constexpr int kMostSteps = 48;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    ByteChoices choices(data, size);
    sheet_test::EditSequence sequence(choices);
    require(sequence.start(), sequence);
    for (int i = 0; i < kMostSteps && !choices.spent(); ++i)
        require(sequence.step(), sequence);
    return 0;
}
