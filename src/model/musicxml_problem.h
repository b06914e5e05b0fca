#pragma once

// What is wrong with a MusicXML or MXL file, as the user is told it in the interface language. The
// libraries' own reasons (libzip's, pugixml's) stay in the log.
enum class MusicXmlProblem {
    notMxl,                 // the bytes are no ZIP archive the import can read
    mxlUnavailable,         // the ZIP library is missing on this system
    entryOutside,           // an entry's name leads outside the archive (subject: the entry)
    entryEncrypted,         // subject: the entry
    entryTooLarge,          // larger than 64 MiB (subject: the entry)
    entryLargerThanStated,  // inflates past the size the archive states (subject: the entry)
    noScore,                // the archive holds no score
    scoreMissing,           // the score the archive names is not in it (subject: its name)
    scoreNotUtf8,
    notXml,
    tooManyElements,        // subject: the cap
    tooManyMeasures,        // subject: the cap
    notPartwise,            // the root is another element (subject: its name)
    noPart,
    timeTooLong,            // a compound time signature adds up to more than a bar holds (subject: as written)
};

// What an import read in a file but could not keep, counted by kind, so that the user is told: a lead
// sheet here has no place for it, and the song is read as near to it as the song can hold.
struct MusicXmlLosses {
    int tempoChanges = 0;     // marks that change the tempo after the start: the song has one tempo
    int shortNotes = 0;       // notes shorter than a sixteenth that found no sixteenth of their own
    int graceNotes = 0;
    int quarterTones = 0;     // alterations that are no whole semitone, read on the nearest key
    int crowdedChords = 0;    // chord symbols on the sixteenth of another one, or where the bar has ended
    int incompleteBars = 0;   // measures inside the song shorter than their time signature, filled with rests
    int notesPastBarEnd = 0;  // notes that start where the time signature has ended the bar
    int notesOverOthers = 0;  // notes of the melody's voice written where another of its notes sounds
    // double barlines that a repeat start after them takes the place of: a barline is one or the other
    int doubleBarlinesAtRepeats = 0;

    bool any() const
    {
        return tempoChanges > 0 || shortNotes > 0 || graceNotes > 0 || quarterTones > 0 || crowdedChords > 0 ||
               incompleteBars > 0 || notesPastBarEnd > 0 || notesOverOthers > 0 || doubleBarlinesAtRepeats > 0;
    }
    MusicXmlLosses& operator+=(const MusicXmlLosses& other)
    {
        tempoChanges += other.tempoChanges;
        shortNotes += other.shortNotes;
        graceNotes += other.graceNotes;
        quarterTones += other.quarterTones;
        crowdedChords += other.crowdedChords;
        incompleteBars += other.incompleteBars;
        notesPastBarEnd += other.notesPastBarEnd;
        notesOverOthers += other.notesOverOthers;
        doubleBarlinesAtRepeats += other.doubleBarlinesAtRepeats;
        return *this;
    }
    friend bool operator==(const MusicXmlLosses&, const MusicXmlLosses&) = default;
};
