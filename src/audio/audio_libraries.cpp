#include "audio/audio_libraries.h"

#include <QLibrary>

#include <memory>

// The names the build found the libraries under (their sonames), set in CMakeLists.txt.
#if !defined(VARNEL_FLUIDSYNTH_LIBRARY) || !defined(VARNEL_SDL2_LIBRARY)
#error "the build names the libraries to open (VARNEL_FLUIDSYNTH_LIBRARY, VARNEL_SDL2_LIBRARY)"
#endif

namespace {

// One opened library: its functions, or the reason there are none.
template <typename Api>
struct OpenedAudioLibrary {
    std::unique_ptr<Api> api;
    QString error;
};

// Resolves one function of the table; false (with the reason kept) when the library lacks it.
template <typename Fn>
bool resolveAudioFunction(QLibrary& library, const char* name, Fn& slot, QString& error)
{
    slot = reinterpret_cast<Fn>(library.resolve(name));
    if (slot)
        return true;
    if (error.isEmpty())
        error = QStringLiteral("%1 fehlt in %2").arg(QLatin1String(name), library.fileName());
    return false;
}

template <typename Api, typename Fill>
OpenedAudioLibrary<Api> openAudioLibrary(const char* soname, Fill fill)
{
    OpenedAudioLibrary<Api> opened;
    QLibrary library(QString::fromLatin1(soname));
    if (!library.load()) {
        opened.error = QStringLiteral("%1 nicht ladbar: %2").arg(QLatin1String(soname), library.errorString());
        return opened;
    }
    auto api = std::make_unique<Api>();
    if (fill(library, *api, opened.error))
        opened.api = std::move(api);
    // The library stays loaded: QLibrary unloads only when asked to.
    return opened;
}

template <typename Api>
const Api* audioApiOrError(const OpenedAudioLibrary<Api>& opened, QString* error)
{
    if (!opened.api && error)
        *error = opened.error;
    return opened.api.get();
}

}  // namespace

#define VARNEL_RESOLVE_AUDIO_FUNCTION(name) ok = resolveAudioFunction(library, #name, api.name, error) && ok;

const FluidSynthApi* fluidSynthApi(QString* error)
{
    static const auto opened =
        openAudioLibrary<FluidSynthApi>(VARNEL_FLUIDSYNTH_LIBRARY, [](QLibrary& library, FluidSynthApi& api, QString& error) {
            bool ok = true;
            VARNEL_FLUIDSYNTH_FUNCTIONS(VARNEL_RESOLVE_AUDIO_FUNCTION)
            return ok;
        });
    return audioApiOrError(opened, error);
}

const SdlAudioApi* sdlAudioApi(QString* error)
{
    static const auto opened =
        openAudioLibrary<SdlAudioApi>(VARNEL_SDL2_LIBRARY, [](QLibrary& library, SdlAudioApi& api, QString& error) {
            bool ok = true;
            VARNEL_SDL_AUDIO_FUNCTIONS(VARNEL_RESOLVE_AUDIO_FUNCTION)
            return ok;
        });
    return audioApiOrError(opened, error);
}

#undef VARNEL_RESOLVE_AUDIO_FUNCTION
