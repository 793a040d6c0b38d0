// The student list's commands on the demo school in a real SQLite file: undelete, person
// group, spreadsheet export read back by an outside reader, the students without a current
// term with and without the administrator's condition file, the row colours and the report
// channel.

#include <QFile>
#include <QItemSelectionModel>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

#include "core/datamodule/studentlist.h"
#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/db/primarykeymanager.h"
#include "core/db/query.h"
#include "mainwindow/listenbefehle.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/spreadsheet.h"
#include "ui/xls4viewer.h"
#include "server/testsupport/demotemplate.h"

using namespace mainwindow;

namespace {

// Exercises the list commands end to end: SetUp opens a database holding the demo school and fills
// ids with the students of Status 2 in ID order, then a test changes rows through conn, calls a
// command and reads the outcome back from the database or an exported file. Those database tests
// run once for each enum value, SQLite or MariaDB. The colour and report tests need no school:
// they pass hand-made rows and messages straight to the functions. Key manager, modal answerer and
// report handler are shared by the whole process, so a test that sets one takes it back at its
// end.
enum class LbBackend { SQLite, MariaDB };

// The demo school: a SQLite file written once and copied for every test, or a fresh schema on
// the MariaDB test server.
class ListenBefehle : public testing::TestWithParam<LbBackend>
{
protected:
    // A skip or a failed ASSERT in here ends SetUp, and googletest then does not run the test
    // body, so the bodies can rely on an open conn and a filled ids.
    void SetUp() override
    {
        QString error;
        ovrak::DemoOptions options;
        options.students = 30;
        options.schoolYear = 2025;
        options.section = 1;
        if (GetParam() == LbBackend::MariaDB) {
            if (!maria.available())
                GTEST_SKIP() << "no MariaDB test server";
            ASSERT_TRUE(maria.createSchool(conn)) << maria.error().toStdString();
            ASSERT_TRUE(::test::writeDemoSchool(conn, options, ::test::demoAccounts(), &error))
                << error.toStdString();
        } else {
            static QTemporaryDir vorlagenOrdner;
            // Both statics live as long as the process, so the template file outlasts the single
            // fixture objects. The path stays empty until the school is completely written, which
            // means a failed attempt is never copied and the next test tries again.
            static QString vorlage;
            if (vorlage.isEmpty()) {
                const QString datei = vorlagenOrdner.filePath(QStringLiteral("vorlage.sqlite"));
                db::Connection c;
                ASSERT_TRUE(test::createSqliteSchool(c, datei, &error) &&
                            ::test::writeDemoSchool(c, options, ::test::demoAccounts(), &error))
                    << error.toStdString();
                // Closed before the file is copied below, so that no open connection still works
                // on the template.
                c.close();
                vorlage = datei;
            }
            // dir belongs to this one fixture object, so whatever a test deletes or updates stays
            // in its own copy and the next test starts from the unchanged template.
            const QString datei = dir.filePath(QStringLiteral("schule.sqlite"));
            ASSERT_TRUE(QFile::copy(vorlage, datei));
            ASSERT_TRUE(test::createSqlite(conn, datei));
        }
        db::ResultSet rs;
        // The order matters: the export test runs the same filter and order in its grid and takes
        // row n to be ids[n].
        ASSERT_TRUE(conn.select(QStringLiteral("select ID from Schueler where Status=2 order by ID"), rs));
        for (const QVariantList &r : rs.rows)
            ids << r.value(0).toInt();
        // The highest index the tests use is ids[3], so five students are enough for all of them.
        ASSERT_GE(ids.size(), 5);
    }

    // The column name is put into the SQL text because a placeholder can only stand for a value;
    // callers pass fixed literals. The ID is bound.
    QString spalte(qint32 id, const char *feld)
    {
        return conn
            .scalar(QStringLiteral("select %1 from Schueler where ID=?").arg(QString::fromLatin1(feld)), {id})
            .toString();
    }

