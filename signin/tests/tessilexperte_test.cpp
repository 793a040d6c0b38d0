// The set-up of a new school database on a real file and the MariaDB test server, with the
// state's school list fetched from ovrak-server over HTTPS.

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/db/tests/dbtestsupport.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "server/ovrakserver.h"
#include "server/testsupport/testsupport.h"
#include "signin/settings.h"
#include "signin/tessilexperte.h"
#include "signin/tests/testsupport.h"
#include "ui/msgdialog.h"
#include "ui/tests/screenshottesting.h"

namespace {

using dbtest::Backend;

// The state's lists as a sign-in loads them, from one server for the whole suite.
struct Listen
{
    // Declared first and so destroyed last: the client and the tables go while the server still
    // exists.
    test::TestServer server;
    rest::TTessilRESTHandler client;
    rest::TDM_REST tabellen;
    QString fehler;
    bool bereit = false;

    // A constructor has no return value, so a failure leaves bereit false and its text in fehler,
    // and SetUp reports both before each test.
    Listen()
    {
        if (!server.start(&fehler))
            return;
        // The schema has to exist before the client uses it; the last part of the path is the name
        // set as FSchema below.
        auto res = server.rootClient()->Post("/api/schema/root/create/experte",
                                             R"({"user":"experte_db","password":"Db-Kennwort 1"})",
                                             "application/json");
        // Without an answer the result is empty, so it is tested before the status is read.
        if (!res || res->status != 200) {
            fehler = QStringLiteral("Schema nicht angelegt");
            return;
        }
        // The client must know the test server's certificate before its first HTTPS request, or
        // the connection would be refused.
        client.AddTrustedCaFile(server.server().certificateFile());
        client.FServer = QStringLiteral("127.0.0.1:%1").arg(server.server().port());
        client.FSchema = QStringLiteral("experte");
        client.SetUserData(QStringLiteral("root"), server.rootPassword());
        // The school list is fetched only if the school forms arrived, so after a failure the
        // messages come from the first step that went wrong.
        bereit = client.KatalogdatenHolen(QStringLiteral("Schulform"), *tabellen.mtblSchulformen) &&
                 client.KelvSchulenHolen(*tabellen.mtblKelvSchulen);
        if (!bereit)
            fehler = client.FFehlerMeldungen.join(QLatin1Char('\n'));
    }
};

// Splits at the last blank, enough for the addresses of the list.
void trennen(const QString &zeile, QString &strasse, QString &hausNr)
{
    // "Hauptstraße 39" has its last blank at 11, giving "Hauptstraße" and "39". Without a blank
    // the result is -1, the whole line is the street and the number stays empty.
    const qsizetype p = zeile.lastIndexOf(QLatin1Char(' '));
    strasse = p < 0 ? zeile : zeile.left(p);
    hausNr = p < 0 ? QString() : zeile.mid(p + 1);
}

class TessilExperteTest : public testing::TestWithParam<Backend>
{
protected:
    // Starting the server and fetching the lists is costly, so the tests of the suite share one
    // instance. It is released when the suite ends and not only at program exit.
    static void SetUpTestSuite() { s_listen = std::make_unique<Listen>(); }
    static void TearDownTestSuite() { s_listen.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_listen->bereit) << s_listen->fehler.toStdString();
        // The window closes the school list when it ends.
        if (!s_listen->tabellen.mtblKelvSchulen->isActive()) {
            ASSERT_TRUE(s_listen->client.KelvSchulenHolen(*s_listen->tabellen.mtblKelvSchulen));
        }
        QString fehler;
        if (GetParam() == Backend::MariaDB) {
            if (!m_maria.available()) {
                // Skipping in SetUp also keeps the test body from running, so the MariaDB half of
                // the suite drops out without a failure.
                GTEST_SKIP() << "MariaDB test server not configured";
            }
            ASSERT_TRUE(m_maria.createSchool(conn)) << m_maria.error().toStdString();
        } else {
            ASSERT_TRUE(test::createSqliteSchool(conn, m_dir.filePath(QStringLiteral("neu.sqlite")), &fehler))
                << fehler.toStdString();
        }
        // The wizard is meant for a database without a school, and the tests count rows from zero,
        // so anything these tables already hold has to go.
        for (const char *t : {"Schuljahresabschnitte", "EigeneSchule_Schulformen", "EigeneSchule"})
            ASSERT_TRUE(conn.execute(QStringLiteral("delete from %1").arg(QLatin1String(t))));
    }

