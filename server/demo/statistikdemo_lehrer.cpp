#include "server/demo/statistikdemo_lehrer.h"

#include <QDate>

#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

class StatistikLehrerDemo : DemoWriter
{
public:
    StatistikLehrerDemo(db::Connection &c, SchoolForm form, int term)
        : DemoWriter(c), m_form(form), m_term(term)
    {
    }

    void write()
    {
        m_jahr =
            m_c.scalar(QStringLiteral("SELECT Jahr FROM Schuljahresabschnitte WHERE ID=?"), {m_term}).toInt();
        if (m_jahr <= 0)
            m_jahr = QDate::currentDate().year();
        teachers();
        management();
        courses();
        features();
    }

private:
    void teachers()
    {
        const QList<QVariantList> lehrer = rows(
            QStringLiteral("SELECT ID, Kuerzel FROM K_Lehrer WHERE Statistik=? AND Sichtbar=? ORDER BY ID"),
            {QStringLiteral("+"), QStringLiteral("+")});
        if (lehrer.size() < 4)
            return;
        for (int i = 0; i < lehrer.size(); ++i) {
            // Reasons of the catalogue; one code the catalogue does not know.
            const QString zugang = i == 2 ? QStringLiteral("9") : QString::number(i % 3 + 1);
            const QVariant serNr = i % 4 == 0 ? QVariant(QStringLiteral("ab%1").arg(100 + i)) : QVariant();
            exec(QStringLiteral("UPDATE K_Lehrer SET GrundZugang=?, SerNr=? WHERE ID=?"),
                 {zugang, serNr, lehrer[i][0]});
        }
        // The last one lost the statistics abbreviation: the run asks before it goes on.
        exec(QStringLiteral("UPDATE K_Lehrer SET LIDKrz=NULL WHERE ID=?"), {lehrer.last()[0]});
        // One leaves at the end of the school year.
        exec(QStringLiteral("UPDATE K_Lehrer SET DatumAbgang=?, GrundAbgang=? WHERE ID=?"),
             {QDate(m_jahr + 1, 7, 31), QStringLiteral("1"), lehrer[3][0]});
        // One is deployed from another school, which keeps the teacher's post.
        exec(QStringLiteral(
                 "UPDATE LehrerAbschnittsdaten SET Einsatzstatus=?, StammschulNr=?, PflichtstdSoll=?, "
                 "RestStd=? - UnterrichtsStd + COALESCE(MehrleistungStd, 0) - COALESCE(EntlastungStd, 0) "
                 "- COALESCE(AnrechnungStd, 0) WHERE Lehrer_ID=? AND Schuljahresabschnitts_ID=?"),
             {QStringLiteral("B"), QStringLiteral("187253"), 6.5, 6.5, lehrer[2][0], m_term});
    }

    // The head and the deputy hold their office until a known day: the statistics counts a
    // management row only while its end lies after today.
    void management()
    {
        exec(QStringLiteral("UPDATE Schulleitung SET Bis=? WHERE Bis IS NULL"), {QDate(m_jahr + 6, 7, 31)});
    }

    // The teachers' hours of the courses are their hours; one course is taught without counting
    // hours of the teacher and one shared with a half hour.
    void courses()
    {
        exec(QStringLiteral(
            "UPDATE Kurse SET WochenstdKL=WochenStd WHERE WochenstdKL IS NULL AND Lehrer_ID IS NOT NULL"));
        const QList<QVariantList> kurse =
            rows(QStringLiteral(
                     "SELECT ID FROM Kurse WHERE Schuljahresabschnitts_ID=? AND Lehrer_ID IS NOT NULL AND "
                     "WochenStd>=3 ORDER BY ID"),
                 {m_term});
        if (kurse.size() < 2)
            return;
        exec(QStringLiteral("UPDATE Kurse SET WochenstdKL=0 WHERE ID=?"), {kurse[0][0]});
        exec(QStringLiteral("UPDATE Kurse SET WochenstdKL=WochenStd-0.5 WHERE ID=?"), {kurse[1][0]});
    }

    void feature(const char *kurz, const char *lang)
    {
        exec(QStringLiteral(
                 "INSERT INTO EigeneSchule_Merkmale (ID, Kurztext, Langtext, Schule, Schueler) VALUES "
                 "(?, ?, ?, '+', '-')"),
             {nextId("EigeneSchule_Merkmale"), QString::fromUtf8(kurz), QString::fromUtf8(lang)});
    }

    void features()
    {
        // The statistics compares the codes with their capitals: the Gymnasium's "GANZTAG" is not
        // an all-day school for it.
        if (m_form == SchoolForm::GY)
            feature("GANZTAG", "Ganztagsschule (anders geschrieben)");
        else
            feature("GANZTag", "Gebundene Ganztagsschule");
        feature("OFFGANZ", "Offene Ganztagsschule");
        feature("BegSprTR", "Begegnung mit Sprache: Türkisch");
        if (m_form == SchoolForm::G) {
            feature("8BIS1", "Schule von acht bis eins");
            feature("13+", "Dreizehn plus");
            exec(QStringLiteral(
                "UPDATE EigeneSchule SET Gruppen8Bis1=2, Gruppen13Plus=1, ZurueckgestelltAnzahl=5, "
                "ZurueckgestelltWeibl=2, ZurueckgestelltAuslaender=2, "
                "ZurueckgestelltAuslaenderWeibl=1, ZurueckgestelltAussiedler=1, "
                "ZurueckgestelltAussiedlerWeibl=0"));
        } else {
            exec(QStringLiteral(
                "UPDATE EigeneSchule SET Gruppen8Bis1=0, Gruppen13Plus=0, ZurueckgestelltAnzahl=0, "
                "ZurueckgestelltWeibl=0, ZurueckgestelltAuslaender=0, "
                "ZurueckgestelltAuslaenderWeibl=0, ZurueckgestelltAussiedler=0, "
                "ZurueckgestelltAussiedlerWeibl=0"));
        }
    }

    SchoolForm m_form;
    int m_term;
    int m_jahr = 0;
};

} // namespace

void writeStatisticsTeacherData(db::Connection &connection, SchoolForm form, int currentTermId)
{
    StatistikLehrerDemo(connection, form, currentTermId).write();
}

} // namespace ovrak::demo