    // Runs a condition the way the list would: base SQL plus condition, with the condition's own
    // values bound. A failing select is reported but does not stop the test, and the caller then
    // compares against what was read.
    QList<qint32> liste(const TAuswahlBedingung &b)
    {
        QString sql = SchuelerListeBasisSQL();
        // SQLite has no MONTH and DAY functions. strftime returns text with a leading zero, such
        // as '05', and the cast turns it into the number 5 that MONTH would give.
        if (conn.kind() == db::DriverKind::SQLite) {
            sql.replace(QStringLiteral("MONTH(Schueler.Geburtsdatum)"),
                        QStringLiteral("cast(strftime('%m', Schueler.Geburtsdatum) as integer)"));
            sql.replace(QStringLiteral("DAY(Schueler.Geburtsdatum)"),
                        QStringLiteral("cast(strftime('%d', Schueler.Geburtsdatum) as integer)"));
        }
        // The base SQL has to end inside a WHERE clause for this to fit. The brackets keep an OR
        // in the condition together: without them "x AND a OR b" would let rows through on b
        // alone.
        sql += QStringLiteral(" AND (") + b.Bedingung + QStringLiteral(") ORDER BY Schueler.ID");
        db::ResultSet rs;
        EXPECT_TRUE(conn.select(sql, rs, b.Werte)) << conn.lastErrorText().toStdString();
        QList<qint32> ergebnis;
        for (const QVariantList &r : rs.rows)
            ergebnis << r.value(rs.indexOf(QStringLiteral("ID"))).toInt();
        return ergebnis;
    }

    // Members are destroyed in reverse order of declaration, so conn goes before the MariaDB
    // schema object and before the directory that holds its SQLite file. Keep conn below both.
    QTemporaryDir dir;
    test::MariaDbTestSchema maria;
    db::Connection conn;
    QList<qint32> ids;
};

} // namespace

