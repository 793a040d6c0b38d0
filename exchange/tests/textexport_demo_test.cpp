// The text export over the demo school with the kinds and fields ovrak-server serves (loaded over
// HTTPS into TDM_REST as the program does): the demo's stored templates, a student export with the
// certificate columns of ten subjects, and the command line running a demo template. The files are
// read back with Python's csv module and compared with the database (SQLite file and MariaDB).

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include "core/datamodule/studentlist.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "exchange/app/exportprogramm.h"
#include "exchange/textexport/feldwerte.h"
#include "exchange/textexport/textexportlauf.h"
#include "exchange/textexport/textexportvorlagen.h"
#include "exchange/textexport/zeugnisexport.h"
#include "server/demo/schoolforms.h"
#include "server/demoschool.h"
#include "server/ovrakserver.h"
#include "server/testsupport/testsupport.h"
#include "ui/tests/qtprint.h"
#include "server/testsupport/demotemplate.h"

namespace textexport_demo_test {

using Zeilen = QList<QStringList>;

// The records of a delimited file as Python's csv module reads them.
Zeilen csvLesen(const QString &datei, const QString &trenner, const QString &begrenzer)
{
    // An empty third argument turns q into None, which selects QUOTE_NONE, so quote characters in
    // the file count as plain text; the '"' is only there because quotechar needs a character.
    // utf-8-sig drops the byte order mark, which would otherwise stick to the first title, and
    // newline='' leaves line breaks inside quoted values to the csv module.
    const QString skript = QStringLiteral(
        "import csv, json, sys\n"
        "q = sys.argv[3] or None\n"
        "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
        "    r = csv.reader(f, delimiter=sys.argv[2], quotechar=q or '\"',\n"
        "                   quoting=csv.QUOTE_MINIMAL if q else csv.QUOTE_NONE)\n"
        "    print(json.dumps(list(r)))\n");
    QProcess p;
    // With -c the script itself takes argv[0], so file, separator and delimiter arrive as argv[1]
    // to argv[3].
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), skript, datei, trenner, begrenzer});
    // EXPECT rather than ASSERT, because the fatal macros only compile in functions returning
    // void. A failed reader therefore yields an empty or short list, which the callers catch with
    // their check for more than ten records before they index into it.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    Zeilen z;
    // Output that is not valid JSON gives an empty array here and so no records at all.
    for (const QJsonValue &zeile : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList l;
        for (const QJsonValue &w : zeile.toArray())
            l << w.toString();
        z << l;
    }
    return z;
}

// Takes a copy, so the caller's list keeps its order. Both sides of a comparison are sorted
// because the statements in the tests have no order of their own; duplicates stay in, so a line
// written twice or lost still shows.
QStringList sortiert(QStringList l)
{
    l.sort();
    return l;
}

