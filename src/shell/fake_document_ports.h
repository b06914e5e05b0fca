#pragma once

#include "io/zwischenspeicher.h"
#include "shell/document_dialogs.h"
#include "shell/file_dialog_port.h"

#include <QByteArray>
#include <QStringList>

#include <map>
#include <vector>

// Stand-ins for tests: they note what was asked and keep the answers open for the test to give.

class FakeFileDialogs : public FileDialogPort {
public:
    Pending<std::optional<QString>> dateiWaehlen(const DateiDialogAnfrage& anfrage) override
    {
        offen.push_back(anfrage);
        geoeffnet = Pending<std::optional<QString>>();
        return geoeffnet;
    }
    Pending<std::optional<QString>> speicherortWaehlen(const SpeicherDialogAnfrage& anfrage) override
    {
        gespeichert.push_back(anfrage);
        speicherort = Pending<std::optional<QString>>();
        return speicherort;
    }

    Pending<std::optional<QString>> ordnerWaehlen(const std::optional<QString>& startOrdner) override
    {
        ordnerStarts.push_back(startOrdner);
        ordner = Pending<std::optional<QString>>();
        return ordner;
    }

    std::vector<DateiDialogAnfrage> offen;
    std::vector<SpeicherDialogAnfrage> gespeichert;
    std::vector<std::optional<QString>> ordnerStarts;
    Pending<std::optional<QString>> geoeffnet;
    Pending<std::optional<QString>> speicherort;
    Pending<std::optional<QString>> ordner;
};

class FakeDocumentDialogs : public DocumentDialogPort {
public:
    Pending<bool> showFirstSaveDialog() override
    {
        opened << QStringLiteral("firstSave");
        firstSave = Pending<bool>();
        return firstSave;
    }
    Pending<std::optional<DiscardChoice>> showDiscardChangesDialog() override
    {
        opened << QStringLiteral("discard");
        discard = Pending<std::optional<DiscardChoice>>();
        return discard;
    }
    Pending<QuitChoice> showQuitConfirm(const QString& message) override
    {
        opened << QStringLiteral("quit");
        messages << message;
        quit = Pending<QuitChoice>();
        return quit;
    }
    Pending<FileChangedChoice> showFileChangedQuestion(const QString& fileName) override
    {
        opened << QStringLiteral("fileChanged");
        messages << fileName;
        fileChanged = Pending<FileChangedChoice>();
        return fileChanged;
    }
    Pending<std::optional<bool>> showBackupQuestion(const QStringList& zeilen) override
    {
        opened << QStringLiteral("backups");
        backupLines = zeilen;
        backups = Pending<std::optional<bool>>();
        return backups;
    }

    QStringList opened;
    QStringList messages;
    QStringList backupLines;
    Pending<bool> firstSave;
    Pending<std::optional<DiscardChoice>> discard;
    Pending<QuitChoice> quit;
    Pending<FileChangedChoice> fileChanged;
    Pending<std::optional<bool>> backups;
};

// A backup store whose operations wait until the test answers them, in any order it likes.
class FakeSicherungsSpeicher : public SicherungsSpeicher {
public:
    struct Aufruf {
        QString art;  // "schreiben", "loeschen", "liste", "lesen"
        QString id;
        std::optional<QString> anzeigeName;
        QString text;
        std::optional<QString> originalPfad;
        Pending<bool> antwort;
    };

    Pending<bool> schreiben(const std::optional<QString>& anzeigeName, const QString& id, const QByteArray& text,
                            const std::optional<QString>& originalPfad) override
    {
        aufrufe.push_back({QStringLiteral("schreiben"), id, anzeigeName, QString::fromUtf8(text), originalPfad, {}});
        return aufrufe.back().antwort;
    }
    Pending<bool> loeschen(const QString& id) override
    {
        aufrufe.push_back({QStringLiteral("loeschen"), id, std::nullopt, {}, std::nullopt, {}});
        return aufrufe.back().antwort;
    }
    Pending<std::vector<Sicherung>> liste() override
    {
        aufrufe.push_back({QStringLiteral("liste"), {}, std::nullopt, {}, std::nullopt, {}});
        return Pending<std::vector<Sicherung>>::completed(gelistet);
    }
    Pending<GeleseneSicherung> lesen(const Sicherung& sicherung) override
    {
        aufrufe.push_back({QStringLiteral("lesen"), sicherung.id, std::nullopt, {}, std::nullopt, {}});
        const auto it = inhalte.find(sicherung.id);
        GeleseneSicherung g;
        if (it == inhalte.end())
            g.fehler = QStringLiteral("fehlt");
        else
            g = it->second;
        return Pending<GeleseneSicherung>::completed(std::move(g));
    }

    // "schreiben 17-a", "loeschen 17-a" … in the order they reached the store.
    QStringList protokoll() const
    {
        QStringList out;
        for (const Aufruf& a : aufrufe)
            out << (a.id.isEmpty() ? a.art : a.art + u' ' + a.id);
        return out;
    }
    // Answers every open write and delete, oldest first.
    void alleBeantworten(bool ok = true)
    {
        for (size_t i = 0; i < aufrufe.size(); ++i)
            aufrufe[i].antwort.complete(ok);
    }

    std::vector<Aufruf> aufrufe;
    std::vector<Sicherung> gelistet;
    std::map<QString, GeleseneSicherung> inhalte;
};