    // The fixed day makes the year limits independent of the real date: with 2026 as calendar
    // year, 2027 is accepted and 2028 refused. The object works on the fixture's connection and
    // settings and must not outlive them.
    TTessilExperte logik()
    {
        TTessilExperte l(&conn, s_listen->tabellen.mtblKelvSchulen, s_listen->tabellen.mtblSchulformen,
                         &settings, trennen);
        l.Heute = QDate(2026, 12, 17);
        return l;
    }

    // A table name cannot be a bound parameter, so it is put into the statement text; callers pass
    // literals only.
    qint64 anzahl(const char *tabelle)
    {
        return conn.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(tabelle)))
            .toLongLong();
    }

    // A trigger that refuses every new school row, to fail the second write of the finish step.
    void schulzeileSperren()
    {
        // The two databases refuse a row in different ways, signal in MariaDB and raise(abort) in
        // SQLite, but both carry the same text, which the test looks for in the result.
        if (GetParam() == Backend::MariaDB)
            ASSERT_TRUE(conn.execute(QStringLiteral(
                "create trigger EigeneSchuleGesperrt before insert on EigeneSchule for each row "
                "signal sqlstate '45000' set message_text='Schulzeile gesperrt'")))
                << conn.lastErrorText().toStdString();
        else
            ASSERT_TRUE(conn.execute(
                QStringLiteral("create trigger EigeneSchuleGesperrt before insert on EigeneSchule "
                               "begin select raise(abort, 'Schulzeile gesperrt'); end")))
                << conn.lastErrorText().toStdString();
    }

    static std::unique_ptr<Listen> s_listen;
    db::Connection conn;
    TTessilSettings settings;
    QTemporaryDir m_dir;
    test::MariaDbTestSchema m_maria;
};

std::unique_ptr<Listen> TessilExperteTest::s_listen;

// One wrong input and the message expected for it. The year is text, as typed into the wizard's
// field, so an empty or unreadable year can be a case as well.
struct Eingabe
{
    const char *schulNr;
    QString jahr;
    const char *meldung;
};

TEST_P(TessilExperteTest, FalscheEingabenSchreibenNichts)
{
    TTessilExperte l = logik();
    const QList<Eingabe> faelle = {
        {"", QStringLiteral("2026"), "Keine Schule gewählt"},
        {"999999", QStringLiteral("2026"), "Schule nicht gefunden"},
        {"100073", QStringLiteral("1999"), "Falsches Schuljahr"},
        {"100073", QString(), "Falsches Schuljahr"},
        {"100073", QStringLiteral("20x6"), "Falsches Schuljahr"},
        {"100073", QStringLiteral("2028"), "Falsches Schuljahr"}, // two above the calendar year
    };
    // The tables are counted after each case and not once at the end, so a case that writes is
    // named in the failure.
    for (const Eingabe &f : faelle) {
        EXPECT_EQ(l.Fertigstellen(QString::fromLatin1(f.schulNr), f.jahr, 2), QString::fromUtf8(f.meldung))
            << f.schulNr << " " << f.jahr.toStdString();
        EXPECT_EQ(anzahl("Schuljahresabschnitte"), 0);
        EXPECT_EQ(anzahl("EigeneSchule"), 0);
    }
    // A finished set-up stores the school number here, so it must still be 0 after refusals only.
    EXPECT_EQ(settings.Schulnr(), 0);
}

