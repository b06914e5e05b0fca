/*
 * Turns stored variants into typed values, reads and writes the INI text behind them, and connects
 * both to QSettings. On loading, QSettings calls read(), which splits the file into sections and
 * keys and leaves each value as text or a list of texts; on syncing it calls write(), which
 * applies the matching escapes. A getter fetches the variant through the virtual value() and
 * passes it to its preferences_value function, which gives nullopt rather than a guess. The
 * escaping and reading halves depend on each other, so a change to one needs its counterpart
 * changed too.
 */
#include "settings/preferences_store.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QSettings>

#include <limits>

namespace preferences_value {

// Accepts a real bool or exactly "true" or "false" in lower case. Numbers and texts such as "1" or
// "True" give nullopt, as does the invalid variant of a missing key, so the caller can fall back
// to its own default.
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

// Takes whole numbers of the listed types and texts that spell one: " 512 " gives 512, while "3.5"
// gives nullopt. Bools and doubles are refused rather than converted or rounded.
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
        // qint64 ends at 9223372036854775807; a larger unsigned value would turn negative in the
        // cast below, so it counts as unreadable.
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

// Nothing is converted here: a number still held with its type, or a value that was read as a list
// because of an unquoted comma, gives nullopt.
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
            // One item that is not text refuses the whole list, so a caller never gets a list with
            // entries silently missing.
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

namespace preferences_ini {

namespace {

bool isPlainKeyChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'-' || c == u'.';
}

// Gives −1 for a character that is no hex digit, since 0 is a valid digit; hexAt() passes the same
// mark on.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The value of `count` hex digits at i, or −1.
int hexAt(QStringView text, qsizetype i, int count)
{
    if (i + count > text.size())
        return -1;
    int value = 0;
    for (int k = 0; k < count; ++k) {
        const int digit = hexValue(text[i + k]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// Keys as the toolkit's INI files write them: "/" as "\", characters outside [A-Za-z0-9_.-] as %XX or
// %UXXXX.
QString escapedKey(QStringView key)
{
    QString out;
    out.reserve(key.size());
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (u == u'/')
            out += u'\\';
        else if (isPlainKeyChar(u))
            out += c;
        else if (u <= 0xFF)
            out += QStringLiteral("%%1").arg(uint(u), 2, 16, QChar(u'0')).toUpper();
        else
            out += QStringLiteral("%U%1").arg(uint(u), 4, 16, QChar(u'0')).toUpper();
    }
    return out;
}

// Undoes escapedKey(): "%20" becomes a blank and "%U20AC" the character U+20AC. A "%" without
// enough hex digits after it is kept as it stands, so a key edited by hand still gives some key.
QString unescapedKey(QStringView key)
{
    QString out;
    out.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key[i];
        if (c == u'\\') {
            out += u'/';
        } else if (c == u'%' && i + 1 < key.size() && key[i + 1] == u'U' && hexAt(key, i + 2, 4) >= 0) {
            out += QChar(char16_t(hexAt(key, i + 2, 4)));
            // Five more characters, "U" and four digits, belong to this escape; the loop's own
            // step passes the "%".
            i += 5;
        } else if (c == u'%' && hexAt(key, i + 1, 2) >= 0) {
            out += QChar(char16_t(hexAt(key, i + 1, 2)));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// One text of a value: escapes written as the toolkit writes them, quotes around texts that hold a
// separator or start or end with a blank.
QString escapedText(QStringView text)
{
    QString out;
    out.reserve(text.size() + 2);
    // A blank at either end has to be quoted because readValue() drops unquoted blanks there.
    // Separators found in the loop set the same flag, and the quotes go on at the end, once the
    // whole text has been seen.
    bool quote = !text.isEmpty() && (text.front() == u' ' || text.back() == u' ');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\n': out += QLatin1StringView("\\n"); break;
        case u'\r': out += QLatin1StringView("\\r"); break;
        case u'\t': out += QLatin1StringView("\\t"); break;
        case u'"': out += QLatin1StringView("\\\""); break;
        case u'\\': out += QLatin1StringView("\\\\"); break;
        default:
            if (u == u';' || u == u',' || u == u'=')
                quote = true;
            // Always four digits, the most readValue() takes after "\x". With fewer, a following
            // letter such as "a" would be read as part of the code.
            if (u < 0x20 || u == 0x7F)
                out += QStringLiteral("\\x%1").arg(uint(u), 4, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    return quote ? u'"' + out + u'"' : out;
}

// A value as text. Texts that start with "@" get a second one, as the toolkit writes them, so that
// no stored text is taken for one of its typed forms.
QString valueText(const QVariant& value)
{
    const auto text = [](const QString& s) { return escapedText(s.startsWith(u'@') ? u'@' + s : s); };
    switch (value.typeId()) {
    case QMetaType::QString:
        return text(value.toString());
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        // An empty list has no text form of its own. It is read back as an invalid variant, so
        // getStringList() then reports it as absent.
        if (list.isEmpty())
            return QStringLiteral("@Invalid()");
        QStringList parts;
        for (const QString& item : list)
            parts << text(item);
        // Commas inside an item were quoted by escapedText(), so only these separate items: the
        // list Am7 and D7 becomes Am7, D7, while the single text "Am7, D7" keeps its quotes and
        // stays one text.
        return parts.join(QLatin1StringView(", "));
    }
    default:
        // Bools and numbers go out in the spelling the typed readings accept, such as "true" or
        // "512".
        return value.isValid() ? text(value.toString()) : QStringLiteral("@Invalid()");
    }
}

// The text after "=": quoted parts keep their blanks, escapes are read, unquoted commas separate the
// texts of a list. Whatever the text holds, it is only ever read as text.
QVariant readValue(QStringView raw)
{
    QStringList texts;
    QString current;
    bool quoted = false;
    bool list = false;
    // Blanks are appended before it is known whether more text follows; cutting back to this
    // length removes those that turn out to be trailing. For ab followed by two blanks, current
    // grows to 4 while keep stays 2. A closing quote moves keep to the full length, so quoted
    // blanks survive.
    qsizetype keep = 0;  // length of `current` up to its last quoted or non-blank character
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == u'"') {
            quoted = !quoted;
            keep = current.size();
        } else if (c == u',' && !quoted) {
            current.truncate(keep);
            texts << current;
            current.clear();
            keep = 0;
            list = true;
        } else if (c == u'\\' && i + 1 < raw.size()) {
            const QChar e = raw[++i];
            switch (e.unicode()) {
            case u'n': current += u'\n'; break;
            case u'r': current += u'\r'; break;
            case u't': current += u'\t'; break;
            case u'a': current += u'\a'; break;
            case u'b': current += u'\b'; break;
            case u'f': current += u'\f'; break;
            case u'v': current += u'\v'; break;
            case u'0': current += QChar(u'\0'); break;
            case u'x': {
                qsizetype end = i + 1;
                char16_t code = 0;
                while (end < raw.size() && end < i + 5 && hexValue(raw[end]) >= 0)
                    code = char16_t(code * 16 + hexValue(raw[end++]));
                current += QChar(code);
                // end is the first character that is not part of the code; one less, because the
                // loop steps on by itself.
                i = end - 1;
                break;
            }
            default: current += e; break;
            }
            keep = current.size();
        } else if (c.isSpace() && !quoted) {
            // Drops blanks before a text starts, which includes the one that valueText() puts
            // after each comma.
            if (!current.isEmpty())
                current += c;
        } else {
            current += c;
            keep = current.size();
        }
    }
    current.truncate(keep);
    // The last text has no comma after it, so it is added here. This also means texts is never
    // empty: an empty value gives one empty text, and "a," gives "a" and an empty text.
    texts << current;
    for (QString& text : texts) {
        if (text.startsWith(QLatin1StringView("@@")))
            text.remove(0, 1);
    }
    if (list)
        return texts;
    if (texts.front() == QLatin1StringView("@Invalid()"))
        return {};
    return texts.front();
}

}  // namespace

// Goes line by line, which works because escapedText() writes line breaks inside a value as \n and
// \r. The current section applies until the next header; keys before the first header get no
// section.
bool read(QIODevice& device, QSettings::SettingsMap& map)
{
    const QString text = QString::fromUtf8(device.readAll());
    QString section;
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        // Also removes the carriage return of files with Windows line ends.
        line = line.trimmed();
        if (line.isEmpty() || line.front() == u';' || line.front() == u'#')
            continue;
        if (line.front() == u'[') {
            const qsizetype close = line.indexOf(u']');
            // Without a closing bracket the rest of the line is taken as the name. A bracket that
            // belongs to the name is written as %5D and so cannot end it early.
            const QStringView name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            section = name == u"General" ? QString() : unescapedKey(name);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;  // no key: nothing to keep, and the rest of the file still counts
        // Blanks are trimmed before unescaping, so a blank that belongs to the key, written as
        // %20, is kept. The first "=" is the right place to split because one inside a key is
        // written as %3D.
        const QString key = unescapedKey(line.first(equals).trimmed());
        if (key.isEmpty())
            continue;
        // A key that occurs twice keeps its last value.
        map.insert(section.isEmpty() ? key : section + u'/' + key, readValue(line.sliced(equals + 1)));
    }
    return true;
}

// Writes the map in key order, with a header whenever the section changes. Keys without a section
// can fall between others: "a", "b/x", "c" gives [General], [b] and [General] again, which read()
// puts together correctly.
bool write(QIODevice& device, const QSettings::SettingsMap& map)
{
    QString text;
    QString section;
    bool first = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Only the first "/" separates the section. In "a/b/c" the section is "a" and the rest is
        // written as b\c, which unescapedKey() turns back into "b/c".
        const qsizetype slash = it.key().indexOf(u'/');
        const QString keySection = slash < 0 ? QString() : it.key().first(slash);
        if (first || keySection != section) {
            if (!first)
                text += u'\n';
            const QString name = keySection.isEmpty() ? QStringLiteral("General") : escapedKey(keySection);
            text += u'[' + name + QStringLiteral("]\n");
            section = keySection;
            first = false;
        }
        text += escapedKey(slash < 0 ? QStringView(it.key()) : QStringView(it.key()).sliced(slash + 1));
        text += u'=' + valueText(it.value()) + u'\n';
    }
    const QByteArray bytes = text.toUtf8();
    // A partial write counts as failed.
    return device.write(bytes) == bytes.size();
}

// The static makes the registration happen once, so every store in the process uses the same
// Format value.
QSettings::Format format()
{
    static const QSettings::Format registered = QSettings::registerFormat(QStringLiteral("conf"), read, write);
    return registered;
}

}  // namespace preferences_ini

// This getter and the four below go through the virtual value(), so they behave alike for every
// backend.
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

// The names are read at construction, so the program must have set them on QCoreApplication before
// it makes this store.
QSettingsPreferencesStore::QSettingsPreferencesStore()
    : settings_(std::make_unique<QSettings>(preferences_ini::format(), QSettings::UserScope,
                                            QCoreApplication::organizationName(), QCoreApplication::applicationName()))
{
}

QSettingsPreferencesStore::QSettingsPreferencesStore(const QString& iniFilePath)
    : settings_(std::make_unique<QSettings>(iniFilePath, preferences_ini::format()))
{
}

// Destroying the QSettings object writes changes still waiting, but nobody learns whether that
// worked; call flush() first where the result matters.
QSettingsPreferencesStore::~QSettingsPreferencesStore() = default;

QVariant QSettingsPreferencesStore::value(const QString& key)
{
    return settings_->value(key);
}

// Changes the settings in memory; QSettings writes them later by itself or at flush().
void QSettingsPreferencesStore::setValue(const QString& key, const QVariant& value)
{
    settings_->setValue(key, value);
}

// QSettings also removes the keys below this one: removing "a" takes "a/b" with it.
void QSettingsPreferencesStore::remove(const QString& key)
{
    settings_->remove(key);
}

// May replace the QSettings object, so a reference from settings() must not be kept across this
// call. error may be null and is left untouched on success.
bool QSettingsPreferencesStore::flush(QString* error)
{
    // QSettings keeps the first error it met for as long as it lives, so after one failed write every
    // later one would be reported as failed too. A new object on the same file shares the changes not
    // yet written (objects of one process on one file see each other's changes) and reports only what
    // happens from now on. It is made before the old one goes, which keeps those changes alive.
    if (settings_->status() != QSettings::NoError)
        settings_ = std::make_unique<QSettings>(settings_->fileName(), settings_->format());
    // The status is asked only after sync(), because setValue() and remove() do not report a
    // failed write themselves.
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