// The cases run on the same three marked students and build on each other; nothing is reset in
// between. The refused calls come first and must leave every mark in place.
TEST_P(ListenBefehle, UndeleteNeedsTheRightToChangeStudents)
{
    const qint32 a = ids[0], b = ids[1], c = ids[2];
    ASSERT_TRUE(conn.execute(
        QStringLiteral("update Schueler set Geloescht='+', Gesperrt='+' where ID in (?,?,?)"), {a, b, c}));
    struct Fall
    {
        const char *name;
        QString ids;
        bool recht;
        bool ok;
        // The students expected to be free after this case, including those freed by earlier
        // cases. That is why the last case lists c although its own text names only a and b.
        QList<qint32> frei;
    };
    // With a = 7 the second case passes "7) or (1=1", which inside "ID in (...)" would be true for
    // every row. It has to be refused as a whole, with an error text and without freeing student
    // 7. The last case has a blank after the comma, which must be accepted.
    const Fall faelle[] = {
        {"without the right to change student data", QStringLiteral("%1,%2").arg(a).arg(b), false, false, {}},
        {"hostile text", QStringLiteral("%1) or (1=1").arg(a), true, false, {}},
        {"nobody", QString(), true, false, {}},
        {"the current student alone", QString::number(c), true, true, {c}},
        {"the marked ones", QStringLiteral("%1, %2").arg(a).arg(b), true, true, {a, b, c}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        QString fehler;
        EXPECT_EQ(LoeschmarkierungAufheben(conn, f.ids, f.recht, &fehler), f.ok);
        // The error text is filled exactly when the call is refused, so a caller may test either
        // one.
        EXPECT_EQ(fehler.isEmpty(), f.ok);
        for (qint32 id : {a, b, c}) {
            const QString erwartet = f.frei.contains(id) ? QStringLiteral("-") : QStringLiteral("+");
            EXPECT_EQ(spalte(id, "Geloescht"), erwartet) << id;
            EXPECT_EQ(spalte(id, "Gesperrt"), erwartet) << id;
        }
    }
    EXPECT_EQ(spalte(ids[3], "Geloescht"), QStringLiteral("-"));
}

TEST_P(ListenBefehle, StudentsWithoutCurrentTermAndTheConditionFile)
{
    // Must match the school year and section the demo school was written with in SetUp, otherwise
    // the delete below finds no current record to remove.
    const int jahr = 2025;
    const qint32 ohne = ids[0], abgang = ids[1];
    // one active student loses his current record, one who left has none of last year
    ASSERT_TRUE(
        conn.execute(QStringLiteral("delete from SchuelerLernabschnittsdaten where Schueler_ID=? and Jahr=? "
                                    "and Abschnitt=1"),
                     {ohne, jahr}));
    // The query for those who left looks at the year before the given one, here 2024, so the
    // student's own year is moved back as well before his 2024 records are deleted.
    ASSERT_TRUE(conn.execute(QStringLiteral("update Schueler set Status=9, AktSchuljahr=? where ID=?"),
                             {jahr - 1, abgang}));
    ASSERT_TRUE(
        conn.execute(QStringLiteral("delete from SchuelerLernabschnittsdaten where Schueler_ID=? and Jahr=?"),
                     {abgang, jahr - 1}));

    QTemporaryDir programm;
    // Truncate makes sure nothing of a longer previous case is left behind. The file is closed
    // when f goes out of scope, so the content is on disk before the command reads it. The ASSERT
    // only leaves the lambda, not the test.
    auto datei = [&](const QByteArray &inhalt) {
        QFile f(programm.filePath(QStringLiteral("StatistikAbfrage.sql")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(inhalt);
    };
    // Without a program directory the built-in condition comes back; it is the yardstick for every
    // case below that must fall back to it.
    const QString eingebaut =
        AktiveOhneLernabschnitt(QString(), jahr, 1, QStringLiteral("Halbjahr")).Bedingung;
    EXPECT_EQ(AktiveOhneLernabschnitt(QString(), jahr, 1, QStringLiteral("Halbjahr")).Text,
              QStringLiteral("Status=Aktiv, Extern, kein LernAbschnitt 2025/26 Halbjahr"));
    // Given 2025, this text names the year before, 2024/25, while the one above names 2025/26 and
    // the half-year.
    EXPECT_EQ(AbschlussOhneLernabschnitt(QString(), jahr).Text,
              QStringLiteral("Status=ABGänger,Abschluss, kein LernAbschnitt 2024/25"));

    struct Fall
    {
        const char *name;
        const char *inhalt; // nullptr: no file
        bool ausDatei;
        const char *erwartet;
    };
    // The first five cases must all end in the built-in condition, including the one whose value
    // holds a second statement after a semicolon. The last shows that section and key match in any
    // letter case, that the surrounding quotes are dropped, that the value may contain "=" itself,
    // and that for 2025 $V becomes 2024 and $J becomes 2025.
    const Fall faelle[] = {
        {"no file", nullptr, false, nullptr},
        {"key missing", "[StatistikAbfrage]\nAndereAbfrage=Status=2\n", false, nullptr},
        {"empty value", "[StatistikAbfrage]\nAktiveOhneLernAbschnitt=\n", false, nullptr},
        {"other section", "[Sonstiges]\nAktiveOhneLernAbschnitt=Schueler.ID=1\n", false, nullptr},
        {"second statement", "[StatistikAbfrage]\nAktiveOhneLernAbschnitt=1=1; delete from Schueler\n", false,
         nullptr},
        {"condition with year",
         "[statistikabfrage]\naktiveohnelernabschnitt=\"Schueler.AktSchuljahr in ($V,$J) and "
         "Schueler.Status=2\"\n",
         true, "Schueler.AktSchuljahr in (2024,2025) and Schueler.Status=2"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        if (f.inhalt)
            datei(QByteArray(f.inhalt));
        else
            QFile::remove(programm.filePath(QStringLiteral("StatistikAbfrage.sql")));
        const TAuswahlBedingung b =
            AktiveOhneLernabschnitt(programm.path(), jahr, 1, QStringLiteral("Halbjahr"));
        EXPECT_EQ(b.Bedingung, f.ausDatei ? QString::fromUtf8(f.erwartet) : eingebaut);
        // Only a condition taken from the file is flagged NurLesen; the built-in one is not.
        EXPECT_EQ(b.NurLesen, f.ausDatei);
        const QList<qint32> gefunden = liste(b);
        if (!f.ausDatei) {
            EXPECT_EQ(gefunden, QList<qint32>{ohne}); // never the whole school
        } else {
            // The file's condition matches the active students in general, not just the one
            // without a record, so more than one hit shows that it was really the one executed.
            EXPECT_GT(gefunden.size(), 1);
        }
    }
    EXPECT_EQ(liste(AbschlussOhneLernabschnitt(QString(), jahr)), QList<qint32>{abgang});
}

TEST_P(ListenBefehle, PersonGroupRetriesOnceOnATakenKey)
{
    // The key manager is global and gets a pointer to this fixture's conn, so it has to be
    // destroyed at the end of the test, before conn goes away.
    createPrimaryKeyManager()->setConnection(&conn);
    // Starts with an empty table, so that the sort numbers checked below begin at 1.
    ASSERT_TRUE(conn.execute(QStringLiteral("delete from Personengruppen_Personen")));
    ASSERT_TRUE(
        conn.execute(QStringLiteral("update Schueler set Geschlecht=3, Klasse='5a' where ID=?"), {ids[0]}));
    // Asked for in descending order on purpose: the result has to follow the order of the request,
    // not that of the IDs, because the sort numbers in the group are given out in this order.
    const QList<TGruppenSchueler> schueler = GruppenSchuelerLesen(conn, {ids[1], ids[0]});
    ASSERT_EQ(schueler.size(), 2);
    EXPECT_EQ(schueler[0].ID, ids[1]);

    int versuche = 0;
    int vorweg = 1; // another user takes the first key once
    // Stands in for the real insert. It returns false and fills meldung when the database refuses
    // the row, which is what makes the command under test try again with another key.
    const TZuGruppeHinzu hinzu = [&](int id, int sortierung, int gruppe, const TGruppenSchueler &s,
                                     const QString &anrede, const QString &info, QString *meldung) {
        ++versuche;
        // The foreign row takes the very key this attempt was given, so the insert below fails on
        // the duplicate. The counter drops below zero afterwards, so it happens only once.
        if (vorweg-- > 0)
            conn.execute(
                QStringLiteral("insert into Personengruppen_Personen (ID, Gruppe_ID, Sortierung) values "
                               "(?, 99, 1)"),
                {id});
        if (!conn.execute(
                QStringLiteral("insert into Personengruppen_Personen (ID, Sortierung, Gruppe_ID, Person_ID, "
                               "PersonArt, PersonName, PersonAnrede, Zusatzinfo) values (?,?,?,?,?,?,?,?)"),
                {id, sortierung, gruppe, s.ID, QStringLiteral("S"), s.Name, anrede, info})) {
            *meldung = conn.lastErrorText();
            return false;
        }
        return true;
    };
    QStringList fehler;
    EXPECT_EQ(ZuPersonengruppeHinzufuegen(conn, 7, schueler, hinzu, &fehler), 2);
    EXPECT_TRUE(fehler.isEmpty()) << fehler.join(QLatin1Char('\n')).toStdString();
    // Two attempts for ids[1], the first hitting the taken key, and one for ids[0] make three.
    EXPECT_EQ(versuche, 3);
    db::ResultSet rs;
    ASSERT_TRUE(conn.select(QStringLiteral("select Person_ID, Sortierung, PersonAnrede, Zusatzinfo from "
                                           "Personengruppen_Personen where Gruppe_ID=7 order by Sortierung"),
                            rs));
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.rows[0][0].toInt(), ids[1]);
    // The failed attempt uses up no sort number: the first student still gets 1 and the second 2.
    EXPECT_EQ(rs.rows[0][1].toInt(), 1);
    EXPECT_EQ(rs.rows[1][1].toInt(), 2);
    // The second row is ids[0], whose Geschlecht 3 and Klasse 5a were set at the top; they turn
    // into the form of address and the extra information.
    EXPECT_EQ(rs.rows[1][2].toString(), QStringLiteral("Herr"));
    EXPECT_EQ(rs.rows[1][3].toString(), QStringLiteral("Klasse 5a"));

    // a key taken twice in a row: the student is reported, not retried forever
    vorweg = 0;
    versuche = 0;
    fehler.clear();
    const QList<TGruppenSchueler> einer = schueler.mid(0, 1);
    // Occupies the key before every attempt and then hands over to hinzu, which adds no foreign
    // row of its own while vorweg is 0. The retry therefore fails just like the first try.
    auto immerBelegt = [&](int id, int sortierung, int gruppe, const TGruppenSchueler &s,
                           const QString &anrede, const QString &info, QString *meldung) {
        conn.execute(QStringLiteral("insert into Personengruppen_Personen (ID, Gruppe_ID) values (?, 98)"),
                     {id});
        return hinzu(id, sortierung, gruppe, s, anrede, info, meldung);
    };
    EXPECT_EQ(ZuPersonengruppeHinzufuegen(conn, 7, einer, immerBelegt, &fehler), 0);
    // The first try and exactly one retry; the single failed student gives a single message, not
    // one per attempt.
    EXPECT_EQ(versuche, 2);
    EXPECT_EQ(fehler.size(), 1);
    EXPECT_EQ(ZuPersonengruppeHinzufuegen(conn, 0, einer, hinzu, &fehler), 0); // no group chosen

    // more than one marked: those; one or none: the current student
    EXPECT_EQ(PersonengruppenSchueler({4, 5}, 9), (QList<qint32>{4, 5}));
    EXPECT_EQ(PersonengruppenSchueler({4}, 9), QList<qint32>{9});
    EXPECT_EQ(PersonengruppenSchueler({}, 9), QList<qint32>{9});
    // With nobody marked and a current ID of 0 there is no student at all, so the list is empty
    // and does not contain 0.
    EXPECT_TRUE(PersonengruppenSchueler({}, 0).isEmpty());
    destroyPrimaryKeyManager();
}

TEST_P(ListenBefehle, SpreadsheetExportOfMarkedRows)
{
    // execute returns the exit code, or a negative value when python3 cannot be started, so a
    // missing interpreter and a missing module both lead to the skip.
    const bool openpyxl = QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                            {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) == 0;
    if (!openpyxl)
        GTEST_SKIP() << "python3-openpyxl is not installed";
    db::Query q(&conn);
    q.setSql(QStringLiteral("select ID, Name, Vorname from Schueler where Status=2 order by ID"));
    ASSERT_TRUE(q.open());
    QWidget fenster;
    // The window owns the grid. As fenster is declared after q, it is destroyed first and the grid
    // never outlives the query it shows.
    auto *grid = new DataGrid(&fenster);
    grid->setDataset(&q);
    grid->setSelectionMode(QAbstractItemView::MultiSelection); // the row check boxes
    fenster.show();
    grid->clearSelection();
    // Rows count from 0, so these are the second and fourth student, ids[1] and ids[3]. The gap
    // between them shows that single rows are exported and not a range.
    for (int zeile : {1, 3})
        grid->selectionModel()->select(grid->model()->index(zeile, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString datei = dir.filePath(QStringLiteral("export.xlsx"));
    // Answers in place of a user when the preview opens. The workbook is saved here because the
    // viewer is at hand only during the request. The lambda refers to the local datei, so it is
    // removed again right after the export.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *v = qobject_cast<TFrm_XLS4Viewer *>(r.dialog)) {
            EXPECT_TRUE(v->workbook().saveXlsx(datei));
        }
        return 2;
    });
    QString geoeffnet;
    MarkierteInExcelExportieren(grid, true, [&](const QString &d) { geoeffnet = d; });
    ui::setModalAnswerer({});

    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                            "for r in ws.iter_rows(values_only=True): print('|'.join(str(v) for v in r))"),
             datei});
    // Gives python 30 seconds; an ASSERT, as the output is of no use before the process has ended.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QStringList zeilen =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One header line and the two marked rows. Any further line would mean that unmarked rows were
    // exported too.
    ASSERT_EQ(zeilen.size(), 3) << zeilen.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(zeilen[0], QStringLiteral("ID|Name|Vorname"));
    for (int i : {0, 1}) {
        const qint32 id = ids[i == 0 ? 1 : 3];
        EXPECT_EQ(zeilen[i + 1],
                  QStringLiteral("%1|%2|%3").arg(id).arg(spalte(id, "Name"), spalte(id, "Vorname")));
    }
    EXPECT_TRUE(geoeffnet.isEmpty()); // the preview saved nothing itself
}

