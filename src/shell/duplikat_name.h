#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The title of a duplicated song: the name without an earlier duplicate suffix, followed by the
// first suffix of the series "(Duplicate)", "(Duplicate 2)", … that no open tab uses yet. The suffix
// text comes in the interface language; a name of nothing gives the suffix alone.
QString duplikatName(const std::optional<QString>& name, const QStringList& existingNames, const QString& suffix);
