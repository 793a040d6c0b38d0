// The demo school's addresses, contacts, company links and person groups written by the exporter
// and read into a copy of the demo whose rows of these kinds were removed (SQLite file, and the
// MariaDB test server when it runs). Every row comes back; the deviations are named.

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "exchange/tessilexport.h"
#include "exchange/tessilimport.h"
#include "server/demo/schoolforms.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "ui/tests/qtprint.h"
#include "server/testsupport/demotemplate.h"

namespace tessilimport_adressen_demo_test {

// Source and target are both written with these options. Rows the test leaves alone in the target,
// such as students, teachers and places, therefore match the source, and only the deleted kinds
// have to come from the files.
ovrak::DemoOptions optionen()
{
    ovrak::DemoOptions o;
    o.students = 60;
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    o.schoolYear = 2024;
    o.section = 1;
    return o;
}

// The rows of a statement as sorted texts.
QStringList zeilen(db::Connection &c, const QString &sql)
{
    db::ResultSet rs;
    // A failing statement is recorded but does not stop the test; the list then comes from
    // whatever the result set holds.
    EXPECT_TRUE(c.select(sql, rs)) << c.lastErrorText().toStdString();
    QStringList l;
    for (const auto &r : rs.rows) {
        QStringList w;
        // NULL is written as "-" so that every column keeps its position; wieUebertragen later
        // splits the text again and tests for this mark.
        for (const QVariant &v : r)
            w << (v.isNull() ? QStringLiteral("-") : v.toString().trimmed());
        l << w.join(QLatin1Char('|'));
    }
    // The statements have no "order by", so sorting makes the comparison independent of storage
    // order. Duplicates stay in the list and count as differences.
    l.sort();
    return l;
}

// These constants also serve as keys: wieUebertragen and vergleichen compare the pointer, not the
// text, so callers have to pass the constant itself. The left joins keep addresses that have no
// place or kind.
const char *const kAdressen =
    "select A.AllgAdrName1, A.AllgAdrName2, A.AllgAdrStrassenname, A.AllgAdrHausNr, O.PLZ, O.Bezeichnung, "
    "A.AllgAdrTelefon1, A.AllgAdrTelefon2, A.AllgAdrFax, A.AllgAdrEmail, A.AllgAdrBranche, "
    "A.AllgAdrBemerkungen, "
    "A.ExtID, R.Bezeichnung from K_AllgAdresse A left join K_Ort O on O.ID=A.AllgAdrOrt_ID left join "
    "K_Adressart R "
    "on R.ID=A.AdressArt_ID";
const char *const kKontakte =
    "select A.AllgAdrName1, P.Name, P.Vorname, P.Anrede, P.Telefon, P.EMail, P.Abteilung "
    "from AllgAdrAnsprechpartner P join K_AllgAdresse A on A.ID=P.Adresse_ID";
// Addresses and contacts appear by name instead of ID, since rows written anew by the import may
// get other IDs. date() reduces both contract dates to the day.
const char *const kLinks =
    "select S.Name, S.Vorname, A.AllgAdrName1, date(L.Vertragsbeginn), date(L.Vertragsende), "
    "P.Name from Schueler_AllgAdr L join Schueler S on S.ID=L.Schueler_ID join K_AllgAdresse A "
    "on A.ID=L.Adresse_ID left join AllgAdrAnsprechpartner P on P.ID=L.Ansprechpartner_ID";
const char *const kGruppen =
    "select Gruppenname, Zusatzinfo, SammelEMail, Gruppenart, XMLExport from Personengruppen";
// The first five columns have fixed positions that wieUebertragen relies on: group, kind, name,
// given name, person number. For students the link is masked with 'S', so a member of kind S
// compares equal whether or not Person_ID is set.
const char *const kMitglieder =
    "select G.Gruppenname, P.PersonArt, P.PersonName, P.PersonVorname, P.PersonNr, P.PersonAnrede, "
    "P.PersonPLZ, "
    "P.PersonOrt, P.PersonStrassenname, P.PersonHausNr, P.PersonTelefon, P.PersonMobil, P.PersonEmail, "
    "P.Bemerkung, "
    "P.Zusatzinfo, P.Sortierung, case when P.PersonArt='S' then 'S' else coalesce(P.Person_ID, 0) end from "
    "Personengruppen_Personen P join Personengruppen G on G.ID=P.Gruppe_ID";

// The parameter picks the target database: false for a second SQLite file, true for the MariaDB
// test server. The source is SQLite in both cases.
class AdressenRundreise : public testing::TestWithParam<bool>
{
protected:
    // As a member of the fixture the schema object outlives the connection "ziel", which is a
    // local of the test body.
    std::unique_ptr<test::MariaDbTestSchema> maria;
};

TEST_P(AdressenRundreise, DemoAddressesAndGroupsComeBack)
{
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    // Declared after the temporary directory, so both connections are destroyed before the
    // directory and its SQLite files are removed.
    db::Connection quelle, ziel;
    QString fehler;
    ASSERT_TRUE(test::createSqliteSchool(quelle, d.filePath(QStringLiteral("quelle.sqlite")), &fehler));
    ASSERT_TRUE(::test::writeDemoSchool(quelle, optionen(), ::test::demoAccounts(), &fehler))
        << fehler.toStdString();
    if (GetParam()) {
        maria = std::make_unique<test::MariaDbTestSchema>();
        if (!maria->available())
            GTEST_SKIP() << "no MariaDB test server";
        ASSERT_TRUE(maria->createSchool(ziel)) << maria->error().toStdString();
    } else {
        ASSERT_TRUE(test::createSqliteSchool(ziel, d.filePath(QStringLiteral("ziel.sqlite")), &fehler));
    }
    ASSERT_TRUE(::test::writeDemoSchool(ziel, optionen(), ::test::demoAccounts(), &fehler))
        << fehler.toStdString();
    // The section ID is read from the source but used for the import as well; this holds because
    // both schools are written with the same options.
    const int akt =
        quelle.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();

    TTessilExport ex(&quelle);
    ex.Datenarten = {ieBetriebe, ieSchuelerBetriebe, iePersonengruppen, iePersonengruppenPersonen};
    // The named parameter St is bound to 2, so the export selects only students of that status.
    ex.SQLAbfrage = {
        QStringLiteral("select Schueler.* from Schueler where Schueler.Status=:St order by Schueler.Name, "
                       "Schueler.ID"),
        {{"St", 2}}};
    ex.SchuelerAbfrage = ex.SQLAbfrage;
    ex.AbschnittIDvon = ex.AbschnittIDbis = akt;
    ex.Schulform = QStringLiteral("GY");
    const QString ordner = d.filePath(QStringLiteral("aus"));
    ASSERT_TRUE(QDir().mkpath(ordner));
    ASSERT_TRUE(ex.DatenExportieren(ordner)) << ex.Fehler().toStdString();

    // Referring rows go first: links before contacts, contacts before addresses, members before
    // groups. K_Ort and K_Adressart are not emptied, so the import can meet their existing rows.
    for (const char *t : {"Schueler_AllgAdr", "AllgAdrAnsprechpartner", "K_AllgAdresse",
                          "Personengruppen_Personen", "Personengruppen"})
        ASSERT_TRUE(ziel.execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t))));
    // Each call builds a new importer, so the second run can recognise rows only by what the
    // database and the files hold. The returned messages are expected to be empty.
    auto importieren = [&] {
        TTessilImport imp(&ziel, GetParam() ? QStringLiteral("MYSQL") : QStringLiteral("SQLITE"));
        imp.SJAbschnitt_ID = akt;
        imp.Schulform = QStringLiteral("GY");
        imp.AnzAdrName = imp.AnzTelNr = 10;
        imp.DateiListe = {QStringLiteral("Adressen"), QStringLiteral("Ansprechpartner"),
                          QStringLiteral("Schüler: Weitere Adressen"), QStringLiteral("Personengruppen")};
        imp.Importieren(ordner);
        return imp.Meldungen();
    };
    EXPECT_EQ(importieren(), QStringList());

    // What the files do not carry, by name: groups are known by their name, so two groups of one
    // name come back as one; a member is known by its names, so members stored without them are not
    // carried; a guardian member without person number becomes the first person of the address.
    const auto wieUebertragen = [](const char *sql, QStringList zeilen) {
        if (sql == kGruppen) {
            QStringList namen;
            for (const QString &z : zeilen)
                namen << z.section(QLatin1Char('|'), 0, 0);
            QStringList ergebnis;
            // Groups whose name occurs more than once are left out entirely: of the rows "A|1",
            // "A|2" and "B|3" only "B|3" remains. The order is kept, so no new sort is needed.
            for (const QString &z : zeilen)
                if (namen.count(z.section(QLatin1Char('|'), 0, 0)) == 1)
                    ergebnis << z;
            return ergebnis;
        }
        if (sql == kMitglieder) {
            QStringList ergebnis;
            for (QString z : zeilen) {
                QStringList f = z.split(QLatin1Char('|'));
                if (f.at(2) == u"-" || f.at(3) == u"-")
                    continue;
                // Only guardians (kind E) without a number are adjusted; a number that is present
                // has to come back unchanged.
                if (f.at(1) == u"E" && f.at(4) == u"-")
                    f[4] = QStringLiteral("1");
                ergebnis << f.join(QLatin1Char('|'));
            }
            // Replacing "-" by "1" can change a row's place in the order, and the lists are
            // compared position by position.
            ergebnis.sort();
            return ergebnis;
        }
        return zeilen;
    };
    const auto vergleichen = [&](const char *sql) {
        const QStringList soll = wieUebertragen(sql, zeilen(quelle, QString::fromLatin1(sql)));
        // Without this check two empty lists would count as equal and the comparison would prove
        // nothing.
        EXPECT_FALSE(soll.isEmpty()) << sql;
        QStringList ist = zeilen(ziel, QString::fromLatin1(sql));
        if (sql == kGruppen) {
            // The merged group: present once, with the name of the two.
            EXPECT_EQ(ist.filter(QStringLiteral("Schülervertretung|")).size(), 1);
            // The target holds the merged group once, so it would survive the filter, while the
            // source's two rows are dropped. Appending a second copy makes its name occur twice,
            // and both sides lose it.
            ist = wieUebertragen(sql, ist + ist.filter(QStringLiteral("Schülervertretung|")));
        }
        // Comparing inside EXPECT_TRUE lets the message print both lists one row per line.
        EXPECT_TRUE(ist == soll) << sql << "\n--- erwartet:\n"
                                 << soll.join(QLatin1Char('\n')).toStdString() << "\n--- erhalten:\n"
                                 << ist.join(QLatin1Char('\n')).toStdString();
    };
    for (const char *sql : {kAdressen, kKontakte, kLinks, kGruppen, kMitglieder})
        vergleichen(sql);

    // A second import of the same folder adds nothing.
    const int adressen = ziel.scalar(QStringLiteral("select count(*) from K_AllgAdresse")).toInt();
    EXPECT_EQ(importieren(), QStringList());
    for (const char *sql : {kAdressen, kKontakte, kLinks, kGruppen, kMitglieder})
        vergleichen(sql);
    EXPECT_EQ(ziel.scalar(QStringLiteral("select count(*) from K_AllgAdresse")).toInt(), adressen);
}

// testing::Bool() yields false and true; the lambda turns them into readable test names.
INSTANTIATE_TEST_SUITE_P(Ziel, AdressenRundreise, testing::Bool(), [](const testing::TestParamInfo<bool> &i) {
    return i.param ? "MariaDB" : "SQLite";
});

} // namespace tessilimport_adressen_demo_test