// The lambda supplies the last part of the test name, as in
// Datenbanken/ListenBefehle.SpreadsheetExportOfMarkedRows/SQLite. Such names must be unique and
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Datenbanken, ListenBefehle, testing::Values(LbBackend::SQLite, LbBackend::MariaDB),
                         [](const testing::TestParamInfo<LbBackend> &info) {
                             return info.param == LbBackend::SQLite ? "SQLite" : "MariaDB";
                         });

TEST(ListenFarben, FirstMatchingRule)
{
    struct Fall
    {
        const char *name;
        TListenZeile z;
        TSchulForm sf;
        bool schaltflaeche;
        // No value means the rule leaves the background alone, which is different from setting
        // white.
        std::optional<QColor> hintergrund;
        bool rot;
    };
    // The current term is 5 in all calls below, so 4 as abschnitt makes a row of an old term.
    auto zeile = [](const char *gesperrt, const char *duplikat, int status, int abschnitt, const char *jg,
                    QVariant wechsel, const char *bestaetigt, const char *auskunft) {
        TListenZeile z;
        z.Gesperrt = QString::fromLatin1(gesperrt);
        z.Duplikat = QString::fromLatin1(duplikat);
        z.Status = status;
        z.Schuljahresabschnitts_ID = abschnitt;
        z.ASDJahrgang = QString::fromLatin1(jg);
        z.SchulwechselNr = wechsel;
        z.WechselBestaetigt = QString::fromLatin1(bestaetigt);
        z.KeineAuskunft = QString::fromLatin1(auskunft);
        return z;
    };
    const QColor gelb(255, 255, 0), rosa(255, 128, 255), gruen(0, 255, 128), hellblau(128, 255, 255);
    // Several rows meet more than one rule, which fixes the order: the locked row is also a
    // duplicate in an old term and gets only the button colour, and the duplicate in old term 4 is
    // yellow, not pink. The red font is independent and follows KeineAuskunft. An old term colours
    // Status 2 and 6 but not 9, and an empty change number counts as none, just like a null one.
    const Fall faelle[] = {
        {"plain", zeile("-", "-", 2, 5, "05", {}, "", "-"), sfGY, false, std::nullopt, false},
        {"locked beats duplicate", zeile("+", "+", 2, 4, "05", {}, "", "+"), sfGY, true, std::nullopt, true},
        {"duplicate", zeile("-", "+", 2, 4, "05", {}, "", "-"), sfGY, false, gelb, false},
        {"active in an old term", zeile("-", "-", 6, 4, "05", {}, "", "-"), sfGY, false, rosa, false},
        {"left in an old term", zeile("-", "-", 9, 4, "05", {}, "", "-"), sfGY, false, std::nullopt, false},
        {"primary change confirmed", zeile("-", "-", 2, 5, "04", 17, "+", "-"), sfG, false, gruen, false},
        {"primary change open", zeile("-", "-", 2, 5, "04", 17, "-", "-"), sfS, false, hellblau, false},
        {"no change number", zeile("-", "-", 2, 5, "04", QString(), "-", "-"), sfG, false, std::nullopt,
         false},
        {"grade 10 at a GY", zeile("-", "-", 2, 5, "10", 3, "", "-"), sfGY, false, gruen, false},
        {"grade 10 at a BK", zeile("-", "-", 2, 5, "10", 3, "", "-"), sfBK, false, std::nullopt, false},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        const TListenFarbe farbe = ListenZeilenFarbe(f.z, f.sf, 5, false);
        EXPECT_EQ(farbe.Schaltflaeche, f.schaltflaeche);
        EXPECT_EQ(farbe.Hintergrund, f.hintergrund);
        EXPECT_EQ(farbe.RoteSchrift, f.rot);
    }
    // The same "+" for locked and for KeineAuskunft gave the button colour and the red font in the
    // table above; with both flags set, bold is all that remains of the three.
    const TListenFarbe ausgewaehlt =
        ListenZeilenFarbe(zeile("+", "-", 2, 5, "05", {}, "", "+"), sfGY, 5, true, true);
    EXPECT_TRUE(ausgewaehlt.Fett);
    EXPECT_FALSE(ausgewaehlt.Schaltflaeche);
    EXPECT_FALSE(ausgewaehlt.RoteSchrift);
}

