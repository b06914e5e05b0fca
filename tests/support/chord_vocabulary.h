#pragma once

#include "model/chord_syntax.h"

#include <QString>
#include <QStringList>

// Every chord type the chord syntax can say: each quality with each extension, the common runs of
// alterations and one suspension, added or omitted tone after them, and the parenthesised forms, kept
// where the syntax accepts the combination. Suffixes only: the tests put roots and basses in front.
namespace chord_vocabulary {

inline const QStringList& suffixes()
{
    static const QStringList all = [] {
        const char* qualities[] = {"", "m", "maj", "mmaj", "dim", "aug", "sus", "sus2", "sus4"};
        const char* extensions[] = {"", "5", "6", "7", "9", "11", "13", "6/9"};
        const char* alterations[] = {"", "b5", "#5", "b9", "#9", "#11", "b13", "#13", "b9#11", "#5#9", "b5b9", "b9b13", "#9#11"};
        const char* tails[] = {"", "sus", "sus4", "sus2", "add9", "add2", "add11", "add4", "no3", "no5", "omit3"};
        QStringList out;
        for (const char* q : qualities) {
            for (const char* e : extensions) {
                for (const char* a : alterations) {
                    for (const char* t : tails) {
                        const QString suffix = QLatin1String(q) + QLatin1String(e) + QLatin1String(a) + QLatin1String(t);
                        if (ChordSyntax::isValidNormalized(QLatin1Char('C') + suffix) && !out.contains(suffix))
                            out << suffix;
                    }
                }
            }
        }
        out << QStringLiteral("m(maj7)") << QStringLiteral("7(b9)") << QStringLiteral("(b9)") << QStringLiteral("7(#11)")
            << QStringLiteral("(add9)");
        // Tones in parentheses: added tones no extension brings, beside alterations.
        for (const char* grouped : {"7(13)", "m7(13)", "maj7(13)", "9(13)", "m7(9)", "7(b9,13)", "7(maj7)",
                                    "m7(b5,13)", "(9)", "m(maj7,9)", "7(13)b13"})
            out << QLatin1String(grouped);
        return out;
    }();
    return all;
}

// Roots as stored, every pitch class with both spellings of the black keys.
inline const QStringList& roots()
{
    static const QStringList all{"C", "C#", "Db", "D", "Eb", "D#", "E", "F", "F#", "Gb", "G", "Ab", "G#", "A", "Bb", "A#", "B", "Cb"};
    return all;
}

}  // namespace chord_vocabulary
