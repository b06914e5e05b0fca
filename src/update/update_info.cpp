/*
 * Reads an update manifest and decides whether its offer may be used. parse() tests size,
 * encoding, JSON shape, number range and version form in turn and then passes the address through
 * checkedUrl(); one failed step means no offer, so code holding a parsed UpdateInfo need not
 * repeat the tests. The installer's file name is derived separately from the address text, with a
 * fixed name as the fallback.
 */
#include "update/update_info.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

QUrl UpdateSite::manifestUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    // A port of -1 leaves the address without one, which for https means 443.
    url.setPort(port);
    url.setPath(QStringLiteral("/version-windows.json"));
    return url;
}

QString UpdateInfo::label() const
{
    return version + QStringLiteral(" (") + QString::number(build) + u')';
}

QString UpdateInfo::fileVersion() const
{
    return version + u'.' + QString::number(build);
}

QString UpdateInfo::fileName() const
{
    return installerFileName(urlText);
}

bool UpdateInfo::versionValid(const QString& version)
{
    // Anchored at both ends: a plain "$" would also match before a final line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+\\.[0-9]+\\.[0-9]+")));
    return pattern.match(version).hasMatch();
}

namespace {

// Names that Windows opens as devices whatever their extension.
bool updateIsDeviceName(const QString& name)
{
    // Cut at the first dot, not the last, so "con.setup.exe" is recognised as CON.
    const QString stem = name.section(u'.', 0, 0).toUpper();
    static const QStringList fixed{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                   QStringLiteral("NUL")};
    if (fixed.contains(stem))
        return true;
    // "COM7.exe" is caught; "COM10.exe" has a stem of five characters and is not.
    return stem.size() == 4 && (stem.startsWith(QLatin1StringView("COM")) || stem.startsWith(QLatin1StringView("LPT"))) &&
           stem.back().isDigit();
}

bool updateHasBlankOrControl(const QString& text)
{
    for (const QChar c : text) {
        // The first test covers the space and the ASCII controls, isSpace() adds blanks such as
        // the no-break space, and Other_Format catches invisible characters such as direction
        // marks.
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c.isSpace() || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format)
            return true;
    }
    return false;
}

} // namespace

QString UpdateInfo::installerFileName(const QString& urlText)
{
    // Both separators count, since in test mode the text may be a Windows path. With neither, the
    // result is -1 and the whole text is the name.
    const qsizetype cut = std::max(urlText.lastIndexOf(u'/'), urlText.lastIndexOf(u'\\'));
    const QString last = urlText.mid(cut + 1);
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9._-]{1,100}\\.exe")),
                                          QRegularExpression::CaseInsensitiveOption);
    // An address ending in "Setup.exe?x=1" can pass checkedUrl(), which looks at the path, but its
    // last segment contains "?" and so gives the fallback name.
    if (!plain.match(last).hasMatch() || updateIsDeviceName(last))
        return fallbackFileName;
    return last;
}

std::optional<QUrl> UpdateInfo::checkedUrl(const QString& text, const UpdateSite& site, bool testMode)
{
    if (text.isEmpty() || updateHasBlankOrControl(text))
        return std::nullopt;
    // Strict mode reports a malformed address as invalid instead of repairing it into something
    // the manifest did not say.
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && url.scheme().compare(QLatin1StringView("https"), Qt::CaseInsensitive) == 0) {
        if (!url.userName().isEmpty() || !url.password().isEmpty() || url.authority().contains(u'@'))
            return std::nullopt;
        if (url.host().compare(site.host, Qt::CaseInsensitive) != 0)
            return std::nullopt;
        const int port = url.port();
        // -1 and 443 mean the same site: the address may omit the port or name 443. A site on 8443
        // accepts only an explicit 8443.
        const bool portOk = site.port == -1 || site.port == 443 ? (port == -1 || port == 443) : port == site.port;
        if (!portOk)
            return std::nullopt;
        // Tested on the path alone, so "/x.zip?f=a.exe" is refused.
        if (!url.path().toLower().endsWith(QLatin1StringView(".exe")))
            return std::nullopt;
        return url;
    }
    // Text that is no valid https address gets this far; outside test mode it ends here.
    if (!testMode || !text.toLower().endsWith(QLatin1StringView(".exe")))
        return std::nullopt;
    return QUrl::fromLocalFile(text);
}

std::optional<UpdateInfo> UpdateInfo::parse(const QByteArray& body, const UpdateSite& site, bool testMode)
{
    if (body.size() > manifestCap)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Decoded only to find encoding errors; the JSON parser below reads the raw bytes.
    [[maybe_unused]] const QString text = utf8(body);
    if (utf8.hasError())
        return std::nullopt;
    // The final false turns exceptions off: broken JSON comes back as a discarded value.
    const nlohmann::json doc = nlohmann::json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;
    const auto version = doc.find("version");
    const auto build = doc.find("build");
    const auto url = doc.find("url");
    if (version == doc.end() || build == doc.end() || url == doc.end())
        return std::nullopt;
    // A build written as 49.0 or "49" is refused here. The type tests also keep the get() calls
    // below from throwing.
    if (!version->is_string() || !build->is_number_integer() || !url->is_string())
        return std::nullopt;

    UpdateInfo info;
    // The field is an int: a larger number must not wrap around to a small build.
    if (build->is_number_unsigned()) {
        // The parser stores non-negative integers as unsigned and negative ones as signed, hence
        // two branches. 2147483648 is one above the int limit and is refused.
        const auto n = build->get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            return std::nullopt;
        info.build = static_cast<int>(n);
    } else {
        const auto n = build->get<std::int64_t>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            return std::nullopt;
        info.build = static_cast<int>(n);
    }
    info.version = QString::fromStdString(version->get<std::string>());
    if (!versionValid(info.version))
        return std::nullopt;
    info.urlText = QString::fromStdString(url->get<std::string>());
    const std::optional<QUrl> checked = checkedUrl(info.urlText, site, testMode);
    if (!checked)
        return std::nullopt;
    info.url = *checked;
    return info;
}
