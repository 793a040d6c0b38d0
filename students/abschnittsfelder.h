#pragma once

// Rules and statements behind the term fields of the current-term page: the lists that narrow
// to what fits the term before they open, the term that follows a term, the delete guard of the
// term navigator, the reminder date, the tick-box competences per subject and the deletion of a
// concluded subject. No window: the page calls these and shows what they answer.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace db {
class Connection;
}

// A list that narrows before it opens: open with this filter text (empty: unfiltered), or stay
// closed and show the message.
struct TListenFilter
{
    bool Oeffnen = false;
    QString Filter;
    QString Meldung;
};

// Exam regulations for the term's branch and grade level; "***" also by the own school form.
TListenFilter PruefOrdnungFilter(const QString &gliederung, const QString &schulformKrz,
                                 const QString &asdJahrgang);
// Leaving qualifications of the term's regulation and grade level; at BK and SB also by branch.
// The course of education "A" gives the general qualifications, "B" the vocational ones.
TListenFilter AbschlussFilter(const QString &pruefOrdnung, const QString &asdJahrgang,
                              const QString &gliederung, bool berufskolleg,
                              const QString &bildungsgang = QStringLiteral("A"));

// The items of `AbschlussArt`, stored as their index "0".."3".
QStringList AbschlussArtTexte();

struct TJahrAbschnitt
{
    int Jahr = 0;
    int Abschnitt = 0;
    bool operator==(const TJahrAbschnitt &) const = default;
};
// The term after (jahr, abschnitt) at a school with `anzahlAbschnitte` terms a year.
TJahrAbschnitt FolgenderAbschnitt(int jahr, int abschnitt, int anzahlAbschnitte);
// The ID of the term after sjaId, 0 when the school has none yet. Never creates a term.
qint64 FolgeAbschnittID(db::Connection &c, qint64 sjaId, int anzahlAbschnitte);
// The visible classes of the term after sjaId (ID, Klasse), ordered; empty without that term.
QList<QPair<qint64, QString>> Folgeklassen(db::Connection &c, qint64 sjaId, int anzahlAbschnitte);

// The term navigator may delete the row: not the student's current term's main row (WechselNr
// NULL or 0).
bool AbschnittLoeschbar(qint64 zeileSJA, qint64 schuelerSJA, const QVariant &wechselNr);
QString AbschnittNichtLoeschbarText();

// A reminder date typed in German form ("31.12.2026", optionally with "hh:mm[:ss]").
std::optional<QDateTime> MahndatumLesen(const QString &text);
// The warning panel of a grade row: empty when there is nothing to say.
QString MahnungText(bool warnung, const QDateTime &warndatum);
// The absence sum reached a limit of at least 1.
bool FehlstundenGrenzeErreicht(int summe, int grenze);

// Which grade level's competences to fetch: nullopt when cancelled, an empty text for the
// term's own level. The question is asked only for one EP year in level "02".
enum class TEPAntwort { Ja, Nein, Abbrechen };
QString EPJahrFrageText();
std::optional<QString> KompetenzJahrgangWaehlen(const QString &asdJahrgang, int epJahre,
                                                const std::function<TEPAntwort()> &frage);

// Tick-box competences of a term, all or one subject's (a null Fach_ID: the general row of that
// IstASV kind). False with the database's message.
bool AnkreuzKompetenzenAlleLoeschen(db::Connection &c, qint64 abschnittID, QString *fehler);
bool AnkreuzKompetenzenFachLoeschen(db::Connection &c, qint64 abschnittID, const QVariant &fachID, int istASV,
                                    QString *fehler);
// The information when a fetch brought no subject's competences (primary school or other).
QString KeineKompetenzenText(bool grundschule);

// Deletes one section and everything hanging on it (partial grades, grade rows, the remark row,
// assignments, single absences, tick-box competences, career-orientation entries, support
// recommendations, the student's memberships of its courses), in the caller's transaction. False with the
// database's message.
bool AbschnittMitDatenLoeschen(db::Connection &c, qint64 abschnittID, QString *fehler);
// Only what hangs on the section, the section's own row stays (its delete follows).
bool AbschnittsdatenLoeschen(db::Connection &c, qint64 abschnittID, QString *fehler);

// Deletes one concluded subject's grade row; without the grade right nothing happens.
bool AbgeschlossenesFachLoeschen(db::Connection &c, qint64 leistungID, bool notenRecht, QString *fehler);

// The classes of a term the class pick list offers (ID, Klasse): the visible ones, ordered.
QList<QPair<qint64, QString>> AbschnittsKlassen(db::Connection &c, qint64 sjaId);
// A grade level a chosen class may bring into a term: with a branch on the term only a level of
// that branch, without one any level.
bool JahrgangPasstZurGliederung(const QString &jahrgangSGL, const QString &abschnittsGliederung);
// What the term row takes from a chosen class besides Klassen_ID: the branch from ASDSchulformNr,
// OrgFormKrz, PruefOrdnung and Klassenart when filled, Fachklasse_ID when set, Jahrgang_ID when
// set and that grade level exists and fits the term's branch as it was before the choice. Empty
// for an unknown class.
QVariantMap KlassenDatenFuerAbschnitt(db::Connection &c, qint64 klassenID,
                                      const QString &abschnittsGliederung = QString());

// The re-examination subject of a term (for promotion; the term row keeps it in NPV_Fach_ID):
// chosen among the subjects with a grade row in the term (ID, FachKrz), ordered by FachKrz.
QList<QPair<qint64, QString>> NachpruefFaecher(db::Connection &c, qint64 abschnittID);
// A subject marked "-" in NachprErlaubt allows no re-examination: the message, else empty.
QString NachpruefFachMeldung(const QVariant &nachprErlaubt);
// The same for a subject by its ID (an unknown subject is not refused).
QString NachpruefFachMeldung(db::Connection &c, const QVariant &fachID);
