// Round trip over two copies of the Gymnasium demo school (SQLite files): base and extra data
// exported from the first are imported into the second after its students were removed, with the
// normal import and, for one class, with the school-change import through tessil-exchange.

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "exchange/app/exportprogramm.h"
#include "exchange/tessilexport.h"
#include "exchange/tessilimport.h"
#include "server/demo/schoolforms.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace {

// Both schools come from this one set of options, and the tests depend on that: a term ID read
// from the source is passed to the import into the target, and the two databases are compared
// column by column. A failure is recorded with ADD_FAILURE because the ASSERT macros cannot be
// used in a function that returns a value; callers must check the result.
bool demoSchule(db::Connection &c, const QString &pfad)
{
    ovrak::DemoOptions o;
    o.students = 40;
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    o.schoolYear = 2024;
    o.section = 1;
    QString fehler;
    if (test::createSqliteSchool(c, pfad, &fehler) && ::test::writeDemoSchool(c, o, ::test::demoAccounts(), &fehler))
        return true;
    ADD_FAILURE() << fehler.toStdString();
    return false;
}

// The compared columns of every active student, keyed by name, first name and birth date.
QMap<QString, QStringList> stand(db::Connection &c)
{
    db::ResultSet rs;
    // All joins are left joins and the conditions on term and WechselNr=0 sit in the ON clause, so
    // a student without such a record still appears, with nulls, instead of dropping out of the
    // comparison. date() cuts off any time part, so that SQLite and MariaDB give the same text.
    // The privacy count must stay the last column, because the round trip replaces it through
    // soll.last().
    EXPECT_TRUE(c.select(
        QStringLiteral(
            "select S.Name, S.Vorname, date(S.Geburtsdatum), S.Geschlecht, S.Status, S.Strassenname, S.HausNr, "
            "O.PLZ, O.Bezeichnung, R.Bezeichnung, date(S.Aufnahmedatum), S.Geburtsort, S.Telefon, S.EMail, "
            "S.SchulEmail, K.Klasse, J.InternKrz, A.WechselNr, A.ASDJahrgang, "
            "(select count(*) from SchuelerDatenschutz D where D.Schueler_ID=S.ID) "
            "from Schueler S left join K_Ort O on O.ID=S.Ort_ID left join K_Religion R on R.ID=S.Religion_ID "
            "left join SchuelerLernabschnittsdaten A on A.Schueler_ID=S.ID and "
            "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and A.WechselNr=0 "
            "left join Klassen K on K.ID=A.Klassen_ID left join EigeneSchule_Jahrgaenge J on J.ID=A.Jahrgang_ID "
            "where S.Status=2"),
        rs))
        << c.lastErrorText().toStdString();
    QMap<QString, QStringList> m;
    for (const auto &r : rs.rows) {
        // Null becomes the visible text "<null>", so a value that comes back as an empty string
        // instead of null counts as a difference. Blanks at either end are trimmed away and do not
        // count.
        QStringList werte;
        for (const QVariant &v : r)
            werte << (v.isNull() ? QStringLiteral("<null>") : v.toString().trimmed());
        // The key joins the first three columns, for example "Muster;Eva;2012-03-04". Two students
        // who agree in all three would share one entry, the later row replacing the earlier, so
        // the size of the map equals the number of students only while these keys are unique.
        m.insert(werte.mid(0, 3).join(QLatin1Char(';')), werte);
    }
    return m;
}

// The target school on SQLite or, when the test server runs, on MariaDB.
class ImportRundreise : public testing::TestWithParam<bool>
{
protected:
    // Returns false in two different situations: without a MariaDB server no failure is recorded,
    // while a failed setup also leaves a recorded failure. The caller tells them apart with
    // HasFailure().
    bool zielAnlegen(db::Connection &ziel, const QString &pfad)
    {
        if (!GetParam())
            return demoSchule(ziel, pfad);
        // Held by the fixture and not by this method, so the schema object outlives the connection
        // ziel, which is a local variable of the test body and is destroyed before the fixture.
        maria = std::make_unique<test::MariaDbTestSchema>();
        if (!maria->available())
            return false;
        if (!maria->createSchool(ziel)) {
            ADD_FAILURE() << maria->error().toStdString();
            return false;
        }
        // These options must stay equal to those in demoSchule; otherwise the MariaDB target would
        // hold a different school from the SQLite source.
        ovrak::DemoOptions o;
        o.students = 40;
        o.schoolForm = ovrak::demo::SchoolForm::GY;
        o.schoolYear = 2024;
        o.section = 1;
        QString fehler;
        if (::test::writeDemoSchool(ziel, o, ::test::demoAccounts(), &fehler))
            return true;
        ADD_FAILURE() << fehler.toStdString();
        return false;
    }
    std::unique_ptr<test::MariaDbTestSchema> maria;
};

