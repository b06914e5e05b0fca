#pragma once

#include "i18n/qv_strings.h"

#include <QString>

// Reaches the private quoting method: the tests that check quote marks, and those that find the
// names the help quotes as the program shows them.
struct QvStringsTestAccess {
    static QString q(const QvStrings& strings, const QString& text) { return strings.q(text); }
};