// The parameter picks the database: true is MariaDB, false a SQLite file. Server, catalogues and
// demo school are built anew for each test, so a test may change rows without touching the others.
class TextExportDemo : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        QString fehler;
        ASSERT_TRUE(server.start(&fehler)) << fehler.toStdString();
        // The schema has to exist before the client below asks for its lists; the name at the end
        // of the path is the one given to FSchema.
        auto res = server.rootClient()->Post("/api/schema/root/create/textexportdemo",
                                             R"({"user":"schule_db","password":"Db-Kennwort 1"})",
                                             "application/json");
        // Without a response there is no status to read, so this check comes before the next one.
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        rest::TTessilRESTHandler client;
        // The client speaks HTTPS to the test server, whose certificate comes from no public
        // authority; without this file the requests below would fail at the handshake.
        ASSERT_TRUE(client.AddTrustedCaFile(server.server().certificateFile()));
        client.FServer = QStringLiteral("127.0.0.1:%1/").arg(server.server().port());
        client.FSchema = QStringLiteral("textexportdemo");
        client.SetUserData(QStringLiteral("root"), server.rootPassword());
        // The three lists serve different steps: the kinds give vorbereiten the table name, the
        // fields give the columns, and the nationalities are there for catalogue lookups made
        // through Kataloge.
        ASSERT_TRUE(client.DatenartenHolen(*dm.mtblDatenart)) << client.FFehlerMeldungen.join(' ').toStdString();
        ASSERT_TRUE(client.TextExportFelderHolen(*dm.mtblTextExport));
        ASSERT_TRUE(client.ASDNationalitaetenHolen(*dm.mtblStaat));

        ovrak::DemoOptions o;
        o.students = 60;
        o.schoolForm = ovrak::demo::SchoolForm::GY;
        o.schoolYear = 2024;
        o.section = 1;
        if (GetParam()) {
            // The schema object is a member because it has to last as long as the connection
            // opened on it. A skip here also leaves out the test body.
            maria = std::make_unique<test::MariaDbTestSchema>();
            if (!maria->available())
                GTEST_SKIP() << "no MariaDB test server";
            ASSERT_TRUE(maria->createSchool(con)) << maria->error().toStdString();
        } else {
            ASSERT_TRUE(test::createSqliteSchool(con, dir.filePath(QStringLiteral("demo.sqlite")), &fehler));
        }
        ASSERT_TRUE(::test::writeDemoSchool(con, o, ::test::demoAccounts(), &fehler)) << fehler.toStdString();
        // Read only after the demo school is written, as that fills EigeneSchule. The tests use
        // this ID for templates and section rows.
        akt = con.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();
    }

    // A run over the active students with the served kind and fields.
    void vorbereiten(TTextExportLauf &lauf, const TTextExportEinstellungen &e, const QString &datei)
    {
        // The settings are copied and only the copy gets the output path, so a test can go on
        // comparing against its own e.
        lauf.Einstellungen = e;
        lauf.Einstellungen.ausgabedatei = dir.filePath(datei);
        lauf.Kataloge = &dm;
        db::MemTable &arten = *dm.mtblDatenart;
        // Walks the table's cursor over all kinds without stopping at the match. If none matches,
        // the table name stays empty and the expectation after the loop names the missing kind.
        for (bool ok = arten.first(); ok; ok = arten.next())
            if (arten.fieldByName(QStringLiteral("DatenartKrz"))->asString() == e.datenartKrz) {
                lauf.Datenart = arten.fieldByName(QStringLiteral("Datenart"))->asString();
                lauf.Tabellenname = arten.fieldByName(QStringLiteral("Tabellenname"))->asString();
            }
        EXPECT_FALSE(lauf.Tabellenname.isEmpty()) << e.datenartKrz.toStdString();
        lauf.Felder = TTextExportFeld::AusTabelle(*dm.mtblTextExport, e.datenartKrz);
        // The same two conditions, status 2 and not deleted, stand in the statements given to
        // ausDb. They have to change together, or file and database would cover different
        // students.
        TSchuelerListeSQL l =
            SchuelerListeSQL(con, QStringLiteral("Schueler.Status=2 AND Schueler.Geloescht='-'"), {}, QString());
        // The list statement needs its SQLite form before it goes into the run; the parameters are
        // passed on as they are.
        if (con.kind() == db::DriverKind::SQLite)
            l.sql = SchuelerListeSQLiteAnpassen(l.sql);
        lauf.SchuelerAbfrage = {l.sql, l.params};
    }

    // Rows of a statement, each joined by "|", sorted.
    QStringList ausDb(const QString &sql, const QVariantList &werte = {})
    {
        db::ResultSet rs;
        EXPECT_TRUE(con.select(sql, rs, werte)) << con.lastErrorText().toStdString();
        QStringList l;
        for (const QVariantList &r : rs.rows) {
            QStringList w;
            // Each value is tried as a date first, then taken as text.
            for (const QVariant &v : r) {
                // dates as the export's default format, whatever type the driver hands back
                const QDate d = v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime
                                    ? v.toDate()
                                    : QDate::fromString(v.toString().left(10), Qt::ISODate);
                // A driver may return a date as text: "2008-03-05 00:00:00" is cut to ten
                // characters, parsed as ISO and written 05.03.2008. A postal code such as "40210"
                // is no ISO date and stays as it is, trimmed. NULL becomes an empty text, just as
                // an empty field reads from the file.
                w << (d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : v.toString().trimmed());
            }
            l << w.join(QLatin1Char('|'));
        }
        return sortiert(l);
    }

    // Chosen columns of the file's records (header skipped), each joined by "|", sorted.
    static QStringList spalten(const Zeilen &z, const QList<int> &idx)
    {
        QStringList l;
        // Starts at 1 to leave out the header. A column the record lacks gives an empty text
        // through value(), not an abort, which is why the tests check the record lengths
        // separately.
        for (int i = 1; i < z.size(); ++i) {
            QStringList w;
            for (int k : idx)
                w << z.at(i).value(k);
            l << w.join(QLatin1Char('|'));
        }
        return sortiert(l);
    }

    // The order of these members matters. dir takes its path from dirHolder, so dirHolder comes
    // first, and as members are destroyed in reverse, con closes before the MariaDB schema and the
    // folder with the SQLite file go away.
    QTemporaryDir dirHolder;
    QDir dir{dirHolder.path()};
    test::TestServer server;
    rest::TDM_REST dm;
    std::unique_ptr<test::MariaDbTestSchema> maria;
    db::Connection con;
    int akt = 0;
};