TEST_P(TessilExperteTest, SchuleUndErsterAbschnittWerdenGeschrieben)
{
    TTessilExperte l = logik();
    // Looks the name up in the fetched list; an empty number gives an empty name and no error.
    EXPECT_EQ(l.KurzBez(QStringLiteral("100073")), QStringLiteral("Städtische Grundschule"));
    EXPECT_EQ(l.KurzBez(QString()), QString());
    // The year after the calendar year is still accepted; four sections keep the half-year names.
    ASSERT_EQ(l.Fertigstellen(QStringLiteral("100073"), QStringLiteral("2027"), 4), QString());
    EXPECT_EQ(settings.Schulnr(), 100073);

    db::ResultSet a;
    ASSERT_TRUE(conn.select(QStringLiteral("select ID, Jahr, Abschnitt from Schuljahresabschnitte"), a));
    ASSERT_EQ(a.rows.size(), 1);
    // The first term gets ID 1 and section 1 of the chosen year, whatever the number of sections.
    EXPECT_EQ(a.rows[0], (QVariantList{1, 2027, 1}));

    db::ResultSet s;
    ASSERT_TRUE(conn.select(
        QStringLiteral("select SchulNr, Bezeichnung1, Strassenname, HausNr, PLZ, Ort, Telefon, Fax, Email, "
                       "Ganztags, SchulformNr, SchulformBez, SchulformKrz, SchultraegerArt, SchultraegerNr, "
                       "AnzahlAbschnitte, Schuljahresabschnitts_ID, AbschnittBez, BezAbschnitt1, "
                       "BezAbschnitt2, AnzJGS_Jahr, RefPaedagogikZeigen, JVAZeigen, TeamTeaching, "
                       "AbiGruppenprozess, ID from EigeneSchule"),
        s));
    ASSERT_EQ(s.rows.size(), 1);
    QStringList werte;
    // Compared as text, so it does not matter whether a backend delivers a column as number or
    // string.
    for (const QVariant &v : s.rows[0])
        werte << v.toString();
    // In the order of the select. Street and number are the two halves made by trennen, the 1
    // after the 4 sections is the ID of the term row checked above, and the last 1 is the ID of
    // the new school row.
    EXPECT_EQ(werte, (QStringList{"100073",
                                  QStringLiteral("Städtische Grundschule"),
                                  QStringLiteral("Hauptstraße"),
                                  "39",
                                  "48443",
                                  "Moorbek",
                                  "0484132581",
                                  "04841358784",
                                  "100073@schule.kelv.de",
                                  "-", // no all-day operation
                                  "02",
                                  "Grundschule",
                                  "G",
                                  "01",
                                  "948000",
                                  "4",
                                  "1",
                                  "Halbjahr",
                                  "1. Hj.",
                                  "2. Hj.",
                                  "1",
                                  "-",
                                  "-",
                                  "-",
                                  "+",
                                  "1"}));
}

TEST_P(TessilExperteTest, GanztagsschuleUndVorhandeneZeile)
{
    // A row without school number (left by an older tool) is completed, not doubled.
    ASSERT_TRUE(
        conn.execute(QStringLiteral("insert into EigeneSchule (ID, Bezeichnung1) values (7, 'alt')")));
    TTessilExperte l = logik();
    // 2000 is accepted although it lies far before the fixed date, while 1999 is refused above, so
    // the lower limit runs between them.
    ASSERT_EQ(l.Fertigstellen(QStringLiteral("100011"), QStringLiteral("2000"), 2), QString());
    db::ResultSet s;
    ASSERT_TRUE(conn.select(
        QStringLiteral("select ID, Ganztags, AnzahlAbschnitte, Bezeichnung1 from EigeneSchule"), s));
    ASSERT_EQ(s.rows.size(), 1);
    // The ID 7 shows that the row was updated in place, and the replaced name "alt" that its old
    // content was overwritten.
    EXPECT_EQ(s.rows[0].value(0).toInt(), 7);
    // This school is marked as all-day in the list, the counterpart of the "-" in the test before.
    EXPECT_EQ(s.rows[0].value(1).toString(), QStringLiteral("+"));
    EXPECT_EQ(s.rows[0].value(2).toInt(), 2);
    EXPECT_EQ(s.rows[0].value(3).toString(), QStringLiteral("Städtische Grundschule am Park"));
}

TEST_P(TessilExperteTest, FehlschlagSchreibtNichts)
{
    // The first term exists already: the insert fails and the school row is not written.
    ASSERT_TRUE(conn.execute(
        QStringLiteral("insert into Schuljahresabschnitte (ID, Jahr, Abschnitt) values (1, 2020, 1)")));
    TTessilExperte l = logik();
    // Only checked for some text, because the wording of a duplicate key error differs between the
    // two databases.
    EXPECT_FALSE(l.Fertigstellen(QStringLiteral("100073"), QStringLiteral("2026"), 2).isEmpty());
    EXPECT_EQ(anzahl("EigeneSchule"), 0);
    // The earlier row keeps its year 2020, so the failed attempt neither replaced nor removed it.
    EXPECT_EQ(conn.scalar(QStringLiteral("select Jahr from Schuljahresabschnitte")).toInt(), 2020);
    EXPECT_EQ(settings.Schulnr(), 0);

    // The school row fails after the term went in: the term goes again.
    ASSERT_TRUE(conn.execute(QStringLiteral("delete from Schuljahresabschnitte")));
    schulzeileSperren();
    // The trigger's text has to reach the caller; contains() leaves room for what the database
    // puts around it.
    EXPECT_TRUE(l.Fertigstellen(QStringLiteral("100073"), QStringLiteral("2026"), 2)
                    .contains(QStringLiteral("Schulzeile gesperrt")));
    // A term left behind would hold ID 1 and make each later attempt fail as in the first half of
    // this test.
    EXPECT_EQ(anzahl("Schuljahresabschnitte"), 0);
    EXPECT_EQ(anzahl("EigeneSchule"), 0);
}

