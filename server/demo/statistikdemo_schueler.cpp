/*
 * Changes and adds student rows so that the statistics meet unusual values. The run first collects
 * the active students of the term as pairs of student ID and main term record ID, and most steps
 * then pick from that list by fixed positions counted from its end. The leavers and the project
 * courses choose their rows with queries of their own. The year of the term is read before any
 * step, because the dates are built from it. Without the term, or with fewer than 40 active
 * students, nothing is written.
 */
#include "server/demo/statistikdemo_schueler.h"

#include <QDate>

#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

class StatistikSchuelerDemo : DemoWriter
{
public:
    StatistikSchuelerDemo(db::Connection &c, SchoolForm form, int term)
        : DemoWriter(c), m_form(form), m_term(term)
    {
    }

    void run()
    {
        const QList<QVariantList> jahr =
            rows(QStringLiteral("SELECT Jahr FROM Schuljahresabschnitte WHERE ID=?"), {m_term});
        // An unknown term has no year to build the dates from, so the run ends before the first
        // write.
        if (jahr.isEmpty())
            return;
        m_jahr = jahr.first().value(0).toInt();
        // Active students of the current term, with their main record, in a fixed order.
        for (const QVariantList &r :
             rows(QStringLiteral(
                      "SELECT S.ID, A.ID FROM Schueler S JOIN SchuelerLernabschnittsdaten A ON "
                      "A.Schueler_ID=S.ID AND A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND "
                      "A.WechselNr=0 WHERE S.Status=2 AND S.Geloescht=? AND S.Schuljahresabschnitts_ID=? "
                      "ORDER BY S.ID"),
                  {QStringLiteral("-"), m_term}))
            m_aktiv << std::pair{r.value(0).toLongLong(), r.value(1).toLongLong()};
        // The highest fixed position used below is 25, so from 40 students on each position means
        // a different student and the modulo in the two helpers does not wrap.
        if (m_aktiv.size() < 40)
            return;
        refPaed();
        abgaenger();
        merkmale();
        orte();
        herkunft();
        projektkurse();
    }

private:
    // Counted from the end of the list: the other demo rows mostly take the first students.
    qint64 schueler(int i) const { return m_aktiv.at(m_aktiv.size() - 1 - i % m_aktiv.size()).first; }
    // The same position gives the same student in both helpers, here as the main term record. With
    // 40 students position 3 is entry 36 of the list.
    qint64 abschnitt(int i) const { return m_aktiv.at(m_aktiv.size() - 1 - i % m_aktiv.size()).second; }

    // Codes of the form's reform pedagogy on a few main records: "M" twice as often as "J".
    void refPaed()
    {
        const bool mitJ = m_form == SchoolForm::G || m_form == SchoolForm::GE;
        // Positions 3, 32, 61, 90 and so on; dividing by 29 gives 0, 1, 2, 3, and a remainder of 2
        // by three means "J". The first "J" is therefore at position 61, and a school with fewer
        // than 62 active students gets "M" only.
        for (int i = 3; i < m_aktiv.size(); i += 29)
            exec(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET RefPaed=? WHERE ID=?"),
                 {mitJ && (i / 29) % 3 == 2 ? QStringLiteral("J") : QStringLiteral("M"), abschnitt(i)});
    }

    // Every other leaver of the previous school year left without a certificate.
    void abgaenger()
    {
        const QList<QVariantList> l = rows(
            QStringLiteral("SELECT S.ID FROM Schueler S JOIN Schuljahresabschnitte T ON "
                           "T.ID=S.Schuljahresabschnitts_ID WHERE S.Status=8 AND T.Jahr=? ORDER BY S.ID"),
            {m_jahr - 1});
        // Starts at the second leaver, so a single one keeps status 8. The school year before ends
        // in the calendar year m_jahr: for 2024 the leavers of 2023 get 15 July 2024.
        for (int i = 1; i < l.size(); i += 2)
            exec(QStringLiteral("UPDATE Schueler SET Status=9, Entlassdatum=? WHERE ID=?"),
                 {QDate(m_jahr, 7, 15), l.at(i).value(0)});
    }

