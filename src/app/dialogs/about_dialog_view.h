#pragma once

#include "base/pending.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

class QWidget;
class QvOverlayDialog;
class QvStrings;
class UrlOpener;

// The maker's notice and links as the about dialog shows them.
struct MakerLink {
    QString label;
    QUrl address;
};

struct MakerFacts {
    QString legalNotice;
    MakerLink website;
    MakerLink videos;

    static MakerFacts forProgram();
};

// A package the program uses, with its licence, as the licence page lists it.
struct PackageLicense {
    QString name;
    QString version;
    QString license;
    // The licence's text among the program's assets, "licenses/<textFile>.txt".
    QString textFile;
};

std::vector<PackageLicense> packageLicenses();
// The package's licence text; empty when the assets lack it.
QString packageLicenseText(const PackageLicense& package);
// The licences a package's text names by the place of their full text on a Debian system
// ("/usr/share/common-licenses/LGPL-3" names "LGPL-3"), each once, in the order named.
QStringList commonLicensesNamedIn(const QString& text);
// Such a licence's full text among the program's assets, "licenses/common/<name>.txt"; empty when
// the assets lack it.
QString commonLicenseText(const QString& name);

// The about dialog: wordmark, tagline, version, the maker's notice and links, the font credits and
// the way to the package licences. Closes on its button, a click on the veil and Escape; completes
// when it has closed.
Pending<Done> showAboutDialog(QWidget* window, const QvStrings& strings, UrlOpener& opener,
                              const MakerFacts& maker = MakerFacts::forProgram());

// The licences of the packages the program uses, over whatever is open; completes when closed.
Pending<Done> showPackageLicenses(QWidget* window, const QvStrings& strings,
                                  const MakerFacts& maker = MakerFacts::forProgram());
