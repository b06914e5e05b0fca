/*
 * Builds two overlay dialogs: one with the version, notice, links and font credits, and one,
 * opened by a button of the first, that shows the licence texts in a single pane. The second walks
 * the package table, reads each package's text from the assets and collects the common licences
 * those texts point to, whose full texts follow at the end. A text that cannot be read travels as
 * an empty string and becomes a message in the pane, so a gap in the assets stays visible to the
 * reader. Both dialogs return a pending result from the shared close-button helper.
 */
#include "app/dialogs/about_dialog_view.h"

#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/url_opener.h"
#include "i18n/qv_strings.h"
#include "app/window/wordmark.h"
#include "base/assets.h"
#include "widgets/link_text.h"
#include "widgets/overlay_dialog.h"
#include "widgets/small_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

MakerFacts MakerFacts::forProgram()
{
    // Set for each release by the maker.
    return {QStringLiteral("© 2025 Varnel Pro. All rights reserved."),
            {QStringLiteral("varnelpro.example"), QUrl(QStringLiteral("https://varnelpro.example/"))},
            {QStringLiteral("Varnel Pro videos"), QUrl(QStringLiteral("https://varnelpro.example/videos"))}};
}

namespace {

// Shared by the font rows of packageLicenses(). Being a namespace-scope QString, it may not be
// built yet while another source file's globals are initialised, so the table must not be asked
// for from there.
const QString kOpenFontLicense = QStringLiteral("SIL Open Font License 1.1");

// Used for reading the text and for the message when it is missing, so the path shown is the path
// tried. "LGPL-3" gives "licenses/common/LGPL-3.txt".
QString commonLicenseAsset(const QString& name)
{
    return QStringLiteral("licenses/common/") + name + QStringLiteral(".txt");
}

} // namespace

// The order of the rows is the order on the licence page. An empty version means that the page
// shows the name alone. Qt's version is that of the library loaded at run time, while the JSON
// library's comes from its header's macros at compile time. The last field must match the name of
// the text's file without ".txt".
std::vector<PackageLicense> packageLicenses()
{
    // Every package the program links, opens, plays or draws with; a package added to the build is
    // added here and to the licence texts the setup step copies (scripts/setup.sh).
    return {
        {QStringLiteral("Qt"), QString::fromLatin1(qVersion()), QStringLiteral("GNU Lesser General Public License v3.0"),
         QStringLiteral("qt")},
        {QStringLiteral("JSON for Modern C++ (nlohmann/json)"),
         QStringLiteral("%1.%2.%3")
             .arg(NLOHMANN_JSON_VERSION_MAJOR)
             .arg(NLOHMANN_JSON_VERSION_MINOR)
             .arg(NLOHMANN_JSON_VERSION_PATCH),
         QStringLiteral("MIT License"), QStringLiteral("nlohmann-json")},
        {QStringLiteral("FluidSynth"), QString(), QStringLiteral("GNU Lesser General Public License v2.1 or later"),
         QStringLiteral("fluidsynth")},
        {QStringLiteral("SDL 2"), QString(), QStringLiteral("zlib License"), QStringLiteral("sdl2")},
        {QStringLiteral("RtMidi"), QString(), QStringLiteral("MIT-style RtMidi License"), QStringLiteral("rtmidi")},
        {QStringLiteral("pugixml"), QString(), QStringLiteral("MIT License"), QStringLiteral("pugixml")},
        {QStringLiteral("libzip"), QString(), QStringLiteral("BSD 3-Clause License"), QStringLiteral("libzip")},
        {QStringLiteral("libjpeg-turbo"), QString(), QStringLiteral("IJG License, BSD 3-Clause License, zlib License"),
         QStringLiteral("libjpeg-turbo")},
        {QStringLiteral("Fontconfig"), QString(), QStringLiteral("MIT-style Fontconfig License"),
         QStringLiteral("fontconfig")},
        {QStringLiteral("TimGM6mb SoundFont"), QString(), QStringLiteral("GNU General Public License v2.0"),
         QStringLiteral("timgm6mb")},
        // The bundled fonts, each its own package.
        {QStringLiteral("IBM Plex Sans"), QString(), kOpenFontLicense, QStringLiteral("ibm-plex-sans")},
        {QStringLiteral("IBM Plex Serif"), QString(), kOpenFontLicense, QStringLiteral("ibm-plex-serif")},
        {QStringLiteral("IBM Plex Mono"), QString(), kOpenFontLicense, QStringLiteral("ibm-plex-mono")},
        {QStringLiteral("Bravura"), QString(), kOpenFontLicense, QStringLiteral("bravura")},
        {QStringLiteral("Bravura Text"), QString(), kOpenFontLicense, QStringLiteral("bravura-text")},
        {QStringLiteral("Petaluma"), QString(), kOpenFontLicense, QStringLiteral("petaluma")},
        {QStringLiteral("Petaluma Script"), QString(), kOpenFontLicense, QStringLiteral("petaluma-script")},
        {QStringLiteral("Sebastian"), QString(), kOpenFontLicense, QStringLiteral("sebastian")},
        {QStringLiteral("Edwin"), QString(), kOpenFontLicense, QStringLiteral("edwin")},
    };
}

