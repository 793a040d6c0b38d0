#pragma once

// The hand-over to the school authority: six files of its own columns (grade levels, classes,
// students' base and additional data, guardians, phone numbers) written through the exporter's
// lower layer and packed into one zip archive "<Schulnr>.zip", AES-256 encrypted. Headless: the
// dialog and the command line fill a TSchultraegerAuftrag and show what comes back.
//
// The archive is written under a temporary name, read back and only then renamed; the loose
// files of the run are removed in every case where an archive was attempted, so unencrypted
// student data is not left behind. Only the six files of the run are ever deleted.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "exchange/tessilexport.h"
#include "platform/zip/ckzipper.h"

namespace db {
class Connection;
}

struct TSchultraegerAuftrag
{
    QString ordner;
    int schulnr = 0;
    // "Alle Schüler ": status 2, 8, 9 and not deleted; else the students of the main list.
    bool alleSchueler = false;
    TSQLMitWerten schuelerAbfrage; // the main list's statement (its rows: base and additional data)
    QList<qint64> schuelerIDs;     // the main list's students (guardians and phone numbers)
    TPasswordMode kennwortModus = pwmCustom;
    QString kennwort; // with pwmCustom; never logged or shown
};

class TSchultraegerExport
{
public:
    explicit TSchultraegerExport(db::Connection *connection, const QString &datenbankFormat = QString());
    ~TSchultraegerExport();

    TExportRueckmeldung *Rueckmeldung = nullptr;

    // Checks, writes the six files, archives them. False with Fehler() when nothing usable was
    // made; Meldungen() holds the exporter's notes of the run either way.
    bool Ausfuehren(const TSchultraegerAuftrag &auftrag);

    const QString &Fehler() const { return FFehler; }
    const QString &Archiv() const { return FArchiv; }
    const QStringList &Dateien() const { return FDateien; }
    QStringList Meldungen() const;
    // Rows per file of the last run (file name without folder, rows).
    const QList<QPair<QString, int>> &Geschrieben() const { return FExport->Geschrieben(); }

    // The six file names of a school number, in write order.
    static QStringList Dateinamen(int schulnr);
    // "<ordner>/<schulnr>.zip".
    static QString ArchivName(const QString &ordner, int schulnr);

private:
    bool dateienSchreiben(const TSchultraegerAuftrag &a);
    bool archivieren(const TSchultraegerAuftrag &a);
    void loseDateienLoeschen();

    db::Connection *FCon;
    QString FFormat;
    std::unique_ptr<TTessilExport> FExport;
    QStringList FDateien;
    QString FFehler, FArchiv;
};
