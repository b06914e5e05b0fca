/*
 * Builds the chord types list as one flat sequence in which a title line opens each group and the
 * lines after it belong to that group. The spellings are written out here, while titles and
 * explanations come from the strings passed in. The texts are copied into the result, so a list
 * built before a change of language keeps the old ones and has to be built again.
 */
#include "shell/settings_dialog/chord_types_list.h"

#include "i18n/qv_strings.h"

namespace settings_dialog {

std::vector<ChordTypesLine> chordTypesList(const QvStrings& s)
{
    // A title leaves the forms empty; the flag, not the empty text, marks it as a section.
    auto section = [](QString title) { return ChordTypesLine{true, QString(), std::move(title)}; };
    // The forms are UTF-16 literals because some hold signs outside ASCII, such as ° and Δ. No
    // length is passed, so fromUtf16 reads up to the terminating zero.
    auto line = [](const char16_t* forms, QString text) {
        return ChordTypesLine{false, QString::fromUtf16(forms), std::move(text)};
    };
    // The order here is the order of the result, and only position ties a line to its section:
    // moved above a title, it joins the group before. Nothing is derived from the code that reads
    // chords, so a change in the accepted spellings has to be entered here by hand.
    return {
        section(s.chordTypesSectionRoot()),
        line(u"C  C#  Db  D  Eb  E", s.chordTypesRootNatural()),
        line(u"F  F#  Gb  G  Ab  A  Bb  B", s.chordTypesRootDash()),
        line(u"H  Hb", s.chordTypesRootGerman()),
        section(s.chordTypesSectionTriad()),
        line(u"C", s.chordTypesTriadMajor()),
        line(u"Cm  C-  Cmin  Cminor", s.chordTypesTriadMinor()),
        line(u"Cdim  C°  Co  Cdiminished", s.chordTypesTriadDim()),
        line(u"Caug  C+  Caugmented", s.chordTypesTriadAug()),
        line(u"Csus2  Csus4", s.chordTypesTriadSus()),
        section(s.chordTypesSectionSeventh()),
        line(u"C7", s.chordTypesDom7()),
        line(u"Cmaj7  CM7  CΔ  CΔ7  Cj7  Cmajor7", s.chordTypesMaj7()),
        line(u"Cm7  C-7", s.chordTypesMin7()),
        line(u"Cmmaj7  CmM7  Cmj7  Cm(maj7)", s.chordTypesMinMaj7()),
        line(u"CminMaj7  Cminmaj7", s.chordTypesMinMaj7Long()),
        line(u"Cdim7  C°7  Co7", s.chordTypesDim7()),
        line(u"Cm7b5  Cø  Cø7  Co/", s.chordTypesHalfDim()),
        line(u"Caug7  C+7", s.chordTypesAug7()),
        section(s.chordTypesSectionExtensions()),
        line(u"C6  Cm6", s.chordTypesSixth()),
        line(u"C6/9", s.chordTypesSixNine()),
        line(u"C9  Cm9  Cmaj9  CΔ9  Cj9", s.chordTypesNinth()),
        line(u"C11  Cm11  Cmaj11", s.chordTypesEleventh()),
        line(u"C13  Cm13  Cmaj13", s.chordTypesThirteenth()),
        line(u"Cø9  Cmmaj9  Cmmaj11", s.chordTypesMixedExtensions()),
        section(s.chordTypesSectionAlterations()),
        line(u"C7b5  C7#5  C7b9  C7#9", s.chordTypesAlt5_9()),
        line(u"C7b13  C7#11", s.chordTypesAlt11_13()),
        section(s.chordTypesSectionAdd()),
        line(u"Cadd9  Cadd2", s.chordTypesAdd9()),
        line(u"Cadd11  Cadd4", s.chordTypesAdd11()),
        line(u"Cno3  Comit3", s.chordTypesNo3()),
        line(u"Cno5  Comit5", s.chordTypesNo5()),
        line(u"C5", s.chordTypesPower()),
        section(s.chordTypesSectionBracket()),
        line(u"Am(maj7)  D7(b9)", s.chordTypesBracket()),
        section(s.chordTypesSectionSlash()),
        line(u"C/E  Bb/G  Am/G", s.chordTypesSlashBass()),
        line(u"C/H  C/Hb", s.chordTypesSlashGerman()),
        section(s.chordTypesSectionSpecial()),
        line(u"N.C.  NC  n.c.", s.chordTypesNC()),
        line(u"/", s.chordTypesSlash()),
    };
}

} // namespace settings_dialog
