/*
 * Adjusts a few existing rows so that exports meet unusual values, with a separate branch per
 * school form and nothing at all for the remaining forms. The branch for R and GE picks its
 * students from SchuelerZP10, which RuleDataWriter in regeldemo.cpp fills, so that data has to be
 * written first. It reads the student list once and then gives each of the first three students a
 * different special case.
 */
#include "server/demo/programmexportdemo.h"

#include "server/demo/demowriter.h"
#include "server/demo/schoolforms.h"

namespace ovrak::demo {

namespace {

class ProgrammExportDemo : public DemoWriter
{
public:
    ProgrammExportDemo(db::Connection &c, SchoolForm form, int term)
        : DemoWriter(c), m_form(form), m_term(term)
    {
    }

    void run()
    {
        if (m_form == SchoolForm::BK) {
            // The key is FKS followed by AP, cut to five characters: "123" and "456" give "12345".
            // Rows without FKS are left alone.
            for (const QVariantList &f :
                 rows(QStringLiteral("SELECT ID, FKS, AP FROM EigeneSchule_Fachklassen")))
                if (!f.value(1).toString().isEmpty())
                    exec(QStringLiteral("UPDATE EigeneSchule_Fachklassen SET FKS_AP_SIM=? WHERE ID=?"),
                         {(f.value(1).toString() + f.value(2).toString()).left(5), f.value(0)});
            return;
        }
        if (m_form == SchoolForm::GY) {
            // Nationalities of the transition file: another state of the list, one outside it, none.
            const QList<QVariantList> aktiv = rows(
                QStringLiteral("SELECT ID FROM Schueler WHERE Status=2 AND Geloescht='-' ORDER BY ID DESC"));
            const QVariant codes[] = {QStringLiteral("129"), QStringLiteral("475"), QVariant()};
            // The codes go to the students with the highest IDs, the third one getting null; with
            // fewer students the later codes are dropped.
            for (int i = 0; i < 3 && i < aktiv.size(); ++i)
                exec(QStringLiteral("UPDATE Schueler SET StaatKrz=? WHERE ID=?"),
                     {codes[i], aktiv.at(i).at(0)});
            return;
        }
        if (m_form != SchoolForm::R && m_form != SchoolForm::GE)
            return;
        // Grade-10 students with examination rows in the current term, by ID.
        const QList<QVariantList> zp = rows(
            QStringLiteral(
                "SELECT DISTINCT Z.Schueler_ID, A.ID FROM SchuelerZP10 Z JOIN SchuelerLernabschnittsdaten A "
                "ON A.Schueler_ID=Z.Schueler_ID AND A.Schuljahresabschnitts_ID=Z.Schuljahresabschnitts_ID "
                "AND A.WechselNr=0 WHERE Z.Schuljahresabschnitts_ID=? ORDER BY Z.Schueler_ID"),
            {m_term});
        // Each of the three cases needs a student of its own. DISTINCT matters here, since a
        // student has one examination row per subject.
        if (zp.size() < 3)
            return;
        exec(QStringLiteral("INSERT INTO SchuelerSprachpruefungen (ID, Schueler_ID, Sprache, ASDJahrgang, "
                            "IstFeststellungspruefung, NotePruefung) VALUES (?, ?, 'E', '10', 1, 2)"),
             {nextId("SchuelerSprachpruefungen"), zp.at(0).at(0)});
        // This clears the term the query above filters on, so the list has to be read beforehand.
        exec(QStringLiteral("UPDATE SchuelerZP10 SET Schuljahresabschnitts_ID=NULL WHERE Schueler_ID=?"),
             {zp.at(1).at(0)});
        QList<QVariant> foerder;
        // An existing focus with the same StatistikKrz is reused, otherwise one is inserted and
        // its new ID taken. The list therefore holds the "LE" ID first and the "SQ" ID second.
        for (const char *krz : {"LE", "SQ"}) {
            const QList<QVariantList> da =
                rows(QStringLiteral("SELECT ID FROM K_Foerderschwerpunkt WHERE StatistikKrz=?"),
                     {QLatin1String(krz)});
            foerder << (da.isEmpty() ? QVariant(insert(
                                           QStringLiteral("INSERT INTO K_Foerderschwerpunkt (Bezeichnung, "
                                                          "StatistikKrz, Sichtbar) VALUES (?, ?, '+')"),
                                           {QString::fromUtf8(qstrcmp(krz, "LE") == 0 ? "Lernen" : "Sprache"),
                                            QLatin1String(krz)}))
                                     : da.at(0).at(0));
        }
        // Column 1 of the list is the section ID, not the student ID, so just the current section
        // changes.
        exec(QStringLiteral(
                 "UPDATE SchuelerLernabschnittsdaten SET Foerderschwerpunkt_ID=?, Foerderschwerpunkt2_ID=? "
                 "WHERE ID=?"),
             {foerder.at(0), foerder.at(1), zp.at(2).at(1)});
    }

private:
    SchoolForm m_form;
    int m_term;
};

} // namespace

void writeProgrammeExportData(db::Connection &connection, SchoolForm form, int currentTermId)
{
    ProgrammExportDemo(connection, form, currentTermId).run();
}

} // namespace ovrak::demo
