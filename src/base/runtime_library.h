#pragma once

#include <QLibrary>
#include <QString>

#include <memory>

// A C library the program opens when it first needs it instead of linking it: the dynamic loader
// maps and relocates every linked library (and all it pulls in) before main runs, while most of them
// serve a feature the window's first frame does not need.
//
// A user declares a table of the functions it calls, one member per function with the function's
// own name and type (VARNEL_RUNTIME_FUNCTION), and defines the function that opens it once
// (VARNEL_DEFINE_RUNTIME_API). The library stays open for the life of the program.

#define VARNEL_RUNTIME_FUNCTION(name) decltype(&::name) name = nullptr;
// Inside the fill function of openRuntimeApi, whose parameters are named `library` and `api`, and
// with a `bool ok` that starts true.
#define VARNEL_RUNTIME_RESOLVE(name) ok = library.resolve(#name, api.name) && ok;

// One library opened by its soname; every resolve that fails keeps the first reason.
class RuntimeLibrary {
public:
    explicit RuntimeLibrary(const QString& soname);

    bool loaded() const { return loaded_; }
    const QString& error() const { return error_; }

    // The function `name` into slot; false (with the reason kept) when the library lacks it.
    template <typename Fn>
    bool resolve(const char* name, Fn& slot)
    {
        slot = reinterpret_cast<Fn>(resolveAddress(name));
        return slot != nullptr;
    }

private:
    QFunctionPointer resolveAddress(const char* name);

    QLibrary library_;
    bool loaded_ = false;
    QString error_;
};

// A table of a library's functions, or the reason there is none.
template <typename Api>
struct RuntimeApi {
    std::unique_ptr<Api> api;
    QString error;

    // The table, or null with the reason put into error (when given).
    const Api* get(QString* whyNot) const
    {
        if (!api && whyNot)
            *whyNot = error;
        return api.get();
    }
};

// Opens soname and lets fill(RuntimeLibrary& library, Api& api) resolve the table; the table only when
// the library opened and fill resolved every function.
template <typename Api, typename Fill>
RuntimeApi<Api> openRuntimeApi(const QString& soname, Fill fill)
{
    RuntimeApi<Api> opened;
    RuntimeLibrary library(soname);
    if (library.loaded()) {
        auto api = std::make_unique<Api>();
        if (fill(library, *api))
            opened.api = std::move(api);
    }
    opened.error = library.error();
    return opened;
}

// Defines `const Api* accessor(QString* error)`: the table of soname's functions named by the X-macro
// list `functions`, opened at the first call (from any thread); null when the library cannot be opened
// or lacks one of them, and then error (when given) says why.
#define VARNEL_DEFINE_RUNTIME_API(accessor, Api, soname, functions)                                          \
    const Api* accessor(QString* error)                                                                      \
    {                                                                                                        \
        static const auto opened = openRuntimeApi<Api>(QStringLiteral(soname), [](RuntimeLibrary& library, Api& api) { \
            bool ok = true;                                                                                  \
            functions(VARNEL_RUNTIME_RESOLVE)                                                                \
            return ok;                                                                                       \
        });                                                                                                  \
        return opened.get(error);                                                                            \
    }