    void merkmale()
    {
        // Some ranges hang on today's date and not on the school year, so that "ended yesterday"
        // and "not yet begun" are true on the day the data is written.
        const QDate heute = QDate::currentDate();
        // Asked for once and then counted up by the lambda, which holds it by reference; each call
        // uses up one ID.
        qint64 id = nextId("SchuelerMerkmale");
        // An empty QVariant is stored as NULL and leaves that side of the range open.
        const auto merkmal = [&](int i, const char *kurz, const QVariant &von, const QVariant &bis) {
            exec(
                QStringLiteral("INSERT INTO SchuelerMerkmale (ID, Schueler_ID, Kurztext, DatumVon, DatumBis) "
                               "VALUES (?,?,?,?,?)"),
                {id++, schueler(i), QString::fromUtf8(kurz), von, bis});
        };
        const QDate beginn(m_jahr, 8, 1);
        // The bus ticket of the first ended yesterday; the others still ride.
        merkmal(5, "Bus", beginn, heute.addDays(-1));
        merkmal(6, "Bus", beginn, QVariant());
        merkmal(7, "Bus", QVariant(), heute.addDays(30));
        merkmal(8, "OFFGANZ", beginn, QVariant());
        merkmal(9, "OFFGANZ", heute.addDays(14), QVariant()); // not yet begun
        // Care: "13+" comes before "8BIS1".
        merkmal(10, "13+", beginn, QVariant());
        // The same student as the line before, so one student holds both care features at once.
        merkmal(10, "8BIS1", beginn, QVariant());
        merkmal(11, "8BIS1", QVariant(), QVariant());
        merkmal(12, "Internat", beginn.addYears(-1), QVariant());
        merkmal(13, "BegSprTR", beginn, QVariant());
    }

    // Places in another state, abroad and without a state code; a postcode with a blank.
    void orte()
    {
        // The number serves as the key of the place, as the student's Ort_ID and, with 100 added,
        // as the sort value, so it may only move on after both statements.
        qint64 id = nextId("K_Ort");
        struct Ort
        {
            const char *plz, *name, *land;
        };
        const Ort orte[] = {{"97070", "Würzburg", "BY"},
                            {"5911", "Venlo", "NL"},
                            {"D-34 540", "Kelvhausen", nullptr},
                            {"34131", "Kassel", "HE"}};
        // The places go to positions 15, 17, 19 and 21. Position 21 also gets a previous school in
        // herkunft(), which writes other columns, so neither step undoes the other.
        int i = 15;
        for (const Ort &o : orte) {
            exec(QStringLiteral(
                     "INSERT INTO K_Ort (ID, PLZ, Bezeichnung, Land, Sichtbar, Sortierung, Aenderbar) "
                     "VALUES (?,?,?,?,?,?,?)"),
                 {id, QString::fromUtf8(o.plz), QString::fromUtf8(o.name),
                  o.land ? QVariant(QString::fromLatin1(o.land)) : QVariant(), QStringLiteral("+"), 100 + id,
                  QStringLiteral("+")});
            // The student row has a postcode column of its own, which must be set along with the
            // place or the two would disagree.
            exec(QStringLiteral("UPDATE Schueler SET Ort_ID=?, PLZ=? WHERE ID=?"),
                 {id, QString::fromUtf8(o.plz), schueler(i)});
            ++id;
            i += 2;
        }
    }

    // The school before: numbers the state knows, school forms of two and three characters, the
    // kind of admission; admitted on 1 August and on 31 July.
    void herkunft()
    {
        const QList<QVariantList> schulen =
            rows(QStringLiteral("SELECT SchulNr FROM K_Schule WHERE Schulnr_SIM IS NOT NULL ORDER BY ID"));
        // Positions 20 to 25 get the forms G, GY, A01, GY, G, A01 and the kinds 1, 2, 3, 4, 5, 1.
        // The first three are admitted on 1 August, the others on 31 July.
        for (int k = 0; k < 6; ++k) {
            const int i = 20 + k;
            const bool bk = k % 3 == 2;
            // The school numbers repeat when there are fewer than six. The test for an empty list
            // must come before the modulo, which would otherwise divide by zero; the number is
            // then NULL.
            exec(QStringLiteral("UPDATE Schueler SET LSSchulNr=?, LSSchulformSIM=?, LSVersetzung=?, "
                                "Aufnahmedatum=? WHERE ID=?"),
                 {schulen.isEmpty() ? QVariant() : schulen.at(k % schulen.size()).value(0),
                  bk ? QStringLiteral("A01") : (k % 2 ? QStringLiteral("GY") : QStringLiteral("G")),
                  QString::number(k % 5 + 1), k < 3 ? QDate(m_jahr, 8, 1) : QDate(m_jahr, 7, 31),
                  schueler(i)});
        }
    }

