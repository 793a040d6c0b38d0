#pragma once

// The marked students of the student list and the per-student grade-change permission. The
// marks live for the whole sign-in in this small seam, which the group processing takes over
// later; ID lists only ever come from parsed integers and reach SQL as bound values.

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "core/util/integerlist.h"

class TMtnUser;

// Parses a comma list of record IDs ("3,5,9", blanks around items allowed, empty items
// skipped). Anything but plain positive whole numbers refuses the whole text: false, and ids
// stays untouched.
bool IDListeLesen(const QString &text, QList<qint32> &ids);

// The placeholders ":<praefix>0,:<praefix>1,..." for the IDs, their values added to werte;
// the caller writes "<column> IN (" + result + ")". No IDs: an empty text. More than a hundred
// IDs come back as the numbers themselves (the SQLite bound-value limit).
QString IDListePlatzhalter(const QString &praefix, const QList<qint32> &ids, QVariantMap &werte);

// The text of the marked students: their IDs in the list's order joined by ",", or the current
// student's ID alone when none is marked; empty when there is neither (an empty list).
QString AusgewaehlteSchuelerText(const QList<qint32> &markiertInListenReihenfolge, qint32 aktuelleID);

class TMarkierteSchueler
{
public:
    // Marks of its own.
    TMarkierteSchueler() : m_ids(m_eigene) {}
    // Marks kept in a list that lives elsewhere (the program-wide marked students).
    explicit TMarkierteSchueler(TIntegerList &liste) : m_ids(liste) {}
    TMarkierteSchueler(const TMarkierteSchueler &) = delete;
    TMarkierteSchueler &operator=(const TMarkierteSchueler &) = delete;

    // Adds a student once; IDs below 1 (the empty row of an insert) are ignored.
    void Hinzufuegen(qint32 id);
    // Hinzufuegen for each in turn, with one look at the marks for all (a whole list marked).
    void HinzufuegenAlle(const QList<qint32> &ids);
    // The list's students all marked, or (umkehren) each one's mark turned over: as Hinzufuegen or
    // Loeschen for each in turn, with one look at the marks for all.
    void ListeMarkieren(const QList<qint32> &ids, bool umkehren);
    // Removes one student; false when he was not marked.
    bool Loeschen(qint32 id);
    // Removes several students (e.g. those just given the delete mark), as Loeschen for each in
    // turn, in one pass over the marks; the number removed.
    int Entfernen(const QList<qint32> &ids);
    void Leeren() { m_ids.Clear(); }

    bool IstMarkiert(qint32 id) const { return m_ids.Contains(id); }
    int Anzahl() const { return m_ids.Count(); }
    QList<qint32> IDs() const;
    // The marks as stored at close ("3,5,9").
    QString AlsText() const { return m_ids.CommaString(); }
    // Takes the stored marks back; a text with anything but IDs is refused as a whole (false,
    // the marks stay as they were).
    bool AusText(const QString &text);

    // After the list was rebuilt: the positions of the list's rows whose student is marked, so
    // the grid can tick them again. Marks of students outside the list are kept.
    QList<int> MarkierungenAktualisieren(const QList<qint32> &listenIDs) const;

private:
    TIntegerList m_eigene;
    TIntegerList &m_ids;
};

// What the grade-change rule needs to know of the signed-in user.
struct TBenutzerRechte
{
    bool Angemeldet = false;
    bool IstAdmin = false;
    QSet<int> Rechte;
    QSet<int> KlassenlehrerVon; // class IDs

    bool Darf(int recht) const { return Angemeldet && (IstAdmin || Rechte.contains(recht)); }
};

// The rights of the user among those asked for (nullptr or nobody signed in: no rights at all).
TBenutzerRechte BenutzerRechteVon(const TMtnUser *user, const QList<int> &rechte = {22, 23});

// Whether the user may change a student's master data: administrators and right 12 always,
// otherwise only the class teacher of klassen_id. Pure and closed: no user or no class gives false.
bool StammdatenAendernErlaubt(const TBenutzerRechte &benutzer, int klassen_id);

// The student's row of the group engine's selection, as far as the rule reads it.
struct TLeistungsSchuelerZeile
{
    int Schuljahresabschnitts_ID = 0;
    int Klassen_ID = 0;
};

// Whether the user may change the student's grade data: administrators and right 23 always;
// otherwise only for a student found in the selection (zeile set) whose term is the school's
// current one, with right 22, as class teacher of klassen_id (negative: the row's class).
// Pure and closed by default: no user, no term or no class gives false.
bool LeistungsdatenAendernErlaubt(const TBenutzerRechte &benutzer,
                                  const std::optional<TLeistungsSchuelerZeile> &zeile, int aktuellerAbschnitt,
                                  int klassen_id);
