#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QIODevice;

// The platform's key-value preferences store. The program uses QSettingsPreferencesStore; tests use
// FakePreferencesStore (settings/fake_preferences_store.h) or a QSettings INI file in a temporary
// folder, never the real user's preferences.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    // The stored value; an invalid QVariant when the key is missing.
    virtual QVariant value(const QString& key) = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    // Pushes the writes so far to permanent storage. False when they did not land, with the reason.
    virtual bool flush(QString* error = nullptr) = 0;

    // Typed getters over value(): absent when the key is missing or its value does not read as the
    // type. Text-only backends (INI files) hand every value back as text, so texts that spell the
    // type ("true", "512", "0.35") are read as well.
    std::optional<bool> getBool(const QString& key);
    std::optional<qint64> getInt(const QString& key);
    std::optional<double> getDouble(const QString& key);
    std::optional<QString> getString(const QString& key);
    std::optional<QStringList> getStringList(const QString& key);
};

// The typed readings of one value, shared by the getters above.
namespace preferences_value {
std::optional<bool> toBool(const QVariant& value);
std::optional<qint64> toInt(const QVariant& value);
std::optional<double> toDouble(const QVariant& value);
std::optional<QString> toString(const QVariant& value);
std::optional<QStringList> toStringList(const QVariant& value);
}  // namespace preferences_value

// The preferences file: INI text as the toolkit writes it, read back with every value as plain text
// (a text, or a list of texts where the file has commas outside quotes). The toolkit's own INI reader
// turns texts like "@Variant(…)" into typed values, and a deeply nested one overflows the stack while
// it does, at every start; this reader never makes anything but text of a value. A line it cannot read
// is passed over, so no file makes reading fail.
namespace preferences_ini {
bool read(QIODevice& device, QSettings::SettingsMap& map);
bool write(QIODevice& device, const QSettings::SettingsMap& map);
// The format registered with QSettings (extension "conf"), on first use.
QSettings::Format format();
}  // namespace preferences_ini

// The program's preferences store on QSettings, in the format above.
class QSettingsPreferencesStore : public PreferencesStore {
public:
    // The application's own settings (organisation and application name of the running program).
    QSettingsPreferencesStore();
    // An INI file at the given path.
    explicit QSettingsPreferencesStore(const QString& iniFilePath);
    ~QSettingsPreferencesStore() override;

    QVariant value(const QString& key) override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    bool flush(QString* error = nullptr) override;

    QSettings& settings() { return *settings_; }

private:
    std::unique_ptr<QSettings> settings_;
};
