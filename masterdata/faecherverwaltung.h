#pragma once

// The rules of the subject catalogue editor that need no window: which columns and controls a
// school form shows, the sort field the moves change, the filter of the filter bar, the cell
// colours, and the writes on many subjects (deleting subjects no row refers to, the base
// catalogue, pasting partial-performance kinds). Every write of one user action is one
// transaction with bound values.

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/db/connection.h"
#include "core/util/schooltypes.h"

// A transaction of its own unless the caller holds one open (the command line runs a whole
// command in one); it rolls back when not committed.
class TFachTransaktion
{
public:
    explicit TFachTransaktion(db::Connection &connection)
    {
        if (!connection.inTransaction())
            m_t.emplace(connection);
    }
    bool commit() { return !m_t || m_t->commit(); }

private:
    std::optional<db::Transaction> m_t;
};

// What the layout of the subject editor depends on.
struct TFaecherSchule
{
    TSchulForm sf = sfGY;
    bool hatPr = false, hatSI = true, hatSII = true, hat10 = true;
    bool nurLesen = false;
};

// A grid column as shown: field and title.
struct TFachSpalte
{
    QString feld;
    QString titel;
    bool nurLesen = false;
    bool checkBox = false;
};
// The grid columns the school shows, in their order.
QList<TFachSpalte> FaecherSpalten(const TFaecherSchule &s);

// The controls of the details panels by object name: shown or not.
QMap<QString, bool> FaecherBedienelementeSichtbar(const TFaecherSchule &s);
// The caption of the written-subject box ("IstSchriftlich") at the school form.
QString FaecherSchriftlichText(TSchulForm sf);

// The field the arrow moves change ("" for none) and the field of "An aktuelle Position setzen".
QString FaecherVerschiebeFeld(TSchulForm sf, int sortierArt);
QString FaecherVerschieben2Feld(TSchulForm sf, int sortierArt);

// The filter of the filter bar, with the abbreviation pattern quoted ("" pattern and group: none).
QString FaecherFilter(const QString &muster, const QString &gruppe);

// The background of a cell in its plain state (invalid: unchanged) and whether its font is bold.
struct TFachZellFarbe
{
    QColor hintergrund;
    bool fett = false;
};
// Windows colour number (blue, green, red from high to low) to a colour.
QColor WindowsFarbe(qint64 wert);
TFachZellFarbe FaecherZellFarbe(bool spalteFachKrz, qint64 fachFarbe, const QString &basisFach,
                                const QString &sichtbar, const QColor &titelFarbe);

// One column that refers to a subject, and the German name of what it holds.
struct TFachBezug
{
    const char *tabelle;
    const char *spalte;
    const char *bezeichnung;
};
const QList<TFachBezug> &FachBezuege();

// A base-catalogue subject.
struct TBasisFach
{
    const char *fachKrz;
    const char *bezeichnung;
    const char *statistikKrz;
    const char *istSprache;
    int sortierung;
    int zeugnisdatenquelle;
    const char *aufZeugnis;
};
// The base list of the school form (empty where there is none).
QList<TBasisFach> BasisFaecher(TSchulForm sf);

struct TFaecherLoeschErgebnis
{
    QList<qint64> geloescht;
    // Subjects kept because rows refer to them: "FachKrz: where".
    QStringList behalten;
    QString fehler; // a failed statement; nothing was deleted then
};

struct TBasisKatalogErgebnis
{
    QStringList eingefuegt;
    QStringList vorhanden; // abbreviations that exist already
    QStringList fehler;
};

class TFaecherVerwaltung
{
public:
    explicit TFaecherVerwaltung(db::Connection &connection) : m_con(connection) {}

    // Where each of the subjects is used (subject ID to the names of the referring tables).
    QMap<qint64, QStringList> Verwendung(const QList<qint64> &ids, QString *fehler = nullptr);
    // Deletes the subjects no row refers to, in one transaction; the others are kept and listed.
    TFaecherLoeschErgebnis FaecherLoeschen(const QList<qint64> &ids);
    // The same for every subject of the school.
    TFaecherLoeschErgebnis UnbenutzteFaecherLoeschen();
    // Inserts the base list of the school form; subjects whose abbreviation exists are skipped.
    TBasisKatalogErgebnis BasisFaecherkatalogEinfuegen(TSchulForm sf);
    // Inserts the copied partial-performance kinds ("Kursart|Teilleistung_ID") into each subject;
    // refused rows (duplicates) are listed, the others stay.
    QStringList TeilleistungenEinfuegen(const QList<qint64> &fachIds, const QStringList &vorlage);

private:
    bool fachAnlegen(const TBasisFach &f, QString *fehler);
    QString fachKrz(qint64 id);

    db::Connection &m_con;
};
