#pragma once

// Partial grades of many students at once in the current term: the choices of the options
// dialog (class and subject or course, kind, date, teacher, remark) with their lists and checks,
// and the grid's table mdTL with its load in the individual and the filter mode, the grade check
// before a post and the save in one transaction.

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "core/db/memtable.h"

namespace db {
class Connection;
}

namespace groups {

// What the options dialog hands over (its TL_* properties).
struct TTLOptionen
{
    bool kurs = false; // "Kurs" instead of "Klasse"
    QString TL_Klasse;
    int TL_Klasse_ID = 0;
    int TL_Fach_ID = -1;
    int TL_Kurs_ID = -1;
    int TL_Art_ID = 0;
    QString TL_ArtText;
    QDate TL_Datum;
    int TL_Lehrer_ID = -1;
    QString TL_Lehrer;
    QString TL_Bemerkung;
    QString TL_Fach, TL_Kurs;
};

struct TTLEintrag
{
    int ID = 0;
    QString krz, text; // abbreviation (or short name) and name
};

namespace teilleistung {

// The subjects with a grade row in the class in the term.
QList<TTLEintrag> FaecherDerKlasse(db::Connection &c, int sja, int klassenId);
// The visible subjects that have courses.
QList<TTLEintrag> FaecherMitKursen(db::Connection &c);
// The courses of the term for a subject (ID, short name).
QList<TTLEintrag> KurseDesFachs(db::Connection &c, int sja, int fachId);
// The subject and additional teachers of the subject's rows in the class (active students),
// then the teacher list by abbreviation: krz = Kuerzel, text = "Nachname, Vorname".
QList<TTLEintrag> LehrerFuerKlasseFach(db::Connection &c, int sja, int klassenId, int fachId);
// The course's teacher and the teachers of its teacher rows.
QList<TTLEintrag> LehrerFuerKurs(db::Connection &c, int kursId);
// The kinds of partial grade.
QList<TTLEintrag> Arten(db::Connection &c);
// The checks of OK in their order; the first failure's message, empty when fine.
QString OptionenPruefen(const TTLOptionen &o);

} // namespace teilleistung

class TGruppenTeilleistungenDaten
{
public:
    TGruppenTeilleistungenDaten(db::Connection &c, int sjaId);
    ~TGruppenTeilleistungenDaten();

    db::MemTable &mdTL() { return *m_tbl; }
    db::Connection &Verbindung() { return m_c; }

    bool IndividuellerModus = true;
    bool FModified = false;
    int FSJA_ID = 0;
    TTLOptionen Optionen;
    QList<qint64> Schueler_IDs; // the selection (filter mode)
    // The rights: right 23, and the signed-in user's teacher ID (0: none).
    bool Recht23 = false;
    qint64 Lehrer_ID = 0;
    std::function<void()> geaendert;

    // Individual mode: the students of the chosen class and subject or course.
    bool AuswahlLaden(const TTLOptionen &o);
    // Filter mode: the subjects and kinds of the selection's partial grades, and the load.
    QList<TTLEintrag> FilterFaecher();
    QList<TTLEintrag> FilterArten();
    bool FilterLaden(int fachId, int artId);
    // "Datum übernehmen": each record without a date, or every one with `auchVorhanden`.
    void DatumUebernehmen(const QDate &datum, bool auchVorhanden);
    // Writes in one transaction; on failure nothing is written and the message is in `fehler`.
    bool Speichern(QString *fehler = nullptr);

private:
    void felderAnlegen();
    bool erlaubt(const QVariant &fachlehrer, const QVariant &zusatzkraft) const;
    void vorPost(db::Dataset &ds);

    db::Connection &m_c;
    std::unique_ptr<db::MemTable> m_tbl;
    QList<qint64> m_kursLehrer;
    bool m_laedt = false;
};

} // namespace groups
