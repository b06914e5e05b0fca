#pragma once

#include <QString>

// Where the installed assets (fonts, help, pictures) live: $VARNEL_ASSET_DIR when set, else the
// "assets" folder found next to or above the executable. Empty when none is found.
QString assetDir();

// Registers every font file of the asset folder with the application; returns how many loaded.
// A missing folder or file is logged and skipped: the program runs on with the system fonts.
int loadBundledFonts();
