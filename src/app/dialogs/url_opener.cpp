/*
 * Hands the address to the desktop's handler and drops the success flag.
 */
#include "app/dialogs/url_opener.h"

#include <QDesktopServices>

void DesktopUrlOpener::open(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}
