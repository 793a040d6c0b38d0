/*
 * Turns subject rows of existing students into test cases for group operations: courses with
 * members, duplicate rows, concluded epoch subjects and partial-grade templates. The run method
 * first reads year and section of the term, which the later steps share as members. The order
 * matters: the courses claim their rows by setting Kurs_ID, and the steps for duplicates and epoch
 * subjects then look only at rows without a course. A step that finds too little data writes
 * nothing and leaves the others to run.
 */
#include "server/demo/gruppendemo.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <stdexcept>

#include "core/db/connection.h"
#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

// The base class is inherited privately, so its statement helpers are usable inside but callers
// see only the constructor and run().
class GroupSubjectWriter : DemoWriter
{
public:
    GroupSubjectWriter(db::Connection &c, int term, quint32 seed) : DemoWriter(c), m_term(term), m_seed(seed)
    {
    }

    void run()
    {
        const QList<QVariantList> t =
            rows(QStringLiteral("SELECT Jahr, Abschnitt FROM Schuljahresabschnitte WHERE ID = ?"), {m_term});
        // Without the term there is no year or section for course names and dates, so nothing at
        // all is written.
        if (t.isEmpty())
            return;
        m_jahr = t.at(0).at(0).toInt();
        m_abschnitt = t.at(0).at(1).toInt();
        // Has to run before duplicateRows(), which copies rows that have no course. In the reverse
        // order a copied row could be drawn into a course.
        continuedCourses();
        duplicateRows();
        epochSubjects();
        partialGradeTemplates();
    }

private:
    // Subject rows without course of active students in a lower-school class of the term, the
    // class with most rows of one subject first: (class, subject, grade level, rows).
    struct Gruppe
    {
        // IDs of the class, the subject and the grade level that the group's rows were counted
        // under.
        qint64 klasse = 0, fach = 0, jahrgang = 0;
        QList<QVariantList> zeilen; // L.ID, A.Schueler_ID, L.Fachlehrer_ID
    };
    // Works in two passes: a grouped query ranks the combinations of class, subject and grade
    // level by size, then the single rows are read for each one accepted. May return fewer groups
    // than asked for, or none.
    QList<Gruppe> gruppen(int term, int anzahl)
    {
        // Groups under three rows are dropped. The NULL test on SekStufe is needed because NOT
        // LIKE on NULL is not true in SQL and would lose those grade levels. The unary plus before
        // Kurs_ID leaves the value alone; in SQLite it keeps an index on that column out of the
        // plan.
        const QList<QVariantList> kandidaten = rows(
            QStringLiteral(
                "SELECT A.Klassen_ID, L.Fach_ID, A.Jahrgang_ID, COUNT(*) FROM SchuelerLeistungsdaten L "
                "JOIN SchuelerLernabschnittsdaten A ON A.ID = L.Abschnitt_ID JOIN EigeneSchule_Jahrgaenge J "
                "ON J.ID = A.Jahrgang_ID JOIN Schueler S ON S.ID = A.Schueler_ID WHERE "
                "A.Schuljahresabschnitts_ID = ? AND A.WechselNr = 0 AND +L.Kurs_ID IS NULL AND S.Status = 2 "
                "AND (J.SekStufe IS NULL OR J.SekStufe NOT LIKE 'SII%') GROUP BY A.Klassen_ID, L.Fach_ID, "
                "A.Jahrgang_ID HAVING COUNT(*) >= 3 ORDER BY COUNT(*) DESC, A.Klassen_ID, L.Fach_ID"),
            {term});
        QList<Gruppe> out;
        // Classes already used. As the candidates come largest first, a class is represented by
        // its biggest subject.
        QList<qint64> klassen;
        for (const QVariantList &k : kandidaten) {
            // one subject per class, so that the groups do not share students' rows
            if (klassen.contains(k.at(0).toLongLong()))
                continue;
            Gruppe g{k.at(0).toLongLong(), k.at(1).toLongLong(), k.at(2).toLongLong(), {}};
            // Selects by class and subject but not by grade level, so in a class spanning two
            // levels the rows of both are taken, while the grade level stays that of the
            // candidate. The conditions on term, course and status have to match those of the
            // ranking query.
            g.zeilen = rows(
                QStringLiteral("SELECT L.ID, A.Schueler_ID, L.Fachlehrer_ID FROM SchuelerLeistungsdaten L "
                               "JOIN SchuelerLernabschnittsdaten A ON A.ID = L.Abschnitt_ID JOIN Schueler "
                               "S ON S.ID = A.Schueler_ID WHERE A.Schuljahresabschnitts_ID = ? AND "
                               "A.WechselNr = 0 AND A.Klassen_ID = ? AND L.Fach_ID = ? AND +L.Kurs_ID IS "
                               "NULL AND S.Status = 2 ORDER BY L.ID"),
                {term, g.klasse, g.fach});
            klassen << g.klasse;
            out << g;
            if (out.size() == anzahl)
                break;
        }
        return out;
    }