// Both demo templates name only fields the server serves, and their files carry the database's values.
TEST_P(TextExportDemo, StoredTemplatesWriteTheDatabaseValues)
{
    // A place name with the separator and a line break: a looked-up text stays one delimited value.
    const QVariant ort = con.scalar(QStringLiteral(
        "select min(Ort_ID) from Schueler where Status=2 and Geloescht='-' and Ort_ID is not null"));
    // With a null ID the update below would match no row and still succeed, and only the last
    // check on the place name would fail.
    ASSERT_FALSE(ort.isNull());
    ASSERT_TRUE(con.execute(QStringLiteral("update K_Ort set Bezeichnung=? where ID=?"),
                            {QStringLiteral("Neu;stadt\r\nOst"), ort}));
    // The column numbers and the select list of each case belong together by position: in the
    // first case file column 6 is compared with S.PLZ. The second case has one record per address
    // row, so a student can appear more than once or not at all.
    const struct
    {
        const char *vorlage;
        QList<int> spalten; // file columns compared
        const char *sql;    // the same values from the database
    } faelle[] = {
        {"Adressliste Schüler",
         {0, 1, 2, 6},
         "select S.Name, S.Vorname, S.Geburtsdatum, S.PLZ from Schueler S where S.Status=2 and "
         "S.Geloescht='-'"},
        {"Serienbrief Erziehungsberechtigte",
         {2, 5, 7, 8},
         "select E.Name1, E.ErzPLZ, S.Name, S.Vorname from SchuelerErzAdr E join Schueler S on "
         "S.ID=E.Schueler_ID where S.Status=2 and S.Geloescht='-'"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.vorlage);
        const auto e = textexport::VorlageAusDatenbank(con, QString::fromUtf8(f.vorlage), akt);
        ASSERT_TRUE(e.has_value());
        // Display texts of the served fields, the same names by which a template stores its
        // choice.
        const QStringList served = [&] {
            QStringList l;
            for (const TTextExportFeld &t : TTextExportFeld::AusTabelle(*dm.mtblTextExport, e->datenartKrz))
                l << t.AnzeigeText;
            return l;
        }();
        // A name missing from the served list would only leave an empty column in the file, so
        // each name is checked and reported on its own.
        for (const QString &feld : e->exportFelder)
            EXPECT_TRUE(served.contains(feld)) << feld.toStdString();

        TTextExportLauf lauf(&con);
        vorbereiten(lauf, *e, QStringLiteral("vorlage.txt"));
        ASSERT_TRUE(lauf.ExportAusfuehren()) << lauf.Meldung().toStdString();
        EXPECT_EQ(lauf.Meldung(), "Fertig");
        EXPECT_TRUE(lauf.Fehler().isEmpty()) << lauf.Fehler().join('\n').toStdString();
        // Read with the template's own separator and delimiter, since a stored template may differ
        // from the defaults.
        const Zeilen z = csvLesen(lauf.Einstellungen.ausgabedatei, e->trennzeichen, e->textBegrenzer);
        ASSERT_GT(z.size(), 10);
        EXPECT_EQ(z.at(0), e->exportFelder);
        // The header is included. A separator or line break left inside a value without delimiters
        // would change a record's length here.
        for (const QStringList &zeile : z)
            EXPECT_EQ(zeile.size(), e->exportFelder.size()) << zeile.join('|').toStdString();
        EXPECT_EQ(spalten(z, f.spalten), ausDb(QString::fromUtf8(f.sql)));
        // indexOf gives -1 for a missing name, and spalten would then return only empty texts, so
        // the position is checked first.
        const int wohnort = int(e->exportFelder.indexOf(QStringLiteral("Wohnort")));
        ASSERT_GE(wohnort, 0);
        // Separator and line break each turn into a single blank: "Neu;stadt\r\nOst" is written as
        // "Neu stadt Ost".
        EXPECT_TRUE(spalten(z, {wohnort}).contains(QStringLiteral("Neu stadt Ost")));
    }
}

