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