    // One course per continuation kind in the current term, named "<subject>-<kind>_<year>_<section>",
    // each with its class's rows of the subject, the memberships and a teacher sharing it.
    void continuedCourses()
    {
        const QList<QVariantList> lehrer =
            rows(QStringLiteral("SELECT ID, Kuerzel FROM K_Lehrer WHERE Sichtbar = '+' ORDER BY ID"));
        // A course needs a leader and a second teacher to share it, so with fewer than two visible
        // teachers no course is written.
        if (lehrer.size() < 2)
            return;
        // The number of kinds has to be at least the limit passed to gruppen() below, because the
        // group's index picks the kind.
        static const char *const arten[] = {"K", "N", "D", "B"};
        const QList<Gruppe> gs = gruppen(m_term, 4);
        for (int i = 0; i < gs.size(); ++i) {
            const Gruppe &g = gs.at(i);
            // Calling value(0) on an empty list gives an empty result instead of failing, so a
            // missing record leads to an empty string. The same goes for the grade level below.
            const QString krz =
                rows(QStringLiteral("SELECT FachKrz FROM EigeneSchule_Faecher WHERE ID = ?"), {g.fach})
                    .value(0)
                    .value(0)
                    .toString();
            const QString asd =
                rows(QStringLiteral("SELECT ASDJahrgang FROM EigeneSchule_Jahrgaenge WHERE ID = ?"),
                     {g.jahrgang})
                    .value(0)
                    .value(0)
                    .toString();
            // The seed shifts the choice and neighbouring indexes give leader and sharer. With 5
            // teachers and seed 7 the first course gets indexes 2 and 3, the third 4 and 0.
            const QVariantList &l1 = lehrer.at(int((m_seed + uint(i)) % uint(lehrer.size())));
            const QVariantList &l2 = lehrer.at(int((m_seed + uint(i) + 1) % uint(lehrer.size())));
            const QString art = QString::fromLatin1(arten[i]);
            // A subject "M" in section 2 of 2024 with the first kind gives the name "M-K_2024_2".
            // The sort numbers from 900 on and the rails from 1 on follow the group's index, and
            // an empty statistics code is passed as an empty QVariant.
            const qint64 kurs = insert(
                QStringLiteral(
                    "INSERT INTO Kurse (Schuljahresabschnitts_ID, Jahr, Abschnitt, Fach_ID, KursartAllg, "
                    "KurzBez, Jahrgang_ID, ASDJahrgang, Lehrer_ID, LehrerKrz, WochenStd, Sichtbar, "
                    "Sortierung, Fortschreibungsart, Schienen) VALUES (?, ?, ?, ?, 'GK', ?, ?, ?, ?, ?, 3, "
                    "'+', ?, ?, ?)"),
                {m_term, m_jahr, m_abschnitt, g.fach,
                 QStringLiteral("%1-%2_%3_%4").arg(krz, art).arg(m_jahr).arg(m_abschnitt), g.jahrgang,
                 asd.isEmpty() ? QVariant() : QVariant(asd), l1.at(0), l1.at(1), 900 + i, art,
                 QString::number(i + 1)});
            // Without a valid new ID the rows must not be linked, so the group keeps its rows
            // without a course.
            if (kurs <= 0)
                continue;
            // KursLehrer holds the teachers who share the course, not its leader.
            if (l2.at(0) != l1.at(0))
                exec(QStringLiteral("INSERT INTO KursLehrer (Kurs_ID, Lehrer_ID, Anteil) VALUES (?, ?, 0.5)"),
                     {kurs, l2.at(0)});
            for (const QVariantList &z : g.zeilen) {
                exec(QStringLiteral("UPDATE SchuelerLeistungsdaten SET Kurs_ID = ? WHERE ID = ?"),
                     {kurs, z.at(0)});
                // A student may have several rows of the subject in this group. Each row is linked
                // to the course, but the membership is written once.
                if (rows(QStringLiteral(
                             "SELECT COUNT(*) FROM Kurs_Schueler WHERE Kurs_ID = ? AND Schueler_ID = ?"),
                         {kurs, z.at(1)})
                        .value(0)
                        .value(0)
                        .toInt() == 0)
                    exec(QStringLiteral(
                             "INSERT INTO Kurs_Schueler (Kurs_ID, Schueler_ID, LernabschnittWechselNr) "
                             "VALUES (?, ?, 0)"),
                         {kurs, z.at(1)});
            }
        }
    }

