// Any text as a chord symbol, in both note-name readings: normalising (a stored chord cleaned up again
// stays as it is), the validity check (the hand-written matcher against the compiled pattern it stands
// for), the display forms (the one the sheet shows and the one the editor offers read back as the chord
// stored), the tones and transposition, each with the promises the rest of the program relies on.

#include "model/chord_syntax.h"
#include "model/chord_tones.h"
#include "model/transpose.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

void require(bool ok, const char* promise, const QString& text)
{
    if (!ok) {
        std::fprintf(stderr, "broken promise: %s, for \"%s\"\n", promise, text.toUtf8().constData());
        std::abort();
    }
}

bool isSpecial(const QString& text)
{
    return text == u"N.C." || text == u"/" || text == u"Varnel";
}

void checkMatcher(const QString& text)
{
    if (text.isEmpty() || isSpecial(text))
        return;
    const bool compiled = ChordSyntax::chordRegexStrict().match(text).hasMatch();
    require(ChordSyntax::isValidNormalized(text) == compiled, "the matcher agrees with the compiled pattern", text);
}

std::vector<int> shifted(const std::vector<int>& tones, int n)
{
    std::vector<int> out;
    for (const int pc : tones)
        out.push_back(((pc + n) % 12 + 12) % 12);
    std::sort(out.begin(), out.end());
    return out;
}

void checkTones(const QString& chord)
{
    const std::optional<std::vector<int>> tones = ChordTones::tones(chord);
    const std::optional<int> root = ChordTones::root(chord);
    const std::optional<int> bass = ChordTones::bass(chord);
    require(tones.has_value() == root.has_value(), "a chord with tones has a root", chord);
    require(!root || bass, "a chord with a root has a bass", chord);  // a slash bass may come without a root
    if (tones) {
        require(std::is_sorted(tones->begin(), tones->end()) &&
                    std::adjacent_find(tones->begin(), tones->end()) == tones->end(),
                "tones are sorted and distinct", chord);
        require(tones->front() >= 0 && tones->back() <= 11, "tones are pitch classes", chord);
        require(std::binary_search(tones->begin(), tones->end(), *root), "the root sounds", chord);
        require(*bass >= 0 && *bass <= 11, "the bass is a pitch class", chord);
    }
    for (const AutoChordNotesMode mode : {AutoChordNotesMode::root, AutoChordNotesMode::triad})
        require(!autoChordStackPitches(chord, 0, mode).empty(), "automatic chord notes are never empty", chord);
    (void)ChordTones::preferFlat(chord);
}

// A stored chord (canonical, with its root at the start) moved by n sounds its tones moved by n, keeps
// its validity, and its root moves with it.
void checkTransposition(const QString& chord, int n)
{
    const bool stored = ChordSyntax::normalize(chord, true) == chord && ChordTones::parseRoot(chord).has_value();
    const std::optional<std::vector<int>> tones = ChordTones::tones(chord);
    for (const bool preferFlat : {true, false}) {
        const QString moved = transposeChordString(chord, n, preferFlat);
        checkTones(moved);
        if (stored && tones) {
            require(ChordTones::tones(moved) == shifted(*tones, n), "transposed tones move by the interval", chord);
            require(ChordTones::root(moved) == shifted({*ChordTones::root(chord)}, n).front(),
                    "the transposed root moves by the interval", chord);
            require(ChordSyntax::isValidNormalized(moved) == ChordSyntax::isValidNormalized(chord),
                    "transposition keeps validity", chord);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    // Chord symbols are short; the compiled pattern is only the reference here.
    if (size > 256)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const int n = 1 + static_cast<int>(size % 11);
    checkMatcher(text);
    for (const bool international : {true, false}) {
        ChordSyntax::setUseInternationalNoteNames(international);
        const QString normalized = ChordSyntax::normalize(text);
        require(normalized == ChordSyntax::normalize(text, international), "the flag picks the reading", text);
        require(ChordSyntax::isValid(text) == (!text.isEmpty() && ChordSyntax::isValidNormalized(normalized)),
                "validity is the canonical form's", text);
        checkMatcher(normalized);
        require(ChordSyntax::normalize(normalized, true) == normalized, "a stored chord cleaned up again stays",
                normalized);
        const bool valid = ChordSyntax::isValidNormalized(normalized);
        for (const bool symbol : {true, false}) {
            ChordSyntax::setHalfDiminishedAsSymbol(symbol);
            const QString plain = ChordSyntax::toDisplay(normalized);
            const QString wrapped = ChordSyntax::toDisplay(normalized, true);
            const QString editable = ChordSyntax::toEditable(normalized);
            require(normalized.isEmpty() == plain.isEmpty() && plain.isEmpty() == wrapped.isEmpty() &&
                        wrapped.isEmpty() == editable.isEmpty(),
                    "a display form is empty only for no chord", normalized);
            require(!valid || ChordSyntax::normalize(plain, true) == normalized,
                    "the chord as shown, read with the international names it is shown in, is the chord stored",
                    normalized);
            require(!valid || ChordSyntax::normalize(editable) == normalized,
                    "the chord the editor offers, committed unchanged, is the chord stored", normalized);
        }
        checkTones(normalized);
        checkTransposition(normalized, n);
        checkTransposition(normalized, -n);
    }
    checkTones(text);
    return 0;
}