// A student export with the certificate columns of ten subjects: grade and course kind per subject
// and the conference date; every line has as many values as the header, grades as the database has
// them.
TEST_P(TextExportDemo, CertificateColumnsOfTenSubjects)
{
    // Only subjects that active students really have in the current section, under the same
    // conditions as the grade comparison at the end. The fixed order makes every run take the same
    // ten.
    db::ResultSet rs;
    ASSERT_TRUE(con.select(QStringLiteral("select distinct L.Fach_ID from SchuelerLeistungsdaten L join "
                                          "SchuelerLernabschnittsdaten A on A.ID=L.Abschnitt_ID join Schueler S "
                                          "on S.ID=A.Schueler_ID where A.Schuljahresabschnitts_ID=? and "
                                          "A.WechselNr=0 and A.Hochrechnung<=0 and S.Status=2 and "
                                          "S.Geloescht='-' order by L.Fach_ID"),
                           rs, {akt}));
    ASSERT_GE(rs.rows.size(), 10);
    TTextExportEinstellungen e;
    e.exportFelder = {QStringLiteral("Nachname"), QStringLiteral("Vorname"), QStringLiteral("Geburtsdatum")};
    e.zeugnis.aktiv = true;
    // The file then holds the short grades, which can be compared directly with NotenKrz.
    e.zeugnis.notenKlartext = false;
    for (int i = 0; i < 10; ++i)
        e.zeugnis.faecher << rs.rows.at(i).at(0).toInt();
    e.zeugnis.faecherFelder = {QStringLiteral("Note"), QStringLiteral("Kursart")};
    e.zeugnis.abschnittFelder = {QStringLiteral("Konferenzdatum")};
    TTextExportLauf lauf(&con);
    // Has to follow the last change to e, because the run receives a copy of the settings.
    vorbereiten(lauf, e, QStringLiteral("zeugnis.txt"));
    TZeugnisExpOrt zeugnis(&con);
    // The run only keeps the address, so the certificate object is declared in the same scope and
    // lives until the export is done.
    lauf.Zeugnis = &zeugnis;
    ASSERT_TRUE(lauf.ExportAusfuehren()) << lauf.Meldung().toStdString();
    EXPECT_TRUE(lauf.Fehler().isEmpty()) << lauf.Fehler().join('\n').toStdString();
    const Zeilen z = csvLesen(lauf.Einstellungen.ausgabedatei, e.trennzeichen, e.textBegrenzer);
    ASSERT_GT(z.size(), 10);
    const QStringList kopf = z.at(0);
    // Three student fields, one section field and two columns for each of ten subjects make 24.
    ASSERT_EQ(kopf.size(), 3 + 1 + 10 * 2) << kopf.join('|').toStdString();
    EXPECT_EQ(kopf.at(3), "Konferenzdatum");
    for (const QStringList &zeile : z)
        EXPECT_EQ(zeile.size(), kopf.size()) << zeile.join('|').toStdString();

    // Grades of the first subject column as the database has them.
    const QString krz = kopf.at(5).section(QLatin1Char('_'), 0, -2);
    // Indices 0 to 2 are the student fields and 3 the conference date, so 4 and 5 belong to the
    // first subject. The short name in krz is the title without its last part: "E_G1_Note" gives
    // "E_G1".
    ASSERT_TRUE(kopf.at(5).endsWith("_Note")) << kopf.at(5).toStdString();
    QStringList ausDatei;
    // Students without a grade in this subject are left out, to match the condition NotenKrz<>''
    // in the statement below.
    for (int i = 1; i < z.size(); ++i)
        if (!z.at(i).at(5).isEmpty())
            ausDatei << z.at(i).at(0) + '|' + z.at(i).at(1) + '|' + z.at(i).at(5);
    ASSERT_FALSE(ausDatei.isEmpty());
    // The header carries an underscore where the subject's short name has a blank, so it is turned
    // back before the search. replace() changes the string it is called on, hence the copy of the
    // constant krz.
    EXPECT_EQ(sortiert(ausDatei),
              ausDb(QStringLiteral("select S.Name, S.Vorname, L.NotenKrz from Schueler S join "
                                   "SchuelerLernabschnittsdaten A on A.Schueler_ID=S.ID and A.WechselNr=0 and "
                                   "A.Hochrechnung<=0 and A.Schuljahresabschnitts_ID=? join "
                                   "SchuelerLeistungsdaten L on L.Abschnitt_ID=A.ID join EigeneSchule_Faecher F "
                                   "on F.ID=L.Fach_ID where S.Status=2 and S.Geloescht='-' and F.FachKrz=? and "
                                   "L.NotenKrz<>''"),
                    {akt, QString(krz).replace('_', ' ')}));
}

