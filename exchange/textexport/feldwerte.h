#pragma once

// The value of one text-export field for the current row: a plain column formatted by its type, a
// stored code turned into an output word, a value looked up by the server's SQL statement or one
// looked up in a catalogue table of the administration server.

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "core/util/schoolfunctions.h"
#include "exchange/textexport/textexporteinstellungen.h"

namespace db {
class Connection;
class Dataset;
class Statement;
struct ResultSet;
} // namespace db

namespace rest {
class TDM_REST;
}

// Output options of the values; every entry is cut to its width.
struct TExportWertOptionen
{
    QString TextQuote;             // 1
    QString DateQuote;             // 1: the text delimiter when dates go in delimiters, else empty
    QString DateFormat;            // 20
    QString ValueTrue, ValueFalse; // 10 each
    QString Weiblich, Maennlich, Divers, OhneAngabe; // 10 each; "w" and "m" when empty
    QString Separator;                               // 1
    // The full "Ja" and "Nein" texts, not cut (for the "NULL" rule).
    QString JaText, NeinText;

    static TExportWertOptionen AusEinstellungen(const TTextExportEinstellungen &einstellungen);
    // The same options as the value formatter reads them.
    TExportEinstellungen Formatierung() const;
};

// One field definition of the server (a row of mtblTextExport).
struct TTextExportFeld
{
    QString DatenartKrz, Feldname, AnzeigeText, Feldtyp, Feldwerte, Ergebniswerte, LookupFeldname,
        LookupSQLText;

    // The rows of a dataset with the columns of mtblTextExport whose DatenartKrz is `datenartKrz`
    // (every row for an empty key); the dataset's position and filter stay.
    static QList<TTextExportFeld> AusTabelle(db::Dataset &tabelle, const QString &datenartKrz = QString());
};

// The current row of a row source: columns by name (without regard to case).
class TExportZeile
{
public:
    virtual ~TExportZeile() = default;
    // -1 when the row has no such column.
    virtual int Spalte(const QString &name) const = 0;
    virtual QVariant Wert(int spalte) const = 0;
    // How the column's value goes into a lookup statement (text, number or other).
    virtual ExportFeldArt Art(int spalte) const = 0;
    bool IstText(int spalte) const { return spalte >= 0 && Art(spalte) == ExportFeldArt::Text; }
    QVariant Wert(const QString &name) const
    {
        const int s = Spalte(name);
        return s < 0 ? QVariant() : Wert(s);
    }
};

// A row of fetched rows; the column indexes are kept by name.
class TResultSetZeile : public TExportZeile
{
public:
    explicit TResultSetZeile(const db::ResultSet *rs = nullptr) : m_rs(rs) {}
    void Setzen(const db::ResultSet *rs, int zeile);
    void Setzen(int zeile) { m_zeile = zeile; }
    int Spalte(const QString &name) const override;
    QVariant Wert(int spalte) const override;
    ExportFeldArt Art(int spalte) const override;

private:
    const db::ResultSet *m_rs = nullptr;
    int m_zeile = 0;
    mutable QHash<QString, int> m_spalten;
};

// The current record of a dataset.
class TDatasetZeile : public TExportZeile
{
public:
    explicit TDatasetZeile(const db::Dataset *ds) : m_ds(ds) {}
    int Spalte(const QString &name) const override;
    QVariant Wert(int spalte) const override;
    ExportFeldArt Art(int spalte) const override;

private:
    const db::Dataset *m_ds;
};

// The values of one run: the read-only connection of the lookup statements (each prepared once),
// the catalogue tables and the lookup errors, collected once per field.
class TFeldwertErmittler
{
public:
    // `lookup` runs the server's statements; it should be a read-only connection.
    TFeldwertErmittler(db::Connection *lookup, rest::TDM_REST *kataloge, TExportWertOptionen optionen);
    ~TFeldwertErmittler();

    int Schuljahr = 0, Abschnitt = 0, AbschnitteProJahr = 2, JahrgaengeProJahr = 1;

    const TExportWertOptionen &Optionen() const { return m_opt; }
    QString FeldwertErmitteln(const TTextExportFeld &feld, const TExportZeile &zeile);
    QString KatalogWertSuchen(const QString &schluessel, const QString &lookupFeldname,
                              const QString &lookupSQLText);
    // "Feld "<AnzeigeText>": <Fehler> (<n> Zeilen)" per field whose lookup failed.
    QStringList Fehler() const;

private:
    QString sqlLookup(const TTextExportFeld &feld, const TExportZeile &zeile);
    QString codeWort(const QString &feldwerte, const QString &ergebniswerte, const QString &v) const;
    void fehlerMerken(const QString &feld, const QString &text);

    db::Connection *m_lookup;
    rest::TDM_REST *m_kataloge;
    TExportWertOptionen m_opt;
    TExportEinstellungen m_format;
    struct Vorbereitet;
    QHash<QString, std::shared_ptr<Vorbereitet>> m_statements; // by statement text
    QHash<QString, QHash<QString, QString>> m_katalogIndex;    // "table.column.key" -> key -> value
    QStringList m_fehlerFelder;
    QMap<QString, QPair<QString, int>> m_fehler; // field -> first error, rows
};

// Whether a text from the server may run as a lookup: one statement beginning with "select".
bool TextExportLookupErlaubt(const QString &sql);

// The catalogue lookup with the program's catalogue module.
QString KatalogWertSuchen(const QString &schluessel, const QString &lookupFeldname,
                          const QString &lookupSQLText);
