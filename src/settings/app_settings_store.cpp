/*
 * Turns an AppSettings record into preference entries and back by walking the field table. On
 * loading, the row's form picks the read() overload, which hands back a usable value or nothing;
 * on saving, the value's own type picks stored(), and an absent value removes its key. Both sides
 * have to agree on how a row is represented, as only loading checks it. The writes all go out
 * before one flush, whose result decides what save() returns.
 */
#include "settings/app_settings_store.h"

#include "settings/app_settings_fields.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <type_traits>

namespace {

using namespace settings_fields;

const QString kPrefix = QStringLiteral("qv.");

QString key(std::string_view name)
{
    return kPrefix + QLatin1StringView(name.data(), qsizetype(name.size()));
}

// --- reading: the stored value when its form accepts it, nothing otherwise ----------------------

std::optional<double> finiteReal(PreferencesStore& p, const QString& key)
{
    const std::optional<double> v = p.getDouble(key);
    if (v && !std::isfinite(*v))
        return std::nullopt;
    return v;
}

std::optional<bool> read(PreferencesStore& p, const QString& key, Flag)
{
    return p.getBool(key);
}

std::optional<QString> read(PreferencesStore& p, const QString& key, Text)
{
    return p.getString(key);
}

std::optional<QString> read(PreferencesStore& p, const QString& key, TextBeside)
{
    return p.getString(key);
}

template <typename E>
std::optional<E> read(PreferencesStore& p, const QString& key, Named<E> form)
{
    const std::optional<QString> name = p.getString(key);
    return name ? form.fromName(*name) : std::nullopt;
}

std::optional<double> read(PreferencesStore& p, const QString& key, Real)
{
    return finiteReal(p, key);
}

std::optional<double> read(PreferencesStore& p, const QString& key, NotNegative)
{
    const std::optional<double> v = finiteReal(p, key);
    return v && *v >= 0.0 ? v : std::nullopt;
}

// Values that only make sense above zero (zoom, grid, note value, tool bar scales).
std::optional<double> read(PreferencesStore& p, const QString& key, const Positive& form)
{
    const std::optional<double> v = finiteReal(p, key);
    if (!v || *v <= 0.0)
        return std::nullopt;
    // Only values above 0 get here, so a stored bar scale of 0.3 is raised to 1.0, while 0 has
    // already been turned away.
    return form.range ? form.range->apply(*v) : *v;
}

// A number as its setter would have stored it.
std::optional<double> read(PreferencesStore& p, const QString& key, const Within& form)
{
    const std::optional<double> v = finiteReal(p, key);
    return v ? std::optional<double>(form.range.apply(*v)) : std::nullopt;
}

std::optional<int> read(PreferencesStore& p, const QString& key, IntegerIf form)
{
    const std::optional<qint64> v = p.getInt(key);
    // Tested at 64 bits before narrowing, so a number too big for int is refused instead of
    // wrapping into an accepted one.
    return v && form.accepts(*v) ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}

// Always yields a map, empty for a missing key, so load() assigns this field even when nothing was
// stored.
std::optional<LatencyMap> read(PreferencesStore& p, const QString& key, LatencyJson)
{
    return AppSettingsStore::latenzJeGeraetLesen(p.getString(key));
}

// --- writing: the stored form of a value, which follows from its type alone --------------------

QVariant stored(bool value)
{
    return value;
}

QVariant stored(int value)
{
    return value;
}

QVariant stored(double value)
{
    return value;
}

QVariant stored(const QString& value)
{
    return value;
}

// Writes the name that the row's fromName has to recognise on loading; a mismatch would silently
// drop the choice.
template <typename E>
    requires std::is_enum_v<E>
QVariant stored(E value)
{
    return valueName(value);
}

QVariant stored(const LatencyMap& value)
{
    return AppSettingsStore::latencyPerDeviceText(value);
}

// What a row writes for a record: the stored form of its value, or nothing, which removes the key.
template <typename Row>
std::optional<QVariant> written(const Row& row, const AppSettings& s)
{
    const auto& value = s.*row.member;
    if constexpr (Row::nullable)
        return value ? std::optional<QVariant>(stored(*value)) : std::nullopt;
    else
        return stored(value);
}

// Being no template, this overload wins over the one above for midiDeviceName, whose key depends
// on midiDeviceId as well.
std::optional<QVariant> written(const Field<std::optional<QString>, TextBeside>& row, const AppSettings& s)
{
    if (!(s.*row.form.lead))
        return std::nullopt;
    return stored((s.*row.member).value_or(QStringLiteral("")));
}

}  // namespace

// Clamps again after rounding, since the nearest step can lie outside a bound that is not itself
// on a step. With barScale, 1.33 × 20 = 26.6 rounds to 27 and gives 1.35. The readers above drop
// NaN and infinities first, as std::clamp is not meant for NaN.
double SettingRange::apply(double value) const
{
    double v = std::clamp(value, min, max);
    if (stepsPerUnit > 0)
        v = std::clamp(std::round(v * stepsPerUnit) / stepsPerUnit, min, max);
    return v;
}

bool SettingRanges::isAudioBufferFrames(qint64 frames)
{
    return frames == 256 || frames == 512 || frames == 1024 || frames == 2048;
}

bool SettingRanges::isBackupInterval(qint64 minutes)
{
    return minutes == 1 || minutes == 2 || minutes == 5 || minutes == 10 || minutes == 0;
}

AppSettings AppSettingsStore::load() const
{
    AppSettings s;  // every field at its default until its key gives a usable value
    forEachField([&](const auto& row) {
        using Row = std::decay_t<decltype(row)>;
        // Has to be if constexpr: read() has no overload for NotStored, so such a row would not
        // compile otherwise.
        if constexpr (Row::stored) {
            auto value = read(store_, key(row.name), row.form);
            // A nullable field takes the result as it is, absent included; the others keep their
            // default when nothing usable came back.
            if constexpr (Row::nullable)
                s.*row.member = std::move(value);
            else if (value)
                s.*row.member = std::move(*value);
        }
    });
    return s;
}

bool AppSettingsStore::save(const AppSettings& s) const
{
    forEachField([&](const auto& row) {
        if constexpr (std::decay_t<decltype(row)>::stored) {
            const QString rowKey = key(row.name);
            // Removing matters as much as writing: a key left behind would bring an old value back
            // for a field that is now absent.
            if (std::optional<QVariant> value = written(row, s))
                store_.setValue(rowKey, *value);
            else
                store_.remove(rowKey);
        }
    });

    QString error;
    if (!store_.flush(&error)) {
        qWarning().noquote() << QStringLiteral("[AppSettingsStore] settings not saved: ") + error;
        return false;
    }
    return true;
}

LatencyMap AppSettingsStore::latenzJeGeraetLesen(const std::optional<QString>& text)
{
    LatencyMap map;
    if (!text || text->isEmpty())
        return map;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return map;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isDouble())
            continue;
        // Rounding comes first because latencyMs has no steps of its own. So 0.4 becomes 0 and is
        // dropped, 0.5 becomes 1 and stays, and 1500 is held to 1000, which keeps the cast to int
        // in range.
        const double ms = SettingRanges::latencyMs.apply(std::round(it.value().toDouble()));
        if (ms > 0.0)
            map[it.key()] = static_cast<int>(ms);
    }
    return map;
}

QString AppSettingsStore::latencyPerDeviceText(const LatencyMap& map)
{
    QJsonObject object;
    for (const auto& [device, ms] : map)
        object.insert(device, ms);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