// The section and grade rows read for the whole list at once give each student the values his own
// statements give; a student the list lacks reads his own.
TEST_P(TextExportDemo, CertificateValuesOfTheListEqualThoseReadOneByOne)
{
    db::ResultSet rs;
    ASSERT_TRUE(con.select(QStringLiteral("select ID from Schueler where Status=2 order by ID"), rs));
    ASSERT_GT(rs.rows.size(), 10);
    QStringList ids;
    for (const QVariantList &r : rs.rows)
        ids << r.at(0).toString();
    TTextExportEinstellungen e;
    e.zeugnis.aktiv = true;
    e.zeugnis.faecherFelder = {"Internes Kürzel", "ZeugnisBezeichnung", "Kursart", "Note", "EpochenUnterricht",
                               "Abgeschlossen in JG.", "Kurs", "Fach-Bemerkung", "Mahnung"};
    e.zeugnis.abschnittFelder = {"Konferenzdatum", "ZeugnisDatum", "Versetzungsvermerk", "Folgeklasse",
                                 "Abschluss", "ZeugnisBemerkung", "KopfNoten", "FehlStunden"};
    TZeugnisExpOrt z(&con);
    // The calls build on each other: settings first, then the student IDs, then the subject list,
    // whose entries are marked active before Initialisieren.
    z.Einstellen(e, QStringLiteral("GY"));
    z.Schueler_IDs = ids.join(',');
    ASSERT_TRUE(z.FaecherListeHolen()) << z.Fehler().toStdString();
    // By reference, as marking copies would leave the object's own subjects inactive.
    for (TFachRec &f : z.Faecher)
        f.Aktiv = true;
    ASSERT_TRUE(z.Initialisieren()) << z.Fehler().toStdString();
    // Captures z by reference, so each call works with the value Schueler_IDs has at that moment.
    // The students come in the same order each time, which makes the three lists comparable entry
    // by entry.
    const auto alle = [&] {
        QStringList l;
        for (const QString &id : ids)
            l << z.ZeugnisDaten(id.toInt());
        return l;
    };
    const QStringList zusammen = alle();
    // Leaves out the first student only. His values then have to come from his own statements
    // while the others are still in the list.
    z.Schueler_IDs = ids.mid(1).join(',');
    const QStringList ohneErsten = alle();
    // With no list at all, every student is read on his own; this result is the yardstick for the
    // other two.
    z.Schueler_IDs.clear();
    const QStringList einzeln = alle();
    EXPECT_TRUE(z.Fehler().isEmpty()) << z.Fehler().toStdString();
    EXPECT_EQ(zusammen, einzeln);
    EXPECT_EQ(ohneErsten, einzeln);
    // The comparisons above would also hold for lists that are equally empty; this one shows that
    // real subject rows went into them.
    EXPECT_GT(zusammen.filter(QStringLiteral("\"Mathematik\"")).size(), 10); // rows were read
}

