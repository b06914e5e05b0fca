#include "base/runtime_library.h"

#include <gtest/gtest.h>

namespace runtime_library_test {

using Unary = double (*)(double);

// One slot of the C maths library's functions.
struct MathsApi {
    Unary cos = nullptr;
};

struct Case {
    const char* what;
    QString soname;
    const char* function;
    bool opens;
    const char* errorHas;  // null: no error
};

// What a user of the mechanism sees: the table only when the library opened and every function
// resolved, else none and a reason that names what was missing.
TEST(RuntimeLibrary, OpensResolvesOrSaysWhyNot)
{
    const Case cases[] = {
        {"present", QStringLiteral("libm.so.6"), "cos", true, nullptr},
        {"function missing", QStringLiteral("libm.so.6"), "no_such_function_in_libm", false,
         "no_such_function_in_libm fehlt in"},
        {"library missing", QStringLiteral("libvarnel-not-there.so.9"), "cos", false,
         "libvarnel-not-there.so.9 nicht ladbar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto opened = openRuntimeApi<MathsApi>(c.soname, [&](RuntimeLibrary& library, MathsApi& api) {
            return library.resolve(c.function, api.cos);
        });
        QString error;
        const MathsApi* api = opened.get(&error);
        EXPECT_EQ(api != nullptr, c.opens);
        if (c.errorHas)
            EXPECT_TRUE(error.contains(QLatin1String(c.errorHas))) << error.toStdString();
        else
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        if (api)
            EXPECT_DOUBLE_EQ(api->cos(0.0), 1.0);
    }
}

// With several functions, the first missing one is named and one missing is enough to give no table.
TEST(RuntimeLibrary, OneMissingFunctionOfSeveralGivesNoTable)
{
    struct Two {
        Unary a = nullptr;
        Unary b = nullptr;
    };
    QString error;
    const auto opened = openRuntimeApi<Two>(QStringLiteral("libm.so.6"), [](RuntimeLibrary& library, Two& api) {
        bool ok = library.resolve("missing_first", api.a);
        ok = library.resolve("missing_second", api.b) && ok;
        return ok;
    });
    EXPECT_EQ(opened.get(&error), nullptr);
    EXPECT_TRUE(error.startsWith(QLatin1String("missing_first fehlt"))) << error.toStdString();
}

}  // namespace runtime_library_test
