/*
 * Fills three independent sets of demo rows through the statement helpers of DemoWriter: report
 * template assignments, ID-card numbers and a company address. One call builds a writer for the
 * given term and runs the three steps in sequence. They share only the connection and the term,
 * and a failed statement throws, so the steps after it do not run. Template and company rows are
 * skipped when already there, while the number range is deleted and written again.
 */
#include "server/demo/druckgruppendemo.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include "core/db/connection.h"
#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

class PrintGroupWriter : DemoWriter
{
public:
    PrintGroupWriter(db::Connection &c, int term) : DemoWriter(c), m_term(term) {}

    void run()
    {
        assignments();
        idCards();
        company();
    }

private:
    // The shipped certificate template for every grade level that has students now, one for
    // leavers without a leaving kind, and one for half-year certificates.
    void assignments()
    {
        // One existing row of any kind is enough to skip the whole step, so a repeated run adds no
        // second set.
        if (m_c.scalar(QStringLiteral("select count(*) from ZuordnungReportvorlagen")).toInt() > 0)
            return;
        // The distinct is needed because the join yields a row per student section; a grade level
        // with 30 sections still gets a single template row.
        const QList<QVariantList> stufen =
            rows(QStringLiteral("select distinct J.ID, J.InternKrz from EigeneSchule_Jahrgaenge J, "
                                "SchuelerLernabschnittsdaten A where A.Jahrgang_ID=J.ID and "
                                "A.Schuljahresabschnitts_ID=? order by J.InternKrz"),
                 {m_term});
        // Each row fills just one of the three criteria columns; the empty QVariant values bind
        // NULL in the other two.
        const QString sql =
            QStringLiteral("insert into ZuordnungReportvorlagen (Beschreibung, Gruppe, ReportVorlage, "
                           "Jahrgang_ID, AbschlussArt, Zeugnisart) values (?,?,?,?,?,?)");
        for (const QVariantList &s : stufen)
            exec(sql,
                 {QStringLiteral("Zeugnis Jahrgang ") + s.value(1).toString(), QStringLiteral("Jahrgänge"),
                  QStringLiteral("Zeugnis.rtm"), s.value(0), QVariant(), QVariant()});
        exec(sql, {QStringLiteral("Abgangszeugnis ohne Abschlussart"), QStringLiteral("Abgänge"),
                   QStringLiteral("Zeugnis.rtm"), QVariant(), -1, QVariant()});
        exec(sql, {QStringLiteral("Halbjahreszeugnis"), QStringLiteral("Halbjahr"),
                   QStringLiteral("Zeugnis.rtm"), QVariant(), QVariant(), QStringLiteral("HJ")});
    }

    // Numbers from 1000 on; the first students hold 1000 and 1002, so a run fills the gap.
    void idCards()
    {
        // Deleting first keeps a single entry for this key however often the demo is written.
        exec(QStringLiteral("delete from Client_Konfiguration_Global where AppName=? and Schluessel=?"),
             {QStringLiteral("Tessil3000"), QStringLiteral("BeginnNummernBereich")});
        exec(QStringLiteral(
                 "insert into Client_Konfiguration_Global (AppName, Schluessel, Wert) values (?,?,?)"),
             {QStringLiteral("Tessil3000"), QStringLiteral("BeginnNummernBereich"), QStringLiteral("1000")});
        const QList<QVariantList> schueler =
            rows(QStringLiteral(
                     "select ID from Schueler where Status=2 and Schuljahresabschnitts_ID=? order by ID"),
                 {m_term});
        const QStringList nummern{QStringLiteral("1000"), QStringLiteral("1002")};
        // The shorter list sets the end, so a term with a single active student hands out 1000 and
        // nothing else.
        for (int i = 0; i < nummern.size() && i < schueler.size(); ++i)
            exec(QStringLiteral("update Schueler set Ausweisnummer=? where ID=?"),
                 {nummern.at(i), schueler.at(i).value(0)});
    }

    // A training company with a contact, for assigning students to an address.
    void company()
    {
        if (m_c.scalar(QStringLiteral("select count(*) from K_AllgAdresse where AllgAdrName1=?"),
                       {QStringLiteral("Tischlerei Holzwurm")})
                .toInt() > 0)
            return;
        // The contact row refers to the address by its new key, so the address goes in first.
        const qint64 id = insert(QStringLiteral("insert into K_AllgAdresse (AllgAdrName1) values (?)"),
                                 {QStringLiteral("Tischlerei Holzwurm")});
        exec(QStringLiteral("insert into AllgAdrAnsprechpartner (Adresse_ID, Name, Vorname) values (?,?,?)"),
             {id, QStringLiteral("Hobel"), QStringLiteral("Hanna")});
    }

    int m_term;
};

} // namespace

void writePrintGroupData(db::Connection &connection, int currentTermId)
{
    PrintGroupWriter(connection, currentTermId).run();
}

} // namespace ovrak::demo