TEST(ReportKanal, NothingSentBeforeTheReportModuleRegisters)
{
    // The handler is global, so the test first makes sure that none is registered.
    ReportNachrichtHandlerRegistrieren({});
    QStringList gezeigt;
    auto zeigen = [&](const QString &t) { gezeigt << t; };
    SchuelerAbfrageMelden(QStringLiteral("select 1"), {}, QStringLiteral("Liste"), {}, zeigen);
    EXPECT_FALSE(ReportNachrichtHandlerVorhanden());
    EXPECT_TRUE(gezeigt.isEmpty());

    QList<std::tuple<int, QString, QVariantMap>> empfangen;
    ReportNachrichtHandlerRegistrieren([&](int code, const QString &text, const QVariantMap &werte) {
        empfangen.append({code, text, werte});
    });
    const QVariantMap werte{{QStringLiteral("st0"), 2}};
    // One query gives two messages: code 3 with the SQL and code 21 with the title. The
    // showMessages=1 argument also passes each of them to zeigen.
    SchuelerAbfrageMelden(QStringLiteral("select * from Schueler where Status=:st0"), werte,
                          QStringLiteral("Liste 1"), {QStringLiteral("-x"), QStringLiteral("showMessages=1")},
                          zeigen);
    MySendMessage(17, ReportNachricht(17, QString::number(42)));
    MySendMessage(19, ReportNachricht(19));
    MySendMessage(20, ReportNachricht(20));
    ASSERT_EQ(empfangen.size(), 5);
    EXPECT_EQ(std::get<1>(empfangen[0]), QStringLiteral("3$select * from Schueler where Status=:st0"));
    // The values travel beside the SQL, whose :st0 placeholder is still unfilled in the message
    // text.
    EXPECT_EQ(std::get<2>(empfangen[0]), werte);
    EXPECT_EQ(std::get<1>(empfangen[1]), QStringLiteral("21$Liste 1"));
    EXPECT_EQ(std::get<1>(empfangen[2]), QStringLiteral("17$42"));
    // Called without a text, ReportNachricht puts in a fixed one for codes 19 and 20; code 17
    // above carries the given 42.
    EXPECT_EQ(std::get<1>(empfangen[3]), QStringLiteral("19$Stammblatt"));
    EXPECT_EQ(std::get<1>(empfangen[4]), QStringLiteral("20$Schulbescheinigung"));
    // Only the two query messages were shown, as code, colon and text. The three sent directly
    // reached the handler without passing through zeigen.
    EXPECT_EQ(gezeigt, (QStringList{"3: 3$select * from Schueler where Status=:st0", "21: 21$Liste 1"}));
    // The handler refers to the local empfangen, so it must be gone before the test returns.
    ReportNachrichtHandlerRegistrieren({});
}