    // Two students with a second row of a subject (same grade and teacher, no course kind), one
    // with two more: what "Doppelte Fächer löschen" tidies.
    void duplicateRows()
    {
        // The first row of each of the first three sections.
        QList<QVariantList> zeilen;
        // One row per section as (section ID, row ID); the copies are made only after the reading
        // has ended, so the query does not meet them.
        QList<qint64> abschnitte;
        // Sorted by student ID downwards, so the students with the highest IDs are used, each with
        // the lowest row ID. The callback skips further rows of a known section and returns false
        // once three sections are found.
        eachRow(QStringLiteral(
                    "SELECT L.Abschnitt_ID, L.ID FROM SchuelerLeistungsdaten L JOIN "
                    "SchuelerLernabschnittsdaten A ON A.ID = L.Abschnitt_ID JOIN Schueler S ON S.ID = "
                    "A.Schueler_ID WHERE A.Schuljahresabschnitts_ID = ? AND A.WechselNr = 0 AND S.Status "
                    "= 2 AND +L.Kurs_ID IS NULL ORDER BY A.Schueler_ID DESC, L.ID"),
                {m_term}, [&](const QVariantList &z) {
                    if (!abschnitte.contains(z.at(0).toLongLong())) {
                        abschnitte << z.at(0).toLongLong();
                        zeilen << z;
                    }
                    return abschnitte.size() < 3;
                });
        for (int i = 0; i < zeilen.size(); ++i) {
            // Two copies for the first section and one for the others, so three sections give four
            // new rows.
            const int kopien = i == 0 ? 2 : 1;
            // The copy is made in SQL from the stored row, so subject, teacher, grade and weekly
            // hours agree with it. Missed lessons are set to 0, otherwise they would count twice,
            // and the course kind is not among the columns.
            for (int k = 0; k < kopien; ++k)
                exec(
                    QStringLiteral(
                        "INSERT INTO SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID, Fachlehrer_ID, "
                        "Fachlehrer, "
                        "NotenKrz, Hochrechnung, FehlStd, uFehlStd, AufZeugnis, Warnung, VorherAbgeschl, "
                        "Wochenstunden, Sortierung) SELECT Abschnitt_ID, Fach_ID, Fachlehrer_ID, Fachlehrer, "
                        "NotenKrz, 0, 0, 0, AufZeugnis, '-', '-', Wochenstunden, Sortierung FROM "
                        "SchuelerLeistungsdaten WHERE ID = ?"),
                    {zeilen[i].at(1)});
        }
    }

    // Epoch subjects of the first half-year of the current school year: a class's rows of one
    // subject concluded there ("+"), with a warning for one student.
    void epochSubjects()
    {
        // If the current term is itself section 1, this finds the same term, and the rows already
        // given to a course are passed over by gruppen().
        const QList<QVariantList> erstes =
            rows(QStringLiteral("SELECT ID FROM Schuljahresabschnitte WHERE Jahr = ? AND Abschnitt = 1"),
                 {m_jahr});
        if (erstes.isEmpty())
            return;
        const QList<Gruppe> gs = gruppen(erstes.at(0).at(0).toInt(), 1);
        if (gs.isEmpty())
            return;
        // True for the first row only: it gets "+" and the date, for the year 2024 the 20th of
        // November 2024. The other rows get "-" and an empty date.
        bool warnung = true;
        for (const QVariantList &z : gs.at(0).zeilen) {
            exec(QStringLiteral(
                     "UPDATE SchuelerLeistungsdaten SET VorherAbgeschl = '+', Warnung = ?, Warndatum = ? "
                     "WHERE ID = ?"),
                 {warnung ? QStringLiteral("+") : QStringLiteral("-"),
                  warnung ? QVariant(QDate(m_jahr, 11, 20)) : QVariant(), z.at(0)});
            warnung = false;
        }
    }

    // Partial-grade kinds of the school's first subjects.
    void partialGradeTemplates()
    {
        const QList<QVariantList> arten =
            rows(QStringLiteral("SELECT ID FROM K_Einzelleistungen ORDER BY Sortierung, ID"));
        if (arten.isEmpty())
            return;
        const QList<QVariantList> faecher = rows(QStringLiteral(
            "SELECT ID FROM EigeneSchule_Faecher WHERE Sichtbar = '+' ORDER BY Sortierung, ID"));
        // At most three subjects with two kinds each, six rows in all; the size checks cover a
        // school with fewer.
        for (int f = 0; f < faecher.size() && f < 3; ++f)
            for (int a = 0; a < arten.size() && a < 2; ++a)
                exec(QStringLiteral("INSERT INTO EigeneSchule_FachTeilleistungen (Fach_ID, Teilleistung_ID) "
                                    "VALUES (?, ?)"),
                     {faecher.at(f).at(0), arten.at(a).at(0)});
    }

    int m_term;
    quint32 m_seed;
    // Set by run() before the steps that use them.
    int m_jahr = 0, m_abschnitt = 0;
};

} // namespace

void writeGroupSubjectData(db::Connection &connection, int currentTermId, quint32 seed)
{
    GroupSubjectWriter(connection, currentTermId, seed).run();
}

} // namespace ovrak::demo
