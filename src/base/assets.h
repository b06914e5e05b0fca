#pragma once

#include <QString>

#include <optional>

// Where the installed assets (fonts, help, pictures) live: $VARNEL_ASSET_DIR when set, else what
// assetDirNear finds from the executable's folder. Empty when none is found.
QString assetDir();

// The asset folder of a program in programDir: an "assets" folder in it or up to three folders above
// it (a build tree), or the installed one below one of those, at <prefix>/share/varnel-pro/assets
// for a program installed in <prefix>/bin. Empty when there is none.
QString assetDirNear(const QString& programDir);

// The file of an asset path as the program names its assets ("assets/help/help-terms.md",
// "images/help/takt.png"): the path below the asset folder; empty when there is no asset folder.
QString assetFilePath(const QString& assetPath);

// A text asset read whole as UTF-8; none when it is missing or cannot be read.
std::optional<QString> readTextAsset(const QString& assetPath);

// Reads the font library's configuration and the caches of the system's fonts, which the first font
// the program uses waits for otherwise; where an earlier start wrote the cache of the bundled font
// folder (cacheBundledFonts), the bundled faces are listed from it with the system's, and
// loadBundledFonts has nothing left to read. Runs before the application object exists, on a thread
// of its own; nothing may use fonts until it has returned.
void prepareFontLibrary();

// Writes the font library's cache of the bundled font folder for the next start, unless this start
// found one. Reads every bundled face when it does: call it off the main thread, once the window is
// on the screen.
void cacheBundledFonts();

// The bundled fonts in two parts: the faces the window measures its text with while it is built
// beneath the splash (the interface's face in the weights it uses, the status bar's, the tool bars'
// symbol face and the handwritten script of the wordmark and the chords), which the program loads
// before it makes its window, and the others, the notes' faces among them, which follow once the
// window is on the screen.
enum class BundledFonts { firstFrame, rest, all };

// Registers the font files of the asset folder with the application (the unpacked form of a file
// where setup left both); returns how many loaded. A missing folder or file is logged and skipped:
// the program runs on with the system fonts.
int loadBundledFonts(BundledFonts which = BundledFonts::all);
