#include "i18n/qv_strings.h"

#include "settings/app_settings.h"

#include <QStringList>

using namespace Qt::StringLiterals;

// Joined anew on every call from the labels the user sees on the tool bar and in the print view,
// so a step title always reads like the control it points at, in the same language.

QString QvStrings::tutPdfTitle() const
{
    return labelForPrintRowDensity(PrintRowDensity::compact) + u", PDF"_s;
}

QString QvStrings::tutLayoutTitle() const
{
    return QStringList{topGroupBarsPerLine(), topGroupGrid(), topGroupZoom(), topGroupTempo()}.join(u", "_s);
}

QString QvStrings::tutMidiTitle() const
{
    return QStringList{topGroupMidi(), topGroupInstrument(), topGroupAutoChord()}.join(u", "_s);
}