QString packageLicenseText(const PackageLicense& package)
{
    // A missing file and an empty one look the same to the caller, and the licence page shows its
    // message for both.
    return readTextAsset(QStringLiteral("licenses/") + package.textFile + QStringLiteral(".txt")).value_or(QString());
}

QStringList commonLicensesNamedIn(const QString& text)
{
    // A dot belongs to the name only when digits follow it, so a full stop ending a sentence stays
    // out: "LGPL-2.1." gives "LGPL-2.1" and "GPL-2." gives "GPL-2". The expression is static and
    // thus compiled once.
    static const QRegularExpression place(
        QStringLiteral(R"(/usr/share/common-licenses/([A-Za-z0-9+-]+(?:\.[0-9]+)*))"));
    QStringList names;
    for (const QRegularExpressionMatch& m : place.globalMatch(text)) {
        if (!names.contains(m.captured(1)))
            names << m.captured(1);
    }
    return names;
}

QString commonLicenseText(const QString& name)
{
    // Names found by commonLicensesNamedIn() hold no slash, so their path stays directly within
    // licenses/common.
    return readTextAsset(commonLicenseAsset(name)).value_or(QString());
}

namespace {

// The two equal stretches share the spare width. The row has no parent yet: the caller must add it
// to a layout, which then owns it.
QHBoxLayout* centred(QWidget* w)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(w);
    row->addStretch(1);
    return row;
}

} // namespace

// The opener is held by reference in the links' handlers, so it must live as long as the dialog;
// the strings and the maker's facts need only last for the call.
Pending<Done> showAboutDialog(QWidget* window, const QvStrings& s, UrlOpener& opener, const MakerFacts& maker)
{
    auto* d = new QvOverlayDialog(window, true, {440, 24, {}});
    d->setObjectName(QStringLiteral("qvAboutDialog"));
    QWidget* card = d->card();
    QVBoxLayout* column = d->column();
    column->addLayout(centred(new QvWordmark(26, card)));
    column->addSpacing(6);
    QLabel* tagline = qvDialogText(s.aboutTagline(), 13, card, {.muted = true});
    tagline->setAlignment(Qt::AlignHCenter);
    column->addWidget(tagline);
    column->addSpacing(14);
    column->addWidget(qvDialogText(qvVersionText(s), 13, card));
    column->addSpacing(4);
    column->addWidget(qvDialogText(maker.legalNotice, 12, card, {.muted = true}));
    column->addSpacing(8);
    for (const MakerLink& link : {maker.website, maker.videos}) {
        // The handler takes its own copy of the address, since the loop's link is gone by the time
        // someone clicks.
        const QUrl address = link.address;
        auto* text = new QvLinkText(link.label, [&opener, address] { opener.open(address); }, card);
        text->setObjectName(QStringLiteral("qvAboutLink"));
        column->addWidget(text);
        column->addSpacing(2);
    }
    column->addSpacing(12);
    column->addWidget(new QvDialogDivider(card));
    column->addSpacing(12);
    column->addWidget(qvDialogText(s.aboutFontsHeading(), 13, card, {.bold = true}));
    column->addSpacing(4);
    column->addWidget(qvDialogText(s.aboutFontsBody(), 12, card, {.muted = true}));
    column->addSpacing(18);
    // Copied for the button's handler, which runs after this function has returned. The default
    // maker argument is a temporary that ends with the caller's statement, so a reference to it
    // would dangle.
    const QvStrings strings = s;
    const MakerFacts facts = maker;
    auto* licences = new QvDialogButton(
        s.aboutLicensesButton(), [window, strings, facts] { showPackageLicenses(window, strings, facts); }, false, card);
    return qvOpenWithCloseButton(d, s.reverbClose(), licences);
}

