#include "server/demo/zeugnisgruppendemo.h"

#include <QString>
#include <QVariantList>
#include <utility>

#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

struct Gruppe
{
    const char *fachKrz;
    int gruppe;
};

// Primary school: German and its parts under "Sprache"; the other subjects keep the groups the
// certificate prints them under.
const Gruppe GruppenG[] = {
    {"D", 1200}, {"SU", 1300}, {"M", 700}, {"E", 100}, {"KU", 500}, {"MU", 500},
    {"SP", 600}, {"KR", 900},  {"ER", 900}, {"PP", 900}, {"FU", 1400}, {"HSU", 1500},
};

// Vocational college: the general subjects form the area across all trades, the trade's own
// subjects the vocational area; religion keeps its group (it prints in both), the theses theirs.
const Gruppe GruppenBK[] = {
    {"D", 10}, {"E", 10}, {"M", 10}, {"PK", 10}, {"SP", 10}, {"WBL", 20}, {"LF", 20}, {"FP", 20},
};

class ZeugnisGruppen : DemoWriter
{
public:
    ZeugnisGruppen(db::Connection &c, SchoolForm form, int term) : DemoWriter(c), m_form(form), m_term(term) {}

    void run()
    {
        ohneReligion();
        if (m_form == SchoolForm::G) {
            // remedial and mother-tongue lessons, which the generator does not teach
            fach("FU", "Förderunterricht");
            fach("HSU", "Herkunftssprachlicher Unterricht");
            for (const Gruppe &g : GruppenG)
                setzen(g);
            zusatzNoten();
        } else if (m_form == SchoolForm::BK) {
            for (const Gruppe &g : GruppenBK)
                setzen(g);
        }
    }

private:
    void fach(const char *krz, const char *bez)
    {
        const QString k = QString::fromLatin1(krz);
        if (!rows(QStringLiteral("SELECT ID FROM EigeneSchule_Faecher WHERE FachKrz=?"), {k}).isEmpty())
            return;
        const int sort =
            m_c.scalar(QStringLiteral("SELECT COALESCE(MAX(Sortierung), 0) FROM EigeneSchule_Faecher")).toInt() + 10;
        exec(QStringLiteral("INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, ZeugnisBez, UeZeugnisBez, "
                            "IstSprache, Sichtbar, Sortierung, SortierungS2, AufZeugnis, Gewichtung, Aenderbar, "
                            "IstSchriftlich, NurMuendlich) VALUES (?, ?, ?, ?, ?, '-', '+', ?, ?, '+', 1, '+', '-', "
                            "'-')"),
             {nextId("EigeneSchule_Faecher"), k, QString::fromUtf8(bez), QString::fromUtf8(bez),
              QString::fromUtf8(bez), sort, sort});
    }

    // The subject's key, and the branch rows that carried the old one (a branch's own group, such
    // as sport set aside at a vocational branch, stays).
    void setzen(const Gruppe &g)
    {
        const auto fach = rows(QStringLiteral("SELECT ID, Zeugnisdatenquelle_ID FROM EigeneSchule_Faecher WHERE "
                                              "FachKrz=?"),
                               {QString::fromLatin1(g.fachKrz)});
        if (fach.isEmpty())
            return;
        const QVariant id = fach.first().value(0);
        const QString alt = fach.first().value(1).toString();
        exec(QStringLiteral("UPDATE EigeneSchule_Faecher SET Zeugnisdatenquelle_ID=? WHERE ID=?"), {g.gruppe, id});
        if (!alt.isEmpty())
            exec(QStringLiteral("UPDATE Fach_Gliederungen SET Faechergruppe=? WHERE Fach_ID=? AND Faechergruppe=?"),
                 {QString::number(g.gruppe), id, alt});
    }

