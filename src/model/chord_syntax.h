#pragma once

#include <QString>

class QRegularExpression;

// Everything that reads a chord symbol goes through here: the canonical form the song stores,
// the validity check, and the display form that only the screen and print ever see.
//
// Two process-wide flags steer it. They mirror two user settings and are written only by the
// settings controller (at its construction and when the setting changes); everything else reads.
class ChordSyntax {
public:
    ChordSyntax() = delete;

    // True: a bare upper-case B is B natural. False (German names): a bare upper-case B root or
    // bass is B flat, and B natural is typed as H.
    static bool useInternationalNoteNames();
    static void setUseInternationalNoteNames(bool on);

    // True: the display form shows "°" for dim and "ø" for m7b5.
    static bool halfDiminishedAsSymbol();
    static void setHalfDiminishedAsSymbol(bool on);

    // Canonical form of a typed chord; the empty text for blank input. "/", "%" and the product
    // token "Varnel" come out unchanged. Reads the note-name flag.
    static QString normalize(const QString& text);
    // The same with the note-name reading given explicitly instead of taken from the flag.
    static QString normalize(const QString& text, bool internationalNoteNames);

    // Empty raw text is invalid; otherwise normalise and check the canonical form.
    static bool isValid(const QString& text);
    // The canonical-form half of isValid: "N.C.", "/" and "Varnel", or a match of the strict pattern.
    static bool isValidNormalized(const QString& text);

    // Display form of a stored chord (reads the half-diminished flag); with `parenthesize`
    // the alterations are put in parentheses as well. Its note names are the stored, international
    // ones in either note-name reading.
    static QString toDisplay(const QString& chord, bool parenthesize = false);
    // The display form as the chord editor offers it: written in the reading the user types in, so
    // that the text committed unchanged reads back as the chord stored. Under German names a bare B
    // natural (root or bass) is written H, since a typed B is B flat there.
    static QString toEditable(const QString& chord);

    // Each run of alterations (b/# with 5, 9, 11 or 13) after the root in parentheses;
    // parentheses that already hold only alterations are merged into the run, and runs inside
    // any other parenthesised group are left as they are.
    static QString parenthesizeTensions(const QString& text);

    // The strict chord pattern as a compiled expression (built once, on first use). isValidNormalized
    // does not run it: it uses an equivalent hand-written matcher, which is much faster.
    static const QRegularExpression& chordRegexStrict();
};

// The rules of a chord typed into the chord row and stored: besides a chord symbol the field takes
// "%", which makes the bar repeat the one before (applyBarRepeatRules in model/bar_timing.h).
// Whether a typed chord may be committed: exactly "%", or a valid chord symbol.
bool istGueltigeAkkordEingabe(const QString& typed);
// The form a typed chord is stored in: "%" stays as typed; anything else is normalised.
QString eingabeNormalisiert(const QString& text);