// Runs once for each target database. The source is SQLite in both runs, so the MariaDB run also
// shows that the exported files do not depend on the database they came from.
TEST_P(ImportRundreise, DemoBaseAndExtraDataComeBackEqual)
{
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    db::Connection quelle, ziel;
    ASSERT_TRUE(demoSchule(quelle, d.filePath(QStringLiteral("quelle.sqlite"))));
    if (!zielAnlegen(ziel, d.filePath(QStringLiteral("ziel.sqlite")))) {
        // Ends the test if creating the target recorded a failure, so that only a missing server
        // leads to the skip below.
        ASSERT_FALSE(HasFailure());
        GTEST_SKIP() << "no MariaDB test server";
    }
    const int akt = quelle.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();

    TTessilExport ex(&quelle);
    ex.Datenarten = {ieSchuelerBasisdaten, ieSchuelerZusatzdaten};
    // The query is a pair of SQL text and named parameters; :St is bound to 2, the same status
    // that stand() filters on. If the two differed, the exported students and the expected ones
    // would no longer be the same set.
    ex.SQLAbfrage = {QStringLiteral("select Schueler.* from Schueler where Schueler.Status=:St order by "
                                    "Schueler.Name, Schueler.ID"),
                     {{"St", 2}}};
    ex.SchuelerAbfrage = ex.SQLAbfrage;
    // Start and end are the same term, so the export covers the current term alone.
    ex.AbschnittIDvon = ex.AbschnittIDbis = akt;
    ex.Schulform = QStringLiteral("GY");
    const QString ordner = d.filePath(QStringLiteral("aus"));
    ASSERT_TRUE(QDir().mkpath(ordner));
    ASSERT_TRUE(ex.DatenExportieren(ordner)) << ex.Fehler().toStdString();

    // Schueler comes last because the rows of the other three tables refer to it through
    // Schueler_ID. Classes, year groups, places and religions stay in the target, so the import
    // can find them there.
    for (const char *t : {"SchuelerDatenschutz", "SchuelerLernabschnittsdaten", "SchuelerLeistungsdaten", "Schueler"})
        ASSERT_TRUE(ziel.execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t))));
    const QMap<QString, QStringList> erwartet = stand(quelle);
    // Guards against an empty comparison: if few or no students were active, the loops below would
    // pass without showing much. More than 20 of the 40 requested students must be there.
    ASSERT_GT(erwartet.size(), 20);

    // Each call builds a new importer, so the second import can know of the first only through the
    // database. The kinds of data are given here by their display names, while the exporter takes
    // enum constants.
    auto importieren = [&] {
        TTessilImport imp(&ziel, GetParam() ? QStringLiteral("MYSQL") : QStringLiteral("SQLITE"));
        imp.SJAbschnitt_ID = akt;
        imp.Schulform = QStringLiteral("GY");
        imp.DateiListe = {QStringLiteral("Schüler: Basisdaten"), QStringLiteral("Schüler: Zusatzdaten")};
        imp.Importieren(ordner);
        return imp.Meldungen();
    };
    const QStringList meldungen = importieren();
    // Nationalities and languages need the server catalogues, which this test does not load.
    for (const QString &m : meldungen)
        EXPECT_TRUE(m.contains(QStringLiteral("Nationaliät")) || m.contains(QStringLiteral("Verkehrssprache")))
            << m.toStdString();
    const QMap<QString, QStringList> erster = stand(ziel);
    const int privacy = quelle.scalar(QStringLiteral("select count(*) from K_Datenschutz")).toInt();
    // Stops here if a student is missing or extra, before the values are compared one by one. QMap
    // keeps its keys sorted, so the row order of the two databases plays no part.
    ASSERT_EQ(erster.keys(), erwartet.keys());
    for (auto it = erwartet.cbegin(); it != erwartet.cend(); ++it) {
        // Works on a copy, in which only the last column is replaced: the source's own number of
        // privacy rows gives way to the number of entries in K_Datenschutz.
        QStringList soll = it.value();
        // A new student gets one privacy row per item, each "-".
        soll.last() = QString::number(privacy);
        EXPECT_EQ(erster.value(it.key()), soll) << it.key().toStdString();
    }
    // New students: "-" for the migration flag and a GUID of their own.
    EXPECT_EQ(ziel.scalar(QStringLiteral("select count(*) from Schueler where Migrationshintergrund<>'-' or "
                                         "GU_ID is null"))
                  .toInt(),
              0);
    // A GUID shared by two students would make the distinct count smaller than the number of
    // students.
    EXPECT_EQ(ziel.scalar(QStringLiteral("select count(distinct GU_ID) from Schueler")).toInt(), erwartet.size());


    // A second import of the same folder changes nothing.
    importieren();
    // Comparing the maps alone would not reveal a student inserted twice, since both rows would
    // fall on the same key. The row count that follows catches this, and it also includes students
    // whose status stand() filters out.
    EXPECT_EQ(stand(ziel), erster);
    EXPECT_EQ(ziel.scalar(QStringLiteral("select count(*) from Schueler")).toInt(), erwartet.size());
}