    // Two students of the term below the upper school who have no religion grade (the school keeps
    // religion on every certificate): those in the middle of the list, so that the first and last
    // students, which other demo parts pick, keep theirs.
    // The grade table's indexes are dropped while the demo is written: the sections with a warning
    // are read in one pass, not once per grade row.
    void ohneReligion()
    {
        const auto mitReligion = rows(
            QStringLiteral("SELECT DISTINCT LA.ID, LA.Schueler_ID FROM SchuelerLernabschnittsdaten LA JOIN "
                           "SchuelerLeistungsdaten L ON L.Abschnitt_ID=LA.ID JOIN EigeneSchule_Faecher F ON "
                           "F.ID=L.Fach_ID WHERE LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 AND F.FachKrz IN "
                           "('KR','ER','PP','PL') AND LA.ASDJahrgang NOT IN ('EF','Q1','Q2') AND NOT EXISTS (SELECT 1 "
                           "FROM SchuelerLeistungsdaten W WHERE W.Abschnitt_ID=LA.ID AND W.Warnung='+') ORDER BY "
                           "LA.Schueler_ID"),
            {m_term});
        const QString religion = QStringLiteral(
            "SELECT ID FROM SchuelerLeistungsdaten WHERE Abschnitt_ID=? AND Fach_ID IN (SELECT ID FROM "
            "EigeneSchule_Faecher WHERE FachKrz IN ('KR','ER','PP','PL'))");
        for (qsizetype i = mitReligion.size() / 2; i < mitReligion.size() && i < mitReligion.size() / 2 + 2; ++i) {
            const QVariant la = mitReligion.at(i).value(0);
            // the partial marks go with their grade row
            exec(QStringLiteral("DELETE FROM SchuelerEinzelleistungen WHERE Leistung_ID IN (%1)").arg(religion), {la});
            exec(QStringLiteral("DELETE FROM SchuelerLeistungsdaten WHERE ID IN (%1)").arg(religion), {la});
        }
    }

    // Remedial lessons for every third graded student of the term, mother-tongue lessons for every
    // fourth, the first one both; the teacher is the one of the student's German lessons.
    void zusatzNoten()
    {
        const QVariant fu = m_c.scalar(QStringLiteral("SELECT ID FROM EigeneSchule_Faecher WHERE FachKrz='FU'"));
        const QVariant hsu = m_c.scalar(QStringLiteral("SELECT ID FROM EigeneSchule_Faecher WHERE FachKrz='HSU'"));
        const auto terme = rows(
            QStringLiteral("SELECT LA.ID, MAX(D.Fachlehrer_ID), MAX(D.Fachlehrer) FROM SchuelerLernabschnittsdaten LA "
                           "JOIN SchuelerLeistungsdaten D ON D.Abschnitt_ID=LA.ID JOIN EigeneSchule_Faecher F ON "
                           "F.ID=D.Fach_ID WHERE LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 AND F.FachKrz='D' "
                           "AND SUBSTR(D.NotenKrz, 1, 1) IN ('1','2','3','4','5','6') GROUP BY LA.ID, LA.Schueler_ID "
                           "ORDER BY LA.Schueler_ID"),
            {m_term});
        static const char *const noten[] = {"2", "3", "1", "2", "4"};
        int n = 0;
        for (int i = 0; i < terme.size(); ++i) {
            const QVariantList &t = terme.at(i);
            for (const auto &[fach, jede] : {std::pair{fu, 3}, std::pair{hsu, 4}}) {
                if (i % jede != 0 || !fach.isValid())
                    continue;
                exec(QStringLiteral("INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Fachlehrer_ID, "
                                    "Fachlehrer, Kursart, KursartAllg, NotenKrz, FehlStd, uFehlStd, AufZeugnis, "
                                    "Wochenstunden, Sortierung) VALUES (?, ?, ?, ?, ?, 'PUK', 'PUK', ?, 0, 0, '+', 1, "
                                    "?)"),
                     {nextId("SchuelerLeistungsdaten"), t.value(0), fach, t.value(1), t.value(2),
                      QString::fromLatin1(noten[n % 5]), 950 + jede});
                ++n;
            }
        }
    }

    SchoolForm m_form;
    int m_term;
};

} // namespace

void writeCertificateSubjectGroups(db::Connection &connection, SchoolForm form, int currentTerm)
{
    ZeugnisGruppen(connection, form, currentTerm).run();
}

} // namespace ovrak::demo
