#pragma once

#include "model/song.h"

#include <QString>

#include <optional>

// How the files the program writes for the user are named and placed: songs, presets, exports and
// crash backups. Plain functions on texts; only exportInitialDir touches the disk.

// The name every file falls back to when its title leaves nothing; the same in every language.
inline constexpr char16_t kUntitled[] = u"Ohne Titel";

// A title made into a file base name that Windows accepts as well as this system, so songs can be
// carried between machines: "/ \ : * ? " < > |" and control characters become "-" (one each), white
// space is trimmed, a trailing run of periods and blanks is cut, an empty result becomes "Ohne Titel",
// and a stem that is a reserved device name (con, prn, aux, nul, com1-9, lpt1-9) gets a "-" after it.
QString safeFileBaseName(const QString& title);

// The base name proposed when a song is saved: safeFileBaseName with every run of white space made
// one "_" ("Autumn  Leaves" gives "Autumn_Leaves"); the fallback "Ohne Titel" keeps its blank.
QString suggestedFileName(const QString& title);

// The name with "." and the extension (given with or without its period) appended, unless it already
// ends with them in any case ("Song.PDF" stays, "Song.txt" becomes "Song.txt.mid").
QString suggestedNameWithExtension(const QString& name, const QString& extension);

// The path to write for a location chosen in a save dialog: the same rule, so a name typed without
// the extension gets it.
QString saveTargetPath(const QString& location, const QString& extension);

// The folder an export's save dialog opens in: "Export/<safe name>" in the project folder, created
// with its parents when missing. None when no project folder is set (or it is blank); the project
// folder itself when the export folder cannot be made. Never fails.
std::optional<QString> exportInitialDir(const std::optional<QString>& projectFolder, const QString& name);

// A song whose title holds the placeholder "%f" gets, in its place, the base name of the file it came
// from (without song-file extension), or nothing when it came from no file; the title is then
// trimmed. A title without "%f" leaves the song as it is. Templates and presets use it to take the
// name of the file they were opened from.
Song titelOhnePlatzhalter(const Song& song, const std::optional<QString>& path);
