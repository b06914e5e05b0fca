#pragma once

#include <QDateTime>
#include <QDebug>
#include <QString>

// A diagnostic line of the update steps: "[update] ", the local time in ISO 8601 and the text.
inline void updateLog(const QString& text)
{
    qDebug().noquote() << QStringLiteral("[update] ") + QDateTime::currentDateTime().toString(Qt::ISODate) +
                              u' ' + text;
}
