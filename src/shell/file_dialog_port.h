#pragma once

#include "base/pending.h"

#include <QString>
#include <QStringList>

#include <optional>

// An open-file dialog's question: its type group, the extensions and the folder it starts in.
struct DateiDialogAnfrage {
    QString gruppe;
    QStringList endungen;
    std::optional<QString> startOrdner;
};

// A save dialog's question: its one type group, the folder it starts in and the name it proposes.
struct SpeicherDialogAnfrage {
    QString gruppe;
    QStringList endungen;
    std::optional<QString> startOrdner;
    QString vorschlag;
};

// The platform's file dialogs, as everything that opens or writes a file the user chooses asks for
// them: the program shows Qt's dialogs, tests answer by hand.
class FileDialogPort {
public:
    virtual ~FileDialogPort() = default;

    // The chosen file; none when the dialog was cancelled.
    virtual Pending<std::optional<QString>> dateiWaehlen(const DateiDialogAnfrage& anfrage) = 0;
    // The location as the user typed or picked it (it may lack the extension); none when cancelled.
    virtual Pending<std::optional<QString>> speicherortWaehlen(const SpeicherDialogAnfrage& anfrage) = 0;
    // The chosen folder, starting in the given one (or where the platform likes); none when cancelled.
    virtual Pending<std::optional<QString>> ordnerWaehlen(const std::optional<QString>& startOrdner) = 0;
};
