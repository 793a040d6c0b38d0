#pragma once

// The bulk change of student data without a window: one page's filled inputs (an input left
// empty leaves its column) become per-student statements with bound values, shown first as a
// preview (per column the new value and how many selected students it changes, and the students
// the rights test refuses) and then written in one transaction: the first failing statement takes
// everything back and names student and column.

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "core/util/schooltypes.h"

namespace db {
class Connection;
}

namespace groups {

enum class TGaSeite {
    IndividualI,
    IndividualII,
    Lernabschnitte,
    Vermerke,
    Schulbesuch,
    Adressen,
    Datenschutz
};

// "Individualdaten I" ...; the command line also takes the page's short name ("individual1",
// "individual2", "lernabschnitte", "vermerke", "schulbesuch", "adressen", "datenschutz").
QString GaSeitenName(TGaSeite seite);
std::optional<TGaSeite> GaSeiteAusName(const QString &name);

// How an input is written.
enum class TGaArt {
    Id,    // a key, written as a number
    Text,  // a code or free text
    Flag,  // yes/no: "+"/"-"
    Datum, // a date
    Zahl,  // digits only, written as a number
    Wahl,  // one of fixed numbers ("EP-Jahre", "BKAZVO")
    Ban,   // yes/no written as 1/0
};

// One input of a page: its key in the values map, caption, table and column.
struct TGaFeld
{
    const char *schluessel;
    TGaSeite seite;
    const char *caption;
    const char *tabelle; // "Schueler", "SchuelerLernabschnittsdaten", ... ; nullptr: handled apart
    const char *spalte;
    TGaArt art;
};
const QList<TGaFeld> &GaFelder();
QList<TGaFeld> GaFelder(TGaSeite seite);

struct TGaKontext
{
    TSchulForm sf = sfG;
    int aktAbschnittID = 0;
    int aktSchuljahr = 0;
    QString benutzer;          // ModifiziertVon
    bool darfLoeschen = false; // right 13: the delete mark
    bool darfVermerke = false; // right 14: remarks
    QDate heute = QDate::currentDate();
};

// One line of the preview.
struct TGaVorschauZeile
{
    QString spalte; // "Schueler.Status"
    QString wert;   // as shown
    int anzahl = 0; // selected students whose value it changes
};

struct TGaErgebnis
{
    bool ok = false;
    QString fehler;                 // the message (nothing was written)
    QList<TGaVorschauZeile> zeilen; // per column, in order of first use
    QList<qint64> verweigert;       // refused by the rights test
    int geaendert = 0;              // students with at least one change
    QStringList meldungen;          // information after the run ("Bei 2 Schülern ...")
    QStringList vorschauText() const;
};

class TGruppenAendernPlan
{
public:
    TGruppenAendernPlan(db::Connection &c, TGaKontext kontext);

    TGaSeite seite = TGaSeite::IndividualI;
    // Inputs by key (TGaFeld::schluessel; consent rows as "Zustimmung.<ID>" and "Abgefragt.<ID>"
    // with 1/0). Empty values are left out.
    QMap<QString, QString> werte;
    // Before each student of a writing run: (done, total).
    std::function<void(int erledigt, int gesamt)> Fortschritt;

    // Checks the filled inputs: a German message for the first wrong one, else empty.
    QString Pruefen() const;
    // Nothing filled that this page would write.
    bool Leer() const;
    // The questions before the run, in order (the warning texts included); sjaSeiteI is the term
    // chosen on page "Individualdaten I", asked about whatever page runs.
    QStringList Fragen(int anzahl, bool nurMarkierte, int sjaSeiteI = 0) const;

    // The preview: everything runs and is rolled back.
    TGaErgebnis Vorschau(const QList<qint64> &schueler, const std::function<bool(qint64)> &erlaubt);
    // Writes in one transaction (a savepoint inside a caller's).
    TGaErgebnis Ausfuehren(const QList<qint64> &schueler, const std::function<bool(qint64)> &erlaubt);

private:
    TGaErgebnis lauf(const QList<qint64> &schueler, const std::function<bool(qint64)> &erlaubt, bool probe);
    struct Zustand;
    std::optional<QVariant> wert(const TGaFeld &f, QString *fehler = nullptr) const;
    QString text(const char *schluessel) const;

    db::Connection &m_c;
    TGaKontext m_k;
};

} // namespace groups
