#pragma once

#include "base/pending.h"
#include "settings/app_language.h"
#include "shell/help/help_outline.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

// Reads a text asset whole, by its asset path ("assets/help/help-terms.md"); none when it cannot.
using TextAssetReader = std::function<std::optional<QString>(const QString& assetPath)>;

// The help file of a language: German "assets/help/hilfe-begriffe.md", English "…/help-terms.md",
// Spanish "…/ayuda-terminos.md", Italian "…/aiuto-termini.md".
QString helpOutlineAsset(AppLanguage language);

struct LoadedHelpText {
    AppLanguage language;  // the one actually read
    QString text;
};

// The language's help file, else the German one; none when not even that can be read.
std::optional<LoadedHelpText> ladeMitRueckfall(AppLanguage language, const TextAssetReader& read);

// An outline, or null when no help file could be read.
using HelpOutlineResult = std::shared_ptr<const HelpOutline>;

// The parsed help outline per language, read once and kept for the run. A language whose files could
// not be read is not remembered, so that opening the help again tries again.
class HelpOutlineStore {
public:
    explicit HelpOutlineStore(TextAssetReader read);

    // The key names adapted to the language actually read, then parsed. Every later request for the
    // language answers the same outline.
    Pending<HelpOutlineResult> load(AppLanguage language);

    // The program's store, reading the installed assets.
    static HelpOutlineStore& program();

private:
    TextAssetReader read_;
    std::map<AppLanguage, Pending<HelpOutlineResult>> cache_;
};
