#pragma once

// Production of the primary-school certificates for assignment rows, without a window: the row
// checks, the file names, the workbook route (TGSZeugnisExpOrt) and the text route
// (ZeugnisTextdateiErzeugen), the protocol and the list of documents written. The certificate
// dialog and the command line run it.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "exports/certificates/gszeugnisdaten.h"

namespace db {
class Connection;
}

class TGSZeugnisProduktion
{
public:
    explicit TGSZeugnisProduktion(db::Connection &con);

    // The own school's number, current year and section and place; SchuleLesen fills them from
    // the school database.
    QString SchulNr;
    int AktSchuljahr = 0;
    int AktAbschnitt = 0;
    QString SchulOrt;
    bool SchuleLesen();
    // The server's promotion notes: Nr -> Klartext.
    QHash<QString, QString> VersVermerke;
    TGSZeugnisEinstellungen Einstellungen;

    struct TDateien
    {
        QString Steuerdatei; // workbook (.xlsx)
        QString Textdatei;
        QString Ausgabe; // merged document (.docx)
    };
    // The row's files in the output folder; false (and a protocol line) when a name part would
    // make no file name inside the folder.
    bool Dateinamen(const TGSZeugnisZuordnung &z, TDateien &d);
    // The first folder path holding an output document of one of the rows (empty when none).
    bool AusgabeVorhanden(const QList<TGSZeugnisZuordnung> &zeilen);

    // Produces the rows in order; ".rtm" rows are skipped. The workbook route stops at the first
    // failing row, the text route goes on. Fortschritt gets the number of rows done.
    void Erzeugen(const QList<TGSZeugnisZuordnung> &zeilen, const std::function<void(int)> &fortschritt = {});

    // The text route for one row.
    void ZeugnisTextdateiErzeugen(const QString &klasse, const QString &jahrgang, int jahrgangId,
                                  const QString &vorlage, const QString &wiederBeginn,
                                  const QString &schulleiter, const QString &textdatei,
                                  const QString &ausgabe);

    QStringList Protokoll;
    QStringList Ausgabedateien;
    // The protocol with the documents appended ("AUSGABEDATEIEN"), as the dialog shows it.
    QStringList ProtokollMitAusgaben() const;

    // A stored template path (backslashes) as a path of this machine.
    static QString LokalerPfad(const QString &gespeichert);
    // The 35 fields of the merge text file's header.
    static QStringList TextdateiKopf();
    // A quoted field of the merge text (inner quotes doubled), and a plain one (quoted only when it
    // holds ";", a quote or a line break).
    static QString Quotiert(const QString &wert);
    static QString Ungequotet(const QString &wert);

private:
    // Row checks; false ends the row. Sets the grade level's ID.
    bool Zeilepruefen(const TGSZeugnisZuordnung &z, int &jahrgangId);
    bool ArbeitsmappenRoute(const TGSZeugnisZuordnung &z, int jahrgangId);

    db::Connection &FCon;
};
