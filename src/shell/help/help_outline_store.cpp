/*
 * Turns a language into a parsed help outline. The language picks an asset path, the injected
 * reader fetches the text with German as the fallback, the key names are spelled out, and the
 * parser's result is shared through an already completed Pending. Only a successful load enters
 * the cache, under the language that was asked for.
 */
#include "shell/help/help_outline_store.h"

#include "base/assets.h"
#include "shell/help/help_platform_keys.h"

#include <utility>

QString helpOutlineAsset(AppLanguage language)
{
    switch (language) {
    case AppLanguage::en: return QStringLiteral("assets/help/help-terms.md");
    case AppLanguage::es: return QStringLiteral("assets/help/ayuda-terminos.md");
    case AppLanguage::it: return QStringLiteral("assets/help/aiuto-termini.md");
    case AppLanguage::de: break;
    }
    return QStringLiteral("assets/help/hilfe-begriffe.md");
}

std::optional<LoadedHelpText> ladeMitRueckfall(AppLanguage language, const TextAssetReader& read)
{
    if (std::optional<QString> text = read(helpOutlineAsset(language)))
        return LoadedHelpText{language, std::move(*text)};
    // German has just been tried, so the same file is not read twice.
    if (language == AppLanguage::de)
        return std::nullopt;
    if (std::optional<QString> text = read(helpOutlineAsset(AppLanguage::de)))
        return LoadedHelpText{AppLanguage::de, std::move(*text)};
    return std::nullopt;
}

HelpOutlineStore::HelpOutlineStore(TextAssetReader read) : read_(std::move(read)) {}

Pending<HelpOutlineResult> HelpOutlineStore::load(AppLanguage language)
{
    if (const auto it = cache_.find(language); it != cache_.end())
        return it->second;
    const std::optional<LoadedHelpText> loaded = ladeMitRueckfall(language, read_);
    if (!loaded)
        return Pending<HelpOutlineResult>::completed(nullptr);
    // The key names follow the language of the text, not of the request: when Spanish falls back
    // to the German file, it says "Strg", and the outline is still cached under Spanish.
    auto outline =
        std::make_shared<const HelpOutline>(parseHelpOutline(helpKeysForPlatform(loaded->text, loaded->language)));
    const Pending<HelpOutlineResult> result = Pending<HelpOutlineResult>::completed(std::move(outline));
    cache_.emplace(language, result);
    return result;
}

HelpOutlineStore& HelpOutlineStore::program()
{
    static HelpOutlineStore store([](const QString& path) { return readTextAsset(path); });
    return store;
}
