#pragma once

#include "settings/app_settings.h"
#include "sheet/state/pdf_export_port.h"

#include <optional>

// The PDF export of a song as the page asks for it: the song's title, the settings' margins and
// title choice, the program's credit, and the footer and write-error texts in the settings'
// language. The capture adds what only the laid-out sheet knows (pdf_pages::measureSheet); tests
// and benchmarks build their requests here too, so that they export what a user does.
PdfExportRequest pdfExportRequest(const Song& song, const AppSettings& settings,
                                  std::optional<QString> fileBaseName, std::optional<QString> initialFolder);
