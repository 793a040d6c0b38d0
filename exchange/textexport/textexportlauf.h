#pragma once

// One text export without a window: the rows of a data kind (students, teachers marked for export,
// or a table with rows per student), one line per row with the chosen fields, a header line,
// certificate columns, written as a text file or an .xlsx workbook. The dialog, the command line
// and the benchmark run it alike.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "exchange/tessilexport.h"
#include "exchange/textexport/feldwerte.h"
#include "exchange/textexport/textexporteinstellungen.h"

class TLehrer;
class TZeugnisExpOrt;

namespace db {
class Connection;
}
namespace rest {
class TDM_REST;
}

class TTextExportLauf
{
public:
    explicit TTextExportLauf(db::Connection *con);
    ~TTextExportLauf();
    TTextExportLauf(const TTextExportLauf &) = delete;
    TTextExportLauf &operator=(const TTextExportLauf &) = delete;

    TTextExportEinstellungen Einstellungen;
    // The field definitions of the kind (mtblTextExport rows).
    QList<TTextExportFeld> Felder;
    // The kind's Tabellenname as the server gives it (empty: "schueler") and its display name.
    QString Tabellenname;
    QString Datenart;
    // The students: the main student list's statement with its bound values.
    TSQLMitWerten SchuelerAbfrage;
    // The program's teacher list; without one, K_Lehrer is read directly.
    TLehrer *Lehrer = nullptr;
    // Certificate columns: the object, and whether the caller has prepared it already (the
    // dialog's tab) together with the mode it found.
    TZeugnisExpOrt *Zeugnis = nullptr;
    bool ZeugnisVorbereitet = false;
    bool ZeugnisModus = false;
    // Catalogue tables of the catalogue lookups (none: the program's module).
    rest::TDM_REST *Kataloge = nullptr;
    // Connection of the server's lookup statements; none: the run opens a read-only one.
    db::Connection *LookupVerbindung = nullptr;
    // Progress over the driving rows; position 0 at the end.
    std::function<void(int position, int maximum)> Fortschritt;

    // Runs the export and writes the file; false when nothing was written (Meldung() says why).
    bool ExportAusfuehren();
    QString KopfzeileBilden() const;
    // The lines as .xlsx: delimiters removed, split at `separator`, text cells on sheet "Datenexport".
    bool ExcelDateiSchreiben(const QString &separator, QString *fehler = nullptr) const;

    // "Fertig" or what went wrong.
    const QString &Meldung() const { return m_meldung; }
    // Lookup errors once per field, and characters the code page lacks.
    const QStringList &Fehler() const { return m_fehler; }
    // The lines of the last run, header included.
    const QStringList &Zeilen() const { return m_zeilen; }

    // The table of a detail kind as the school database names it; empty with the message when the
    // database has no such table or it has no Schueler_ID column.
    static QString DetailTabellePruefen(db::Connection &con, const QString &tabellenname,
                                        const QString &datenart, QString *meldung);

private:
    bool zeilenBilden(QString *meldung);
    bool textDateiSchreiben(QString *fehler);

    db::Connection *m_con;
    QString m_meldung;
    QStringList m_fehler;
    QStringList m_zeilen;
};