Pending<Done> showPackageLicenses(QWidget* window, const QvStrings& s, const MakerFacts& maker)
{
    auto* d = new QvOverlayDialog(window, true, {520, 24, {}});
    d->setObjectName(QStringLiteral("qvPackageLicenses"));
    QWidget* card = d->card();
    QVBoxLayout* column = d->column();
    column->addWidget(qvDialogText(QStringLiteral("Varnel Pro"), 15, card, {.bold = true}));
    column->addSpacing(4);
    column->addWidget(qvDialogText(qvVersionText(s), 13, card));
    column->addSpacing(4);
    column->addWidget(qvDialogText(maker.legalNotice, 12, card, {.muted = true}));
    column->addSpacing(12);
    column->addWidget(new QvDialogDivider(card));
    column->addSpacing(8);
    // Each package's name, its licence and the licence's whole text, one after the other in one
    // scrolling pane: the texts run to some hundred kilobytes. The licences that the packages' texts
    // name only by their place on a Debian system follow in full, each once.
    QString texts;
    // A list rather than a set, so that the common licences follow in the order in which the
    // packages first name them.
    QStringList common;
    // Each entry is the name with its version, the licence's name, a blank line and the text. A
    // package whose text is missing keeps its entry, with a message naming the file, but adds no
    // common licences.
    for (const PackageLicense& p : packageLicenses()) {
        const QString text = packageLicenseText(p);
        texts += (p.version.isEmpty() ? p.name : p.name + u' ' + p.version) + u'\n' + p.license + QStringLiteral("\n\n")
            + (text.isEmpty() ? s.aboutLicenseTextMissing(QStringLiteral("licenses/%1.txt").arg(p.textFile)) : text)
            + QStringLiteral("\n\n");
        for (const QString& name : commonLicensesNamedIn(text)) {
            if (!common.contains(name))
                common << name;
        }
    }
    // These texts are not searched for further names: a common licence that merely points to
    // another one does not bring it in.
    for (const QString& name : common) {
        const QString text = commonLicenseText(name);
        texts += name + QStringLiteral("\n\n")
            + (text.isEmpty() ? s.aboutLicenseTextMissing(commonLicenseAsset(name)) : text) + QStringLiteral("\n\n");
    }
    auto* pane = new QPlainTextEdit(card);
    pane->setObjectName(QStringLiteral("qvPackageLicenseTexts"));
    pane->setReadOnly(true);
    pane->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Trimming drops the blank lines left after the last entry. As plain text, angle brackets in a
    // licence show as written instead of being taken for markup.
    pane->setPlainText(texts.trimmed());
    QFont mono = pane->font();
    mono.setPixelSize(11);
    pane->setFont(mono);
    pane->setMinimumHeight(320);
    // The stretch hands the pane the card's spare height, while the rows above keep their own.
    column->addWidget(pane, 1);
    column->addSpacing(10);
    return qvOpenWithCloseButton(d, s.reverbClose());
}
