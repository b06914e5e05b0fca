#include "settings/preferences_store.h"

#include <QSettings>

#include <limits>

namespace preferences_value {

std::optional<bool> toBool(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text == QLatin1StringView("true"))
            return true;
        if (text == QLatin1StringView("false"))
            return false;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<qint64> toInt(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        const qulonglong u = value.toULongLong();
        if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(u);
    }
    case QMetaType::QString: {
        bool ok = false;
        const qint64 v = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> toDouble(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double v = value.toString().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(v) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> toString(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QStringList> toStringList(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QStringList:
        return value.toStringList();
    case QMetaType::QVariantList: {
        QStringList list;
        for (const QVariant& item : value.toList()) {
            if (item.typeId() != QMetaType::QString)
                return std::nullopt;
            list << item.toString();
        }
        return list;
    }
    case QMetaType::QString:
        // An INI file keeps a list of one text as that text.
        return QStringList{value.toString()};
    default:
        return std::nullopt;
    }
}

}  // namespace preferences_value

std::optional<bool> PreferencesStore::getBool(const QString& key)
{
    return preferences_value::toBool(value(key));
}

std::optional<qint64> PreferencesStore::getInt(const QString& key)
{
    return preferences_value::toInt(value(key));
}

std::optional<double> PreferencesStore::getDouble(const QString& key)
{
    return preferences_value::toDouble(value(key));
}

std::optional<QString> PreferencesStore::getString(const QString& key)
{
    return preferences_value::toString(value(key));
}

std::optional<QStringList> PreferencesStore::getStringList(const QString& key)
{
    return preferences_value::toStringList(value(key));
}

QSettingsPreferencesStore::QSettingsPreferencesStore() : settings_(std::make_unique<QSettings>()) {}

QSettingsPreferencesStore::QSettingsPreferencesStore(const QString& iniFilePath)
    : settings_(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat))
{
}

QSettingsPreferencesStore::~QSettingsPreferencesStore() = default;

QVariant QSettingsPreferencesStore::value(const QString& key)
{
    return settings_->value(key);
}

void QSettingsPreferencesStore::setValue(const QString& key, const QVariant& value)
{
    settings_->setValue(key, value);
}

void QSettingsPreferencesStore::remove(const QString& key)
{
    settings_->remove(key);
}

bool QSettingsPreferencesStore::flush(QString* error)
{
    settings_->sync();
    switch (settings_->status()) {
    case QSettings::NoError:
        return true;
    case QSettings::AccessError:
        if (error)
            *error = QStringLiteral("kein Schreibzugriff auf ") + settings_->fileName();
        return false;
    case QSettings::FormatError:
        if (error)
            *error = QStringLiteral("Formatfehler in ") + settings_->fileName();
        return false;
    }
    return false;
}
