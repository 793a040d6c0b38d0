/*
 * Gives a few students of the current term the extra records that the record dialogs show:
 * previous schools in all school forms, course levels for form GE, and next year's status and
 * class for BK. Previous schools and next year's values both go to the students with the lowest
 * IDs, so the same people carry them. The school catalogue, the students and their course rows
 * must be written before.
 */
#include "server/demo/datensatzdemo.h"

#include <QDate>
#include <QList>
#include <QVariantList>

#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

class RecordDialogWriter : DemoWriter
{
public:
    RecordDialogWriter(db::Connection &c, SchoolForm form, int term) : DemoWriter(c), m_form(form), m_term(term) {}

    void run()
    {
        previousSchools();
        if (m_form == SchoolForm::GE)
            assignments();
        if (m_form == SchoolForm::BK)
            nextYear();
    }

private:
    // Students with status 2 and their section of this term with WechselNr 0. The order by ID
    // makes the choice repeatable; the limit is applied after reading, and a smaller school simply
    // yields fewer rows.
    QList<QVariantList> currentStudents(int limit)
    {
        return rows(QStringLiteral("select S.ID, A.ID from Schueler S, SchuelerLernabschnittsdaten A where "
                                   "S.Status=2 and A.Schueler_ID=S.ID and A.Schuljahresabschnitts_ID=? and "
                                   "A.WechselNr=0 order by S.ID"),
                    {m_term})
            .mid(0, limit);
    }

    // A previous school for some students, taken from the school catalogue; one without street.
    void previousSchools()
    {
        const QList<QVariantList> schulen = rows(
            QStringLiteral("select SchulNr, KurzBez, SchulformKrz, Strassenname, HausNr, PLZ, Ort from K_Schule "
                           "where SchulNr is not null order by ID"));
        if (schulen.isEmpty())
            return;
        qint64 id = nextId("SchuelerAbgaenge");
        int n = 0;
        for (const QVariantList &s : currentStudents(8)) {
            // A student who already has such a row is left alone. n is not raised then, so the
            // variants below depend on the rows inserted, not on the position in the list.
            if (!rows(QStringLiteral("select ID from SchuelerAbgaenge where Schueler_ID=?"), {s.at(0)}).isEmpty())
                continue;
            const QVariantList &k = schulen.at(n % schulen.size());
            const QString strasse = n == 1 ? QString() : (k.at(3).toString() + u' ' + k.at(4).toString()).trimmed();
            const QString anschrift = strasse + QStringLiteral(", ") + k.at(5).toString() + u' ' + k.at(6).toString();
            // Alternates two kinds of school career: even n is a primary school with grades 01 to
            // 04, odd n takes the catalogue's school form with grades 05 to 09. The dates move by
            // n % 3 years, so n = 4 runs from August 2015 to July 2019.
            const bool primar = n % 2 == 0;
            exec(QStringLiteral("insert into SchuelerAbgaenge (ID, Schueler_ID, AbgangsSchulNr, AbgangsSchule, "
                                "AbgangsSchuleAnschr, AbgangsSchulform, LSBeginnDatum, LSSchulEntlassDatum, "
                                "LSBeginnJahrgang, LSJahrgang, AbgangsBeschreibung, BemerkungIntern) values "
                                "(?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {id++, s.at(0), k.at(0), k.at(1), anschrift, primar ? QStringLiteral("G") : k.at(2).toString(),
                  QDate(2014 + n % 3, 8, 1), QDate(2018 + n % 3, 7, 31), primar ? QStringLiteral("01") : "05",
                  primar ? QStringLiteral("04") : "09",
                  primar ? QStringLiteral("Übergang in die Sekundarstufe I") : QVariant(),
                  n == 3 ? QStringLiteral("Umzug") : QVariant()});
            ++n;
        }
    }

    // Course levels for the students with E or G courses, one support lesson row each.
    void assignments()
    {
        // Sorting by section keeps all courses of a section together, which the limit below relies
        // on.
        const QList<QVariantList> kurse =
            rows(QStringLiteral("select L.Abschnitt_ID, L.Fach_ID, L.Kursart from SchuelerLeistungsdaten L, "
                                "SchuelerLernabschnittsdaten A where A.ID=L.Abschnitt_ID and "
                                "A.Schuljahresabschnitts_ID=? and L.Kursart in ('E','G') order by L.Abschnitt_ID, "
                                "L.Fach_ID"),
                 {m_term});
        QList<qint64> abschnitte;
        for (const QVariantList &k : kurse) {
            const qint64 a = k.at(0).toLongLong();
            if (!abschnitte.contains(a)) {
                // The seventh section ends the loop. By then all courses of the first six are
                // done, because a section never comes back later in the list.
                if (abschnitte.size() >= 6)
                    break;
                abschnitte << a;
            }
            // One assignment per section and subject. The check also catches a pair inserted
            // earlier in this loop.
            if (!rows(QStringLiteral("select Fach_ID from SchuelerZuweisungen where Abschnitt_ID=? and Fach_ID=?"),
                      {a, k.at(1)})
                     .isEmpty())
                continue;
            // the first section's first subject gets support lessons instead of its level
            const bool foerder = abschnitte.size() == 1 && k == kurse.first();
            exec(QStringLiteral("insert into SchuelerZuweisungen (Abschnitt_ID, Fach_ID, Kursart) values (?,?,?)"),
                 {a, k.at(1), foerder ? QStringLiteral("FFU") : k.at(2).toString()});
        }
    }

    // The expected status and vocational class of next year for some students.
    void nextYear()
    {
        int n = 0;
        for (const QVariantList &s : currentStudents(6)) {
            // The third and sixth student get the expected status 8, the others stay at 2. The
            // class for next year is copied from the current one within the same statement, so it
            // is NULL where the student has none.
            exec(QStringLiteral("update Schueler set StatusNSJ=?, FachklasseNSJ_ID=Fachklasse_ID where ID=?"),
                 {n % 3 == 2 ? 8 : 2, s.at(0)});
            ++n;
        }
    }

    SchoolForm m_form;
    int m_term;
};

} // namespace

void writeRecordDialogData(db::Connection &connection, SchoolForm form, int currentTermId)
{
    RecordDialogWriter(connection, form, currentTermId).run();
}

} // namespace ovrak::demo