    // At the Gesamtschule the project and deepening courses stand for their lead subjects.
    void projektkurse()
    {
        if (m_form != SchoolForm::GE)
            return;
        const auto fach = [this](const char *statistik) {
            const QList<QVariantList> r =
                rows(QStringLiteral("SELECT ID FROM EigeneSchule_Faecher WHERE StatistikKrz=? ORDER BY ID"),
                     {QString::fromLatin1(statistik)});
            return r.isEmpty() ? qint64(0) : r.first().value(0).toLongLong();
        };
        const qint64 px = fach("PX"), vx = fach("VX"), mathe = fach("M"), deutsch = fach("D");
        // All four subjects are needed: if one is missing, neither lead subject is set and no
        // project course is added.
        if (px <= 0 || vx <= 0 || mathe <= 0 || deutsch <= 0)
            return;
        exec(QStringLiteral("UPDATE EigeneSchule_Faecher SET Leitfach_ID=? WHERE ID=?"), {mathe, vx});
        // The project subject is also made visible here, while the deepening subject keeps its
        // setting.
        exec(QStringLiteral("UPDATE EigeneSchule_Faecher SET Leitfach_ID=?, Sichtbar=? WHERE ID=?"),
             {deutsch, QStringLiteral("+"), px});
        // A project course for two students of the last years whose grades are not Abitur grades; teacher and
        // grade as in one of their other subjects.
        const QList<QVariantList> oberstufe = rows(
            QStringLiteral(
                "SELECT A.ID, L.Fachlehrer_ID, L.Fachlehrer, L.NotenKrz FROM SchuelerLernabschnittsdaten A "
                "JOIN EigeneSchule_Jahrgaenge J ON J.ID=A.Jahrgang_ID JOIN Schueler S ON S.ID=A.Schueler_ID "
                "JOIN SchuelerLeistungsdaten L ON L.Abschnitt_ID=A.ID WHERE A.Schuljahresabschnitts_ID=? AND "
                "A.WechselNr=0 AND S.Status=2 AND J.ASDJahrgang IN (?,?,?) AND L.Fachlehrer_ID IS NOT NULL "
                "AND L.NotenKrz IS NOT NULL AND (A.SemesterWertung IS NULL OR A.SemesterWertung<>? OR NOT "
                "EXISTS "
                "(SELECT 1 FROM SchuelerAbitur R WHERE R.Schueler_ID=S.ID)) AND NOT EXISTS (SELECT 1 FROM "
                "SchuelerLeistungsdaten P WHERE "
                "P.Abschnitt_ID=A.ID AND P.Fach_ID=?) ORDER BY A.ID DESC, L.ID"),
            {m_term, QStringLiteral("10"), QStringLiteral("EF"), QStringLiteral("Q1"), QStringLiteral("+"),
             px});
        qint64 id = nextId("SchuelerLeistungsdaten");
        QList<qint64> fertig;
        // The query gives one row per graded subject, newest record first, and leaves out records
        // that already have the project subject. Its test for NULL in SemesterWertung is needed
        // because a comparison with NULL is never true in SQL.
        for (const QVariantList &a : oberstufe) {
            // Only the first row of a record counts, and only two records in all. With rows of the
            // records 90, 90, 88 and 85, the first row of 90 and the row of 88 supply teacher and
            // grade.
            if (fertig.contains(a.value(0).toLongLong()) || fertig.size() >= 2)
                continue;
            fertig << a.value(0).toLongLong();
            exec(QStringLiteral(
                     "INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Fachlehrer_ID, "
                     "Fachlehrer, NotenKrz, Kursart, Wochenstunden, AufZeugnis, Hochrechnung) VALUES "
                     "(?,?,?,?,?,?,?,?,?,?)"),
                 {id++, a.value(0), px, a.value(1), a.value(2), a.value(3), QStringLiteral("PJK"), 2,
                  QStringLiteral("+"), 0});
        }
    }

    SchoolForm m_form;
    int m_term;
    // Calendar year in which the school year of the term begins; run() sets it before the steps.
    int m_jahr = 0;
    // Student ID first, main term record ID second, in ascending order of the student ID. Filled
    // once by run() and only read afterwards.
    QList<std::pair<qint64, qint64>> m_aktiv;
};

} // namespace

void writeStudentStatisticsData(db::Connection &connection, SchoolForm form, int currentTermId)
{
    StatistikSchuelerDemo(connection, form, currentTermId).run();
}

} // namespace ovrak::demo
