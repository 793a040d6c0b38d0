#pragma once

// The tables that hold rows of a student or a teacher, and the one routine that deletes a
// person's rows from them, children first. The total deletion of a student, the clean-up of a
// term and the retention deletion all go through here, so that a table added to the schema is
// added in one place. The schema has no cascading deletes: whatever is not listed stays behind.

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

namespace db {
class Connection;
}

namespace school {

// How a table's rows belong to the person.
enum class TVerknuepfung {
    Schueler,        // the column holds the student's ID
    Abschnitt,       // the column holds one of the student's term rows
    Leistung,        // the column holds one of the student's grade rows
    ErzieherPerson,  // person groups: the student's guardians (PersonArt "E")
    SchuelerPerson,  // person groups: the student (PersonArt "S")
    SchuelerGuid,    // the column holds the student's GU_ID
    SchuelerZugang,  // learning-platform access rows named by the student's platform rows
    Lehrer,          // the column holds the teacher's ID
    LehrerAbschnitt, // the column holds one of the teacher's term rows
    LehrerPerson,    // person groups: the teacher (PersonArt "L")
    LehrerZugang     // learning-platform access rows named by the teacher's platform rows
};

struct TAbhaengigeTabelle
{
    const char *Tabelle;
    const char *Spalte;
    TVerknuepfung Art;
    // Only when the guardians go too.
    bool NurMitErziehern;
};

// Every table with rows of a student, children before their parents.
const QList<TAbhaengigeTabelle> &SchuelerTabellen();
// Every table with rows of a teacher, children before their parents.
const QList<TAbhaengigeTabelle> &LehrerTabellen();

// The table whose rows a table's rows hang on (the person's term rows, grade rows, guardians,
// platform rows), or nullptr when they hang on the person directly. Deleting the parent's rows
// of a person without these leaves rows that nothing reaches any more.
const char *ElternTabelle(const TAbhaengigeTabelle &t);

// A column elsewhere that names a teacher: cleared when the teacher goes, or, for rows that only
// say "this teacher belongs here", the row deleted.
struct TLehrerVerweis
{
    const char *Tabelle;
    const char *Spalte;
    bool ZeileLoeschen;
};
const QList<TLehrerVerweis> &LehrerVerweise();

// Link columns that name a student, a teacher or a term row but are left alone by the deletions,
// each with the reason.
struct TNichtGeloescht
{
    const char *Tabelle;
    const char *Spalte;
    const char *Grund;
};
const QList<TNichtGeloescht> &NichtGeloeschteVerweise();

// The statement that deletes the person's rows of one table; its values go to `werte`.
QString LoeschBefehl(const TAbhaengigeTabelle &t, qint64 personID, QVariantList &werte);

// Deletes the person's rows, in list order, from the tables that `auswahl` accepts (all when
// empty). Runs in the caller's transaction when there is one, else in its own. False with the
// database message in `fehler` on the first failure; the caller's rollback undoes the rest.
using TTabellenAuswahl = std::function<bool(const TAbhaengigeTabelle &)>;
bool SchuelerDatenLoeschen(db::Connection &c, qint64 schuelerID, bool mitErziehern,
                           const TTabellenAuswahl &auswahl = {}, QString *fehler = nullptr);
bool LehrerDatenLoeschen(db::Connection &c, qint64 lehrerID, const TTabellenAuswahl &auswahl = {},
                         QString *fehler = nullptr);
// Clears the references that other tables hold to the teacher.
bool LehrerVerweiseLoesen(db::Connection &c, qint64 lehrerID, QString *fehler = nullptr);

// A savepoint inside the running transaction: rolled back to in its destructor unless released,
// so that one person's failure undoes only that person.
class Sicherungspunkt
{
public:
    explicit Sicherungspunkt(db::Connection &c);
    ~Sicherungspunkt();
    Sicherungspunkt(const Sicherungspunkt &) = delete;
    Sicherungspunkt &operator=(const Sicherungspunkt &) = delete;
    bool isActive() const { return m_aktiv; }
    bool freigeben();

private:
    db::Connection &m_c;
    bool m_aktiv = false;
};

} // namespace school
