#pragma once

// Writes exchange files from the school database. The lower layer writes one file from a row
// query and a field table (Tabellenname, FeldHinzu, ErsatzwertHinzu, AbfrageText, Exportieren);
// DatenExportieren runs it once per chosen kind with the column tables of exportspalten.h.
// Headless: progress, label and messages go through TExportRueckmeldung.
//
// Source forms of a field: "" empty; "CONST=text"; a column; a column + "#" (class suffix);
// "NOTNULL=" + source form (row left out when the lookup finds nothing); "A;B" several source
// columns of a lookup filling ":1", ":2" as bound parameters; "STRASSE=Strasse;HausNr" a street
// joined in code (NULL read as empty, trimmed); "ANEINANDER=A;B" the same without a blank.

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <vector>

#include "exchange/austauschdateien.h"

namespace db {
class Connection;
class Statement;
} // namespace db
class SpreadsheetWorkbook;

class TExportRueckmeldung
{
public:
    virtual ~TExportRueckmeldung() = default;
    virtual void Fortschritt(int position, int maximum) { (void)position, (void)maximum; }
    virtual void Anzeige(const QString &text) { (void)text; }
    virtual void Meldung(const QString &text) { (void)text; }
    // Called after every row, so a window can repaint.
    virtual void Verarbeiten() {}
    // Whether the rows of a file are counted first, so that Fortschritt gets a maximum (one more
    // statement per file, worth it only where a bar shows it).
    virtual bool MitMaximum() const { return false; }
};

// An SQL text with the values of its ":Name" placeholders.
struct TSQLMitWerten
{
    QString sql;
    QVariantMap werte;
};

// A statement counting the rows of a SELECT: its FROM part without the select list (which may
// repeat a column name, refused in a derived table) and without its order; a text with
// DISTINCT, GROUP BY, HAVING or UNION is counted as a derived table.
QString ZaehlAbfrage(const QString &sql);

// Closes the statement, prepares the text and, when oeffnen, runs it. A database error goes to the
// callback as "<error>: <sql>" and leaves the statement empty.
bool SQLSetzen(db::Connection &con, std::unique_ptr<db::Statement> &st, const QString &sql, bool oeffnen,
               TExportRueckmeldung *rueckmeldung, const QVariantMap &werte = {});

class TTessilExport
{
public:
    TTessilExport(db::Connection *connection, const QString &datenbankFormat = QString());
    ~TTessilExport();
    TTessilExport(const TTessilExport &) = delete;
    TTessilExport &operator=(const TTessilExport &) = delete;

    // Starts a new field table: empties fields, substitutions, cache and collected lines.
    void setTabellenname(const QString &name);
    const QString &Tabellenname() const { return FTabellenname; }
    void setConnection(db::Connection *connection);
    db::Connection *Connection() const { return FCon; }

    QString TabellennameAnzeige;
    QString AbfrageText;
    QVariantMap AbfrageWerte; // bound values of AbfrageText
    TExportRueckmeldung *Rueckmeldung = nullptr;
    bool UTF8 = true;
    QString XLSDatei;
    TImportExportDatenarten Datenarten;
    TExportArt Exportart = eaNormal;
    bool NurSichtbar = false;
    TSQLMitWerten SQLAbfrage;
    TSQLMitWerten SchuelerAbfrage;
    int AbschnittIDvon = 0;
    int AbschnittIDbis = 10000;
    int Schulnr = 0;
    QString Schulform;
    bool KlasseZunamenHinzu = false;
    bool GeschweifteKlammernEntfernen = false;
    QString AbfrageTabellen;
    // Files holding initial passwords are created owner-only.
    bool NurEigentuemer = false;

    void FeldHinzu(const QString &Feldname, const QString &ErgebnisTabelle, const QString &ErgebnisFeldname,
                   const QString &SQLBefehl, const QString &HeaderText, double Faktor = 0);
    void ErsatzwertHinzu(const QString &Feldname, const QString &Wert, const QString &Ersatzwert);
    // The lookup of the field added last, read for all rows in one statement before the first row
    // needs it: the key columns in the order of the field's sources, then the result (several
    // rows of one key are joined as the single lookup joins them). A failing statement leaves
    // the field on its lookup per row.
    void VorabAbfrageSetzen(const QString &sql);

    // False when a database error ended the file (Fehler() tells); a save error is a message only.
    bool Exportieren(const QString &fn, bool del);
    bool BemerkungenExportieren(const QString &fn, bool del, const QString &atag, const QString &atextfeld);
    bool DatenExportieren(const QString &dir);

    // Every message of the export so far (also handed to the callback).
    const QStringList &Meldungen() const { return FMeldungen; }
    const QString &Fehler() const { return FFehler; }
    // The files written (or sheets filled) with their record counts.
    const QList<QPair<QString, int>> &Geschrieben() const { return FGeschrieben; }
    // The files (or the workbook) of the last DatenExportieren that could not be saved, each with
    // its message.
    const QList<QPair<QString, QString>> &NichtGespeichert() const { return FNichtGespeichert; }
    // The term IDs of the last DatenExportieren.
    const QList<int> &AbschnittListe() const { return FSJAbschnitte; }
    // Lookups that ran against the database (not answered from the cache).
    int AbfragenGelaufen() const { return FLookups; }

private:
    struct Feld;
    struct Zeilenleser;
    bool dateiExportieren(const QString &fn, bool del, const QString &atag, const QString &atextfeld);
    bool zeileBauen(Zeilenleser &r, int satz, const QString &fn, QString &zeile);
    QString nachschlagen(Feld &f, const QVariantList &quellen, bool &fehler);
    bool vorabLesen(Feld &f);
    QString ersetzen(const QString &feld, const QString &wert) const;
    QString klasse(const Zeilenleser &r);
    int zeilenAnzahl();
    void meldung(const QString &text);
    bool insArbeitsbuch(const QStringList &zeilen, const QList<int> &bemerkungsZeilen);
    QList<int> schuelerIDs(bool &ok);
    QList<int> abschnitte();
    void freigeben();

    db::Connection *FCon = nullptr;
    QString FDatenbankFormat;
    QString FTabellenname;
    std::vector<Feld> FFelder;
    QList<QPair<QString, QString>> FErsatz; // lower-case key -> replacement
    QHash<QString, QString> FCache;         // lower-case key -> result
    QStringList FExportListe;
    std::unique_ptr<db::Statement> FqryKl;
    QStringList FMeldungen;
    QString FFehler;
    QList<QPair<QString, int>> FGeschrieben;
    QList<QPair<QString, QString>> FNichtGespeichert;
    QList<int> FSJAbschnitte;
    std::unique_ptr<SpreadsheetWorkbook> FXls;
    QStringList FBlattnamen;
    bool FErstesBlattBenutzt = false;
    int FLookups = 0;
    QMap<QString, int> FLookupFehler; // failing statement -> rows
    int m_hook = -1;
};