TEST(ListenFarben, GridColouredFromItsRows)
{
    db::MemTable ds;
    ds.addField(QStringLiteral("ID"), db::FieldType::Integer);
    ds.addField(QStringLiteral("Status"), db::FieldType::Integer);
    ds.addField(QStringLiteral("Schuljahresabschnitts_ID"), db::FieldType::Integer);
    ds.addField(QStringLiteral("Duplikat"), db::FieldType::String, 1);
    ds.addField(QStringLiteral("KeineAuskunft"), db::FieldType::String, 1);
    // The first row meets no rule, the second is a duplicate with KeineAuskunft set, and the third
    // belongs to term 4 while the callback below reports 5 as current.
    ds.loadRows({{1, 2, 5, QStringLiteral("-"), QStringLiteral("-")},
                 {2, 2, 5, QStringLiteral("+"), QStringLiteral("+")},
                 {3, 2, 4, QStringLiteral("-"), QStringLiteral("-")}});
    QWidget fenster;
    auto *grid = new DataGrid(&fenster);
    grid->setDataset(&ds);
    // School form, current term and the test for a bold row come in as callbacks; here only the
    // student with ID 3 is to be bold.
    ListenFarbenAnbinden(
        grid, [] { return sfGY; }, [] { return 5; }, [](qint32 id) { return id == 3; });
    ASSERT_TRUE(grid->OnGetCellParams);
    // Calls the installed hook with a fresh option each time, so an untouched brush or font shows
    // that the hook set nothing.
    auto farbe = [&](int zeile) {
        QStyleOptionViewItem o;
        grid->OnGetCellParams(zeile, 0, o);
        return o;
    };
    EXPECT_EQ(farbe(0).backgroundBrush.style(), Qt::NoBrush);
    EXPECT_EQ(farbe(1).backgroundBrush.color(), QColor(255, 255, 0));
    EXPECT_EQ(farbe(1).palette.color(QPalette::Text), QColor(Qt::red));
    // Bold does not displace the background here: the third row shows the old-term pink and the
    // bold font together.
    EXPECT_EQ(farbe(2).backgroundBrush.color(), QColor(255, 128, 255));
    EXPECT_TRUE(farbe(2).font.bold());
    EXPECT_FALSE(farbe(1).font.bold());
    // While the dataset's controls are disabled the hook must not colour anything, so the row that
    // was yellow above now keeps an empty brush.
    ds.disableControls();
    EXPECT_EQ(farbe(1).backgroundBrush.style(), Qt::NoBrush); // held: left alone
    ds.enableControls();
}
