#pragma once

#include <QString>
#include <QStringList>

// Joins path parts with "/": empty parts are skipped, the first part is taken whole, every later part
// loses its leading "/" and "\" characters, and no separator is added after a part that already ends
// in one. Never fails.
QString pathJoin(const QStringList& parts);