// testing::Bool() supplies false and true, which the lambda turns into the readable suffixes
// SQLite and MariaDB. The suite is registered as Ziel/ImportRundreise and so stays apart from the
// plain TEST of the same name below.
INSTANTIATE_TEST_SUITE_P(Ziel, ImportRundreise, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &i) { return i.param ? "MariaDB" : "SQLite"; });

// Every row of every table, to show that a run changed nothing.
QString inhalt(db::Connection &c)
{
    QString text;
    for (const QString &t : c.tables()) {
        db::ResultSet rs;
        EXPECT_TRUE(c.select(QStringLiteral("select * from %1").arg(t), rs)) << t.toStdString();
        QStringList zeilen;
        for (const auto &r : rs.rows) {
            QStringList w;
            // Values are taken untrimmed and null is marked, so a change in blanks or from null to
            // empty text shows up as well.
            for (const QVariant &v : r)
                w << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            zeilen << w.join(QLatin1Char('|'));
        }
        // The select has no order by, so the rows are sorted as text; a different row order alone
        // must not look like a change.
        zeilen.sort();
        text += t + QLatin1Char('\n') + zeilen.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    return text;
}

// The columns a school change takes over, keyed by name, first name and birth date; the values
// the import sets itself (status, term, the record without class) come last.
QMap<QString, QStringList> wechselStand(db::Connection &c, const QString &bedingung, const QVariantList &werte)
{
    // The condition is appended to the SQL as it stands, and the values fill its question marks in
    // order. The caller addresses columns by position, counted from 0: 10, 12 and 13 are
    // birthplace, telephone and e-mail, 16 to 20 are status, term, WechselNr, class and privacy
    // count. A column inserted or moved in the select shifts these indexes.
    db::ResultSet rs;
    EXPECT_TRUE(c.select(
        QStringLiteral(
            "select S.Name, S.Vorname, date(S.Geburtsdatum), S.Geschlecht, S.Strassenname, S.HausNr, O.PLZ, "
            "O.Bezeichnung, R.Bezeichnung, S.StaatKrz, S.Geburtsort, S.Geburtsname, S.Telefon, S.EMail, "
            "S.SchulEmail, S.Zusatz, S.Status, S.Schuljahresabschnitts_ID, A.WechselNr, A.Klassen_ID, "
            "(select count(*) from SchuelerDatenschutz D where D.Schueler_ID=S.ID and D.Status='-') "
            "from Schueler S left join K_Ort O on O.ID=S.Ort_ID left join K_Religion R on R.ID=S.Religion_ID "
            "left join SchuelerLernabschnittsdaten A on A.Schueler_ID=S.ID and "
            "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID where ") +
            bedingung,
        rs, werte))
        << c.lastErrorText().toStdString();
    QMap<QString, QStringList> m;
    for (const auto &r : rs.rows) {
        QStringList w;
        for (const QVariant &v : r)
            w << (v.isNull() ? QStringLiteral("<null>") : v.toString().trimmed());
        m.insert(w.mid(0, 3).join(QLatin1Char(';')), w);
    }
    return m;
}

// Exports one class as a school change and imports it by calling ExchangeProgramm with
// command-line arguments, in four runs: a trial with all kinds, a trial with chosen kinds, a
// writing run and a repeat of it. The order matters, because each run is compared with the state
// the previous ones left.
TEST(ImportRundreise, SchoolChangeOfAClassThroughTheCommandLine)
{
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    db::Connection quelle, ziel;
    const QString zielDatei = d.filePath(QStringLiteral("ziel.sqlite"));
    ASSERT_TRUE(demoSchule(quelle, d.filePath(QStringLiteral("quelle.sqlite"))));
    ASSERT_TRUE(demoSchule(ziel, zielDatei));
    const int akt = quelle.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();
    // The class of the current term with the most students.
    db::ResultSet rs;
    ASSERT_TRUE(quelle.select(QStringLiteral("select A.Klassen_ID, count(*) from SchuelerLernabschnittsdaten A join "
                                             "Schueler S on S.ID=A.Schueler_ID where A.Schuljahresabschnitts_ID=? and "
                                             "S.Status=2 and A.Klassen_ID is not null group by A.Klassen_ID order by "
                                             "count(*) desc"),
                              rs, {akt}));
    ASSERT_FALSE(rs.rows.isEmpty());
    // The rows are sorted by descending count, so the first one is the largest class.
    const int klasse = rs.rows.first().value(0).toInt();
    // Has two question marks, first the class and then the term, and must be bound in that order.
    // It selects the same students as the export query below, which uses the named parameters :K
    // and :S instead.
    const QString inKlasse = QStringLiteral(
        "S.Status=2 and S.ID in (select Schueler_ID from SchuelerLernabschnittsdaten where Klassen_ID=? and "
        "Schuljahresabschnitts_ID=?)");

    TTessilExport ex(&quelle);
    ex.Datenarten = {ieSchuelerBasisdaten, ieSchuelerZusatzdaten};
    ex.Exportart = eaSchulwechsel;
    // The releasing school's number goes into the file.
    ex.Schulnr = quelle.scalar(QStringLiteral("select SchulNr from EigeneSchule")).toInt();
    ex.SQLAbfrage = {QStringLiteral("select Schueler.* from Schueler where Schueler.Status=2 and Schueler.ID in "
                                    "(select Schueler_ID from SchuelerLernabschnittsdaten where Klassen_ID=:K and "
                                    "Schuljahresabschnitts_ID=:S) order by Schueler.Name, Schueler.ID"),
                     {{"K", klasse}, {"S", akt}}};
    ex.SchuelerAbfrage = ex.SQLAbfrage;
    ex.AbschnittIDvon = ex.AbschnittIDbis = akt;
    ex.Schulform = QStringLiteral("GY");
    const QString ordner = d.filePath(QStringLiteral("aus"));
    ASSERT_TRUE(QDir().mkpath(ordner));
    ASSERT_TRUE(ex.DatenExportieren(ordner)) << ex.Fehler().toStdString();

    for (const char *t : {"SchuelerDatenschutz", "SchuelerLernabschnittsdaten", "SchuelerLeistungsdaten", "Schueler"})
        ASSERT_TRUE(ziel.execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t))));
    // The caller's term: another one than the source's current term.
    const int neuerAbschnitt =
        ziel.scalar(QStringLiteral("select max(ID) from Schuljahresabschnitte where ID<>?"), {akt}).toInt();
    // max() over no rows yields null, which toInt() turns into 0, so this stops the test if the
    // school has just one term.
    ASSERT_GT(neuerAbschnitt, 0);

    // The options in extra go in front of the word import, which is where --schreiben belongs. The
    // kinds are deliberately mixed, one as an identifier and one as a display name, so both
    // spellings have to be accepted. The stream appends to ausgabe, so callers must clear it
    // between runs or old messages would satisfy later checks.
    auto lauf = [&](const QStringList &extra, QString &ausgabe) {
        QString fehler;
        QTextStream aus(&ausgabe), err(&fehler);
        const int rc = ExchangeProgramm(QStringList{QStringLiteral("--db"), zielDatei} + extra +
                                            QStringList{QStringLiteral("import"), QStringLiteral("--ordner"), ordner,
                                                        QStringLiteral("--kinds"),
                                                        QStringLiteral("SchuelerBasisdaten,Schüler: Zusatzdaten"),
                                                        QStringLiteral("--schulwechsel"), QStringLiteral("--abschnitt"),
                                                        QString::number(neuerAbschnitt)},
                                        aus, err);
        aus.flush();
        err.flush();
        EXPECT_EQ(rc, 0) << fehler.toStdString() << ausgabe.toStdString();
        return rc;
    };

    // Without --schreiben nothing changes.
    const QString vorher = inhalt(ziel);
    QString ausgabe;
    {
        // "all" in a school change leaves out what the import dialog does not offer for one.
        QString fehler;
        QTextStream aus(&ausgabe), err(&fehler);
        // Neither --kinds nor --abschnitt is given here, so the call must succeed on its defaults;
        // without --schreiben it is a trial run as well.
        EXPECT_EQ(ExchangeProgramm({QStringLiteral("--db"), zielDatei, QStringLiteral("import"),
                                    QStringLiteral("--ordner"), ordner, QStringLiteral("--schulwechsel")},
                                   aus, err),
                  0)
            << fehler.toStdString();
        aus.flush();
        EXPECT_TRUE(ausgabe.contains(QStringLiteral("Beim Schulwechsel-Import nicht gelesen: ")) &&
                    ausgabe.contains(QStringLiteral("Schüler: Leistungsdaten")))
            << ausgabe.toStdString();
        EXPECT_TRUE(ausgabe.contains(QStringLiteral("Import: Schüler: Basisdaten"))) << ausgabe.toStdString();
        // Lernabschnittsdaten are left out as a kind of their own; the record for the new term
        // that is checked further below arises although no such file is read.
        EXPECT_FALSE(ausgabe.contains(QStringLiteral("Import: Schüler: Lernabschnittsdaten")));
        EXPECT_EQ(inhalt(ziel), vorher);
        ausgabe.clear();
    }
    lauf({}, ausgabe);
    EXPECT_TRUE(ausgabe.contains(QStringLiteral("Probelauf"))) << ausgabe.toStdString();
    EXPECT_EQ(inhalt(ziel), vorher);

    ausgabe.clear();
    // The first run that may change the target; all checks of imported students below depend on
    // it.
    lauf({QStringLiteral("--schreiben")}, ausgabe);
    EXPECT_TRUE(ausgabe.contains(QStringLiteral("Gespeichert."))) << ausgabe.toStdString();
    // The catalogues of the server's sources know every code of the demo; only the releasing demo
    // school is not in the state's list of schools, so its number is named and left out.
    const QString schulnr = QString::number(ex.Schulnr);
    // Each output line must be a progress line, the closing message or the expected school number
    // message. The row number is taken from the line itself: for one ending in "in Zeile 5",
    // section() returns "5", which is put in for %2, so any row is accepted while the school
    // number must match exactly.
    for (const QString &z : ausgabe.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(z.startsWith(QStringLiteral("Import: ")) || z == u"Gespeichert." ||
                    z.endsWith(QStringLiteral("Falsche Schulnummer (%1) in Zeile %2").arg(schulnr, z.section(u' ', -1))))
            << z.toStdString();

    const QMap<QString, QStringList> erwartet = wechselStand(quelle, inKlasse, {klasse, akt});
    // Keeps the comparison from passing on a nearly empty class.
    ASSERT_GT(erwartet.size(), 5);
    // The extra data (birthplace, telephone, e-mail) are there to be found for every student.
    for (const QStringList &w : erwartet)
        ASSERT_NE(w.at(10) + w.at(12) + w.at(13), QStringLiteral("<null><null><null>")) << w.join(u';').toStdString();
    // No filter is needed, since the target's students were all deleted before the import.
    // Filtering on status 2 as in the source would find none of them, because they arrive with
    // status 0.
    const QMap<QString, QStringList> ergebnis = wechselStand(ziel, QStringLiteral("1=1"), {});
    const int privacy = ziel.scalar(QStringLiteral("select count(*) from K_Datenschutz")).toInt();
    ASSERT_EQ(ergebnis.keys(), erwartet.keys());
    for (auto it = erwartet.cbegin(); it != erwartet.cend(); ++it) {
        // Columns 0 to 15 must arrive exactly as in the source; the five after them are
        // overwritten with what the import sets.
        QStringList soll = it.value();
        // Status 0, the caller's term, a main record without class, one privacy row "-" per item.
        soll[16] = QStringLiteral("0");
        soll[17] = QString::number(neuerAbschnitt);
        soll[18] = QStringLiteral("0");
        soll[19] = QStringLiteral("<null>");
        soll[20] = QString::number(privacy);
        EXPECT_EQ(ergebnis.value(it.key()), soll) << it.key().toStdString();
    }
    // New GUIDs; the migration flag "-".
    EXPECT_EQ(ziel.scalar(QStringLiteral("select count(distinct GU_ID) from Schueler where Migrationshintergrund='-'"))
                  .toInt(),
              erwartet.size());
    // No GUID in the target may occur in the source, so the school change must not carry over the
    // old one. A null would slip through this lookup, but the distinct count above, which ignores
    // nulls, would already be too small.
    db::ResultSet guids;
    ASSERT_TRUE(ziel.select(QStringLiteral("select GU_ID from Schueler"), guids));
    for (const auto &r : guids.rows)
        EXPECT_EQ(quelle.scalar(QStringLiteral("select count(*) from Schueler where GU_ID=?"), {r.value(0)}).toInt(), 0);

    // A second run changes nothing.
    const QString nachErstem = inhalt(ziel);
    ausgabe.clear();
    lauf({QStringLiteral("--schreiben")}, ausgabe);
    EXPECT_EQ(inhalt(ziel), nachErstem);
}

