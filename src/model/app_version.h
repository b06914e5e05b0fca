#pragma once

#include <QString>

// The running program's version and build: one place for every file, window and update check that
// states them.
namespace app_version {

// "2.0.9": written into every song file, and the key of the what's-new texts.
QString number();
// 49: what the update check compares an offered build with.
int build();
// "2.0.9 (49)"
QString numberAndBuild();
// "Varnel Pro", the product the version is of.
QString product();
// "Varnel Pro 2.0.9": the credit of a PDF, the software of a MusicXML file, the status bar.
QString productAndVersion();

}  // namespace app_version