TEST_P(TessilExperteTest, FensterMeldetUndBrichtAbOhneZuLoeschen)
{
    ASSERT_TRUE(conn.execute(
        QStringLiteral("insert into Schuljahresabschnitte (ID, Jahr, Abschnitt) values (5, 2020, 1)")));
    // The global handler is set around FormShow only and cleared straight after, so it does not
    // keep pointing to a client that goes with the suite.
    rest::RESTHandler = &s_listen->client;
    Tfrm_TessilExperte frm(&conn, s_listen->tabellen.mtblKelvSchulen, s_listen->tabellen.mtblSchulformen,
                           &settings, trennen);
    frm.FormShow();
    rest::RESTHandler = nullptr;
    EXPECT_EQ(frm.cbxAnzAbschnitte->currentText(), QStringLiteral("2"));
    // The window is not given the fixed day that logik() sets, so the expected year is asked for
    // and not written as a number.
    EXPECT_EQ(frm.edSJBeginn->text(), QString::number(TTessilExperte::VorgabeSchuljahr()));
    // Changing the number is enough; the name beside it follows without a further call, and
    // empties again with the number.
    frm.ledSchulNr->setEditText(QStringLiteral("100011"));
    EXPECT_EQ(frm.edKurzBez->text(), QStringLiteral("Städtische Grundschule am Park"));
    frm.ledSchulNr->setEditText(QString());
    EXPECT_EQ(frm.edKurzBez->text(), QString());

    signintest::DialogScript script;
    frm.ledSchulNr->setEditText(QStringLiteral("100011"));
    frm.edSJBeginn->setText(QStringLiteral("1999"));
    // The refused year shows one message and leaves the result at 0, so the user can correct the
    // entry.
    frm.btnFertig->click();
    EXPECT_EQ(script.messages, QStringList{QStringLiteral("Falsches Schuljahr")});
    EXPECT_EQ(frm.result(), 0);

    // "No" keeps the wizard; "Yes" ends it with Abort and deletes nothing.
    script.boxAnswers({ui::mrNo, ui::mrYes});
    frm.btnAbbrechen->click();
    EXPECT_EQ(frm.result(), 0);
    frm.btnAbbrechen->click();
    EXPECT_EQ(frm.result(), int(Tfrm_TessilExperte::mrAbort));
    // One message for the wrong year and one question for each click on cancel.
    ASSERT_EQ(script.messages.size(), 3);
    EXPECT_EQ(script.messages[1], QStringLiteral("Die Einrichtung von Tessil-Kelv ist noch nicht "
                                                 "abgeschlossen\n\rWollen Sie wirklich abbrechen?"));
    // The term inserted at the start is still there, so cancelling leaves existing data alone.
    EXPECT_EQ(anzahl("Schuljahresabschnitte"), 1);
}

TEST_P(TessilExperteTest, Screenshot)
{
    // The picture's name does not contain the backend, so a MariaDB run would write the same
    // picture again; SQLite alone is enough.
    if (uitest::screenshotDir().isEmpty() || GetParam() == Backend::MariaDB)
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    Tfrm_TessilExperte frm(&conn, s_listen->tabellen.mtblKelvSchulen, s_listen->tabellen.mtblSchulformen,
                           &settings, trennen);
    frm.FormShow();
    frm.ledSchulNr->setEditText(QStringLiteral("100011"));
    uitest::shootWindow(&frm, QStringLiteral("signin-tessilexperte"));
}

// Each test above runs once per backend, and the name function puts the backend into the test
// name, so a failure shows which one it was.
INSTANTIATE_TEST_SUITE_P(Backends, TessilExperteTest, testing::Values(Backend::SQLite, Backend::MariaDB),
                         dbtest::backendName);

} // namespace