// Each call must end with exit code 1 and a message on the error stream. The database starts with
// its tables but without a row in EigeneSchule, which the first check needs.
TEST(ImportBefehl, RefusesBadCallsBeforeAnythingIsRead)
{
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    db::Connection c;
    QString fehler;
    const QString datei = d.filePath(QStringLiteral("leer.sqlite"));
    ASSERT_TRUE(test::createSqliteSchool(c, datei, &fehler)) << fehler.toStdString();
    // The arguments that follow --db and the file, and a piece of text the error output must
    // contain; a part of the message is enough.
    struct Fall
    {
        QStringList argumente;
        QString meldung;
    };
    // An existing folder, so the cases that use it get past the folder check and fail for the
    // reason they are meant to show.
    const QString ordner = d.path();
    const QList<Fall> faelle = {
        {{"import"}, "Falsches Import-Verzeichnis \"\""},
        {{"import", "--ordner", d.filePath("fehlt")}, "Falsches Import-Verzeichnis"},
        {{"import", "--ordner", ordner, "--kinds", "Schüler: Gibtsnicht"},
         "Unbekannte Datenart \"Schüler: Gibtsnicht\"."},
        {{"import", "--ordner", ordner, "--abschnitt", "3"}, "--abschnitt gilt nur mit --schulwechsel."},
        // what the import dialog does not offer for a school change
        {{"import", "--ordner", ordner, "--schulwechsel", "--kinds",
          "Schüler: Basisdaten,SchuelerLeistungsdaten"},
         "\"Schüler: Leistungsdaten\" wird beim Schulwechsel-Import nicht gelesen."},
        {{"import", "--ordner", ordner, "--schulwechsel", "--kinds", "Klassen"},
         "\"Klassen\" wird beim Schulwechsel-Import nicht gelesen."},
        {{"import", "--ordner", ordner, "--telefon-stellen", "4"},
         "--telefon-stellen braucht einen gültigen Wert."},
        {{"import", "--ordner", ordner, "--kataloge", d.filePath("fehlt")}, "Der Katalogordner"},
        {{"--schreiben", "export", "--ziel", ordner},
         "export ändert die Datenbank nicht; --schreiben gilt nicht."},
    };
    // Output and error text are new for each case, so a message from an earlier call cannot
    // satisfy a later one.
    auto pruefen = [&](const Fall &f) {
        QString aus, err;
        QTextStream a(&aus), e(&err);
        EXPECT_EQ(ExchangeProgramm(QStringList{"--db", datei} + f.argumente, a, e), 1) << f.argumente.join(' ').toStdString();
        e.flush();
        EXPECT_TRUE(err.contains(f.meldung)) << err.toStdString();
    };
    // Has to run before the insert below: the arguments are valid, and only the missing school row
    // makes the call fail. Once the row exists, this message can no longer take the place of the
    // ones expected in faelle.
    pruefen({{"import", "--ordner", ordner}, "Die eigene Schule konnte nicht gelesen werden."});
    ASSERT_TRUE(c.execute(QStringLiteral("insert into EigeneSchule (ID, SchulNr, SchulformKrz) values (1, '187240', 'GY')")))
        << c.lastErrorText().toStdString();
    for (const Fall &f : faelle)
        pruefen(f);
}

} // namespace
