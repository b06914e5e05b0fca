#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// Where the program looks for updates: the one host that serves the manifest and the installers,
// the signer an installer must carry and the page a user can download from by hand.
struct UpdateSite {
    QString host;
    // -1: the default port of https. A site on another port (a test server) names it; installer
    // addresses must then name the same port.
    int port = -1;
    // The common name of the code-signing certificate an installer must carry.
    QString signer;
    // Opened in the browser where this system cannot install an update itself.
    QUrl downloadPage;

    QUrl manifestUrl() const;
};

// One update manifest, read and checked: the offered version, its build and the installer's address.
struct UpdateInfo {
    // The manifest may not be larger than this.
    static constexpr qsizetype manifestCap = 64 * 1024;
    // The installer's name where its address does not give a usable one.
    static inline const QString fallbackFileName = QStringLiteral("VarnelPro-Setup.exe");

    QString version;
    int build = 0;
    // Checked once by the address rule; this very address is downloaded.
    QUrl url;
    // The address as the manifest wrote it; the installer's file name is taken from it.
    QString urlText;

    // "2.0.9 (49)"
    QString label() const;
    // "2.0.9.49": the file version the installer must carry.
    QString fileVersion() const;
    // The last segment of the address when it is a plain installer name ([A-Za-z0-9._-], up to 100
    // characters before ".exe", not a device name), else fallbackFileName.
    QString fileName() const;

    // The manifest in the body: a UTF-8 JSON object with "version" (three groups of digits),
    // "build" (a JSON integer that fits an int) and "url" (passing checkedUrl). None for anything
    // else, without an error.
    static std::optional<UpdateInfo> parse(const QByteArray& body, const UpdateSite& site, bool testMode);

    // The installer address, when the text passes the rule: https on the site's host and port,
    // without user info, the path ending in ".exe" (any case), no blank or control character
    // anywhere. In test mode a text that is no https address is taken as a local file path when it
    // ends in ".exe"; an https address on another host is refused there too.
    static std::optional<QUrl> checkedUrl(const QString& text, const UpdateSite& site, bool testMode);

    static bool versionValid(const QString& version);
    static QString installerFileName(const QString& urlText);

    bool operator==(const UpdateInfo&) const = default;
};