// The command runs a demo template with the lists of ovrak-server.
TEST_P(TextExportDemo, CommandRunsADemoTemplate)
{
    if (GetParam())
        GTEST_SKIP() << "the command opens a school file";
    QFile kennwort(dir.filePath(QStringLiteral("kennwort")));
    ASSERT_TRUE(kennwort.open(QIODevice::WriteOnly));
    kennwort.write(server.rootPassword().toUtf8() + '\n');
    // Closing writes the buffered password to disk, where the command reads it through its own
    // file handle.
    kennwort.close();
    const QString ziel = dir.filePath(QStringLiteral("cli.txt"));
    QString a, f;
    QTextStream aus(&a), err(&f);
    const int rc = ExchangeProgramm(
        {"--db", con.params().database, "textexport", "--vorlage", QString::fromUtf8("Adressliste Schüler"),
         "--ziel", ziel, "--server", QStringLiteral("127.0.0.1:%1").arg(server.server().port()), "--schema",
         "textexportdemo", "--ca-datei", server.server().certificateFile(), "--benutzer", "root",
         "--kennwort-datei", kennwort.fileName()},
        aus, err);
    // The streams buffer what they are given, so a and f are complete only after both flushes.
    aus.flush();
    err.flush();
    ASSERT_EQ(rc, 0) << (a + f).toStdString();
    EXPECT_TRUE(a.startsWith("Fertig: ")) << a.toStdString();
    // Separator and delimiter are fixed here because the template is not loaded in this test; the
    // command applies it from the database.
    const Zeilen z = csvLesen(ziel, QStringLiteral(";"), QStringLiteral("\""));
    ASSERT_GT(z.size(), 10);
    EXPECT_EQ(z.at(0).value(0), "Nachname");
    EXPECT_EQ(spalten(z, {0, 1, 2, 6}),
              ausDb(QStringLiteral("select S.Name, S.Vorname, S.Geburtsdatum, S.PLZ from Schueler S where "
                                "S.Status=2 and S.Geloescht='-'")));
}

// The generator's names become part of the test names, so a filter can pick one database.
INSTANTIATE_TEST_SUITE_P(Datenbanken, TextExportDemo, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &i) { return i.param ? "MariaDB" : "SQLite"; });

} // namespace textexport_demo_test
